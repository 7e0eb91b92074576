// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeptPicture.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace rovedaru {

namespace {

// A step comes with every press of a button: the fastest level is quick
// enough not to be felt and still takes a plain or stamped backdrop to a few
// per cent of its size.
constexpr int kLevel = 1;

// The tiles over an image's scan lines, in bytes, so that one walk serves
// every depth (a two-colour tile row is 8 bytes, a 32-bit one 256) and the
// padding at a line's end is kept like any other byte.
struct TileGrid {
    explicit TileGrid(const QImage& image)
        : lineBytes(int(image.bytesPerLine())),
          height(image.height()),
          tileBytes(KeptPicture::kTile * image.depth() / 8),
          columns(tileBytes > 0 ? (lineBytes + tileBytes - 1) / tileBytes : 0),
          rows((height + KeptPicture::kTile - 1) / KeptPicture::kTile) {}

    template <typename Row>
    void forRows(std::uint32_t tile, Row&& row) const {
        const int x = int(tile % std::uint32_t(columns)) * tileBytes;
        const int width = std::min(tileBytes, lineBytes - x);
        const int top = int(tile / std::uint32_t(columns)) * KeptPicture::kTile;
        const int bottom = std::min(top + KeptPicture::kTile, height);
        for (int y = top; y < bottom; ++y) row(y, x, width);
    }

    int lineBytes;
    int height;
    int tileBytes;
    int columns;
    int rows;
};

}  // namespace

KeptPicture::KeptPicture(const Bitmap& picture)
    : size_(picture.size()),
      format_(picture.pixelFormat()),
      colours_(picture.image().colorTable()),
      dotsPerMeterX_(picture.image().dotsPerMeterX()),
      dotsPerMeterY_(picture.image().dotsPerMeterY()),
      ratio_(picture.image().devicePixelRatio()) {}

KeptPicture KeptPicture::whole(const Bitmap& picture) {
    KeptPicture kept(picture);
    const QImage& image = picture.image();
    if (!image.isNull()) {
        const auto* bits = reinterpret_cast<const char*>(image.constBits());
        kept.pack(std::vector<char>(bits, bits + image.sizeInBytes()));
    }
    return kept;
}

KeptPicture KeptPicture::against(const Bitmap& picture, const Bitmap& neighbour) {
    const QImage& image = picture.image();
    const QImage& other = neighbour.image();
    if (image.isNull() || picture.size() != neighbour.size() ||
        picture.pixelFormat() != neighbour.pixelFormat() || image.format() != other.format() ||
        image.bytesPerLine() != other.bytesPerLine())
        return whole(picture);
    KeptPicture kept(picture);
    kept.whole_ = false;
    const TileGrid grid(image);
    std::vector<char> raw;
    const auto tiles = std::uint32_t(grid.columns * grid.rows);
    for (std::uint32_t tile = 0; tile < tiles; ++tile) {
        bool differs = false;
        grid.forRows(tile, [&](int y, int x, int width) {
            differs = differs ||
                      std::memcmp(image.constScanLine(y) + x, other.constScanLine(y) + x, width);
        });
        if (!differs) continue;
        kept.tiles_.push_back(tile);
        grid.forRows(tile, [&](int y, int x, int width) {
            const auto* line = reinterpret_cast<const char*>(image.constScanLine(y)) + x;
            raw.insert(raw.end(), line, line + width);
        });
    }
    kept.tiles_.shrink_to_fit();
    if (!raw.empty()) kept.pack(raw);
    return kept;
}

Bitmap KeptPicture::restore(const Bitmap* neighbour) const {
    Bitmap picture = whole_ ? Bitmap(size_.width(), size_.height(), format_) : *neighbour;
    QImage& image = picture.image();
    if (image.isNull()) return picture;
    const std::vector<char> raw = unpack();
    if (whole_) {
        std::memcpy(image.bits(), raw.data(), raw.size());
    } else {
        const TileGrid grid(image);
        std::size_t at = 0;
        for (const std::uint32_t tile : tiles_)
            grid.forRows(tile, [&](int y, int x, int width) {
                std::memcpy(image.scanLine(y) + x, raw.data() + at, std::size_t(width));
                at += std::size_t(width);
            });
    }
    if (!colours_.isEmpty()) image.setColorTable(colours_);
    image.setDotsPerMeterX(dotsPerMeterX_);
    image.setDotsPerMeterY(dotsPerMeterY_);
    image.setDevicePixelRatio(ratio_);
    return picture;
}

void KeptPicture::pack(const std::vector<char>& raw) {
    rawBytes_ = raw.size();
    std::vector<char> out(ZSTD_compressBound(raw.size()));
    const std::size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), kLevel);
    // Only a failed allocation inside zstd fails a compression into a buffer
    // of its bound.
    if (ZSTD_isError(n)) throw std::bad_alloc();
    packed_.assign(out.begin(), out.begin() + std::ptrdiff_t(n));
}

std::vector<char> KeptPicture::unpack() const {
    std::vector<char> raw(rawBytes_);
    if (rawBytes_ == 0) return raw;
    const std::size_t n = ZSTD_decompress(raw.data(), raw.size(), packed_.data(), packed_.size());
    // The bytes were packed here and never written to since: what can fail
    // is the allocation of zstd's context.
    if (ZSTD_isError(n) || n != rawBytes_) throw std::bad_alloc();
    return raw;
}

}  // namespace rovedaru

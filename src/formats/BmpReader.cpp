// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of BMP files: Windows info headers of every version, OS/2 1.x core
// headers and OS/2 2.x headers; palettes, 16/24/32-bit pixels, bit-field
// masks and the RLE4/RLE8 run-length codings.
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>

namespace rovedaru {

namespace {

[[noreturn]] void Invalid() { throw PlatformError(QStringLiteral("Bitmap image is not valid")); }

constexpr qint64 kFileHeaderSize = 14;

// Compression codes; OS/2 2.x headers give 3 and 4 other meanings (Huffman, RLE24).
constexpr quint32 kRgb = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

// Little-endian reads that refuse any byte outside the file.
//
// GCC 12 with -fsanitize=undefined and optimisation warns that these reads
// fall outside QByteArray's one-byte static empty array: constData() points
// there when the array holds no data, and the compiler follows that branch
// as if the size checked above could still be positive. An array without
// data has size 0, so the check has already refused every such read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
[[nodiscard]] quint32 ReadU32(const QByteArray& file, qint64 at) {
    if (at < 0 || at + 4 > file.size()) Invalid();
    return qFromLittleEndian<quint32>(file.constData() + at);
}

[[nodiscard]] quint16 ReadU16(const QByteArray& file, qint64 at) {
    if (at < 0 || at + 2 > file.size()) Invalid();
    return qFromLittleEndian<quint16>(file.constData() + at);
}
#pragma GCC diagnostic pop

[[nodiscard]] qint32 ReadI32(const QByteArray& file, qint64 at) {
    return qint32(ReadU32(file, at));
}

struct DibLayout {
    qint64 width = 0;
    qint64 height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = kRgb;
    std::array<quint32, 3> masks{};  // red, green, blue
    qint64 paletteAt = 0;
    qint64 paletteCount = 0;  // entries actually present in the file
    int paletteEntrySize = 4;
    qint64 pixelsAt = 0;
};

[[nodiscard]] bool IsKnownHeaderSize(quint32 size) {
    // 12 core, 16 and 64 OS/2 2.x, 40 info, 52 and 56 info with masks, 108 V4, 124 V5.
    constexpr std::array<quint32, 8> kSizes{12, 16, 40, 52, 56, 64, 108, 124};
    return std::find(kSizes.begin(), kSizes.end(), size) != kSizes.end();
}

[[nodiscard]] bool IsValidDepth(quint32 compression, int bitCount) {
    switch (compression) {
        case kRgb:
            return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 ||
                   bitCount == 16 || bitCount == 24 || bitCount == 32;
        case kRle8: return bitCount == 8;
        case kRle4: return bitCount == 4;
        case kBitFields:
        case kAlphaBitFields: return bitCount == 16 || bitCount == 32;
        default: return false;  // JPEG, PNG and unknown codings
    }
}

// Reads the file and info headers and checks what they claim against the file.
[[nodiscard]] DibLayout ReadLayout(const QByteArray& file) {
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M') Invalid();
    DibLayout d;
    // The file-size field is often wrong, so only the pixel offset is used.
    d.pixelsAt = ReadU32(file, 10);
    const quint32 headerSize = ReadU32(file, kFileHeaderSize);
    if (!IsKnownHeaderSize(headerSize)) Invalid();
    constexpr qint64 h = kFileHeaderSize;
    qint64 declaredColors = 0;
    int planes = 0;
    if (headerSize == 12) {
        d.width = ReadU16(file, h + 4);
        d.height = ReadU16(file, h + 6);
        planes = ReadU16(file, h + 8);
        d.bitCount = ReadU16(file, h + 10);
        d.paletteEntrySize = 3;
    } else {
        d.width = ReadI32(file, h + 4);
        d.height = ReadI32(file, h + 8);
        planes = ReadU16(file, h + 12);
        d.bitCount = ReadU16(file, h + 14);
        if (headerSize >= 40) {
            d.compression = ReadU32(file, h + 16);
            declaredColors = ReadU32(file, h + 32);
        }
    }
    const bool os2 = headerSize == 16 || headerSize == 64;
    if (os2 && d.compression != kRgb && d.compression != kRle8 && d.compression != kRle4) Invalid();
    if (planes != 1 || !IsValidDepth(d.compression, d.bitCount)) Invalid();
    if (d.width <= 0 || d.height == 0) Invalid();
    if (d.height < 0) {
        // Run-length codings are bottom-up only.
        if (d.compression == kRle8 || d.compression == kRle4) Invalid();
        d.height = -d.height;
        d.topDown = true;
    }
    CheckPictureSize(d.width, d.height);

    qint64 headersEnd = h + headerSize;
    if (d.compression == kBitFields || d.compression == kAlphaBitFields) {
        // Masks sit inside headers of 52 bytes and more, right after a 40-byte one.
        const qint64 masksAt = headerSize >= 52 ? h + 40 : headersEnd;
        for (int i = 0; i < 3; ++i) d.masks[size_t(i)] = ReadU32(file, masksAt + 4 * i);
        if (headerSize == 40) headersEnd += d.compression == kAlphaBitFields ? 16 : 12;
    } else if (d.bitCount == 16) {
        d.masks = {0x7C00, 0x03E0, 0x001F};
    } else {
        d.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (headersEnd > file.size() || d.pixelsAt < headersEnd || d.pixelsAt > file.size()) Invalid();

    if (d.bitCount <= 8) {
        // Core headers have no colour count; a short palette is told by the pixel offset.
        const qint64 full = qint64(1) << d.bitCount;
        const qint64 wanted = declaredColors == 0 ? full : std::min(declaredColors, full);
        d.paletteAt = headersEnd;
        d.paletteCount = std::min(wanted, (d.pixelsAt - headersEnd) / d.paletteEntrySize);
    }

    const qint64 available = file.size() - d.pixelsAt;
    if (d.compression == kRle8 || d.compression == kRle4) {
        // A run-length stream can describe a large picture in a few bytes.
        if (!ClaimFitsData(d.width, d.height, std::max<qint64>(available, 1))) Invalid();
    } else {
        const qint64 rowBytes = (d.width * d.bitCount + 31) / 32 * 4;
        if (rowBytes * d.height > available) Invalid();
    }
    return d;
}

using Palette = std::array<QRgb, 256>;

// Entries past the palette stay black.
[[nodiscard]] Palette ReadPalette(const QByteArray& file, const DibLayout& d) {
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    for (qint64 i = 0; i < d.paletteCount; ++i) {
        const uchar* e = bytes + d.paletteAt + i * d.paletteEntrySize;
        palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
    }
    return palette;
}

// One channel of a 16- or 32-bit pixel, scaled to 0..255 whatever its mask's width.
class Channel {
public:
    explicit Channel(quint32 mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_) {}
    [[nodiscard]] int operator()(quint32 pixel) const {
        if (max_ == 0) return 0;
        const quint64 value = (pixel & mask_) >> shift_;
        return int((value * 255 + max_ / 2) / max_);
    }

private:
    quint32 mask_;
    int shift_;
    quint64 max_;
};

void DecodeUncompressed(const QByteArray& file, const DibLayout& d, const Palette& palette,
                        QImage& image) {
    const Channel red(d.masks[0]), green(d.masks[1]), blue(d.masks[2]);
    const qint64 rowBytes = (d.width * d.bitCount + 31) / 32 * 4;
    const int bits = d.bitCount;
    const auto* pixels = reinterpret_cast<const uchar*>(file.constData()) + d.pixelsAt;
    for (qint64 row = 0; row < d.height; ++row) {
        const uchar* src = pixels + row * rowBytes;
        const qint64 y = d.topDown ? row : d.height - 1 - row;
        auto* dest = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < d.width; ++x) {
            if (bits <= 8) {
                // Indices are packed from the high bits of each byte.
                const qint64 bit = x * bits;
                const int shift = 8 - bits - int(bit % 8);
                dest[x] = palette[size_t(src[bit / 8] >> shift & ((1 << bits) - 1))];
            } else if (bits == 24) {
                dest[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
            } else {
                const quint32 p = bits == 16 ? qFromLittleEndian<quint16>(src + x * 2)
                                             : qFromLittleEndian<quint32>(src + x * 4);
                dest[x] = qRgb(red(p), green(p), blue(p));
            }
        }
    }
}

// Pixels the stream never reaches stay black; writes past a row's end or past
// the last row are dropped. A stream that ends without its end marker keeps
// what it has drawn.
void DecodeRunLength(const QByteArray& file, const DibLayout& d, const Palette& palette,
                     QImage& image) {
    image.fill(qRgb(0, 0, 0));
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    const qint64 end = file.size();
    const bool four = d.compression == kRle4;
    const int width = int(d.width);
    const int height = int(d.height);
    int x = 0;
    int y = 0;  // counted from the bottom row
    auto put = [&](uchar index) {
        if (x < width) {
            reinterpret_cast<QRgb*>(image.scanLine(height - 1 - y))[x] = palette[index];
            ++x;
        }
    };
    qint64 at = d.pixelsAt;
    while (at + 2 <= end && y < height) {
        const int count = data[at];
        const uchar value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? uchar(i % 2 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 2 > end) break;
            x = std::min(x + data[at], width);
            y += data[at + 1];
            at += 2;
        } else {
            // Literal run of `value` pixels, padded to a 16-bit boundary.
            const qint64 bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > end) break;
            for (int i = 0; i < value; ++i)
                put(four ? uchar(i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4)
                         : data[at + i]);
            at += (bytes + 1) / 2 * 2;
        }
    }
}

}  // namespace

Bitmap DecodeBmp(const QByteArray& file) {
    const DibLayout layout = ReadLayout(file);
    const Palette palette = ReadPalette(file, layout);
    Bitmap bitmap(int(layout.width), int(layout.height));
    if (layout.compression == kRle8 || layout.compression == kRle4)
        DecodeRunLength(file, layout, palette, bitmap.image());
    else
        DecodeUncompressed(file, layout, palette, bitmap.image());
    return bitmap;
}

}  // namespace rovedaru

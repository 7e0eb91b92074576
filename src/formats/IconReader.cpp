// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of icon files: the entry that best fits a 32 x 32 picture is drawn
// through its mask onto white. Bitmap entries go through the BMP decoder,
// PNG entries through Qt's PNG decoder.
#include "formats/PictureReaders.h"
#include "formats/PngChunks.h"
#include "platform/PlatformError.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

namespace rovedaru {

namespace {

[[noreturn]] void Invalid() { throw PlatformError(QStringLiteral("Icon image is not valid")); }

constexpr int kSide = 32;
constexpr int kDisplayDepth = 32;
constexpr qint64 kDirectoryHeaderSize = 6;
constexpr qint64 kDirectoryEntrySize = 16;
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kV5HeaderSize = 124;
constexpr quint32 kRgb = 0;
constexpr quint32 kBitFields = 3;
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// An entry as its own header describes it. Its data runs from `offset` to the
// end of the file: some writers give a byte count smaller than the image.
struct Entry {
    qint64 offset = 0;
    qint64 width = 0;
    qint64 height = 0;
    int depth = 0;
    bool png = false;
    int order = 0;
};

[[nodiscard]] const uchar* Bytes(const QByteArray& file) {
    return reinterpret_cast<const uchar*>(file.constData());
}

[[nodiscard]] bool Holds(const QByteArray& file, qint64 at, qint64 length) {
    return at >= 0 && length >= 0 && at <= file.size() && length <= file.size() - at;
}

// Reads an entry's header; nothing when it lies outside the file or makes no sense.
[[nodiscard]] std::optional<Entry> ProbeEntry(const QByteArray& file, qint64 offset) {
    Entry e;
    e.offset = offset;
    const uchar* p = Bytes(file) + offset;
    if (Holds(file, offset, 26) && std::memcmp(p, kPngSignature, 8) == 0) {
        // The image header chunk: width and height big-endian, bit depth, colour type.
        e.png = true;
        e.width = qFromBigEndian<quint32>(p + 16);
        e.height = qFromBigEndian<quint32>(p + 20);
        constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        e.depth = p[25] < 7 ? p[24] * kChannels[p[25]] : 0;
    } else if (Holds(file, offset, kInfoHeaderSize)) {
        // The height covers the colour image and the mask below it.
        e.width = qFromLittleEndian<qint32>(p + 4);
        e.height = qFromLittleEndian<qint32>(p + 8) / 2;
        e.depth = qFromLittleEndian<quint16>(p + 14);
    } else {
        return std::nullopt;
    }
    if (e.width <= 0 || e.height <= 0) return std::nullopt;
    return e;
}

// Entries whose data lies in the file, best first: nearest to 32 x 32, then
// the deepest colour up to the display's, then file order.
[[nodiscard]] std::vector<Entry> RankEntries(const QByteArray& file) {
    if (!Holds(file, 0, kDirectoryHeaderSize)) Invalid();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    // GCC 12 with -fsanitize=undefined and optimisation warns that this read
    // falls outside QByteArray's one-byte static empty array, where
    // constData() points when the array holds no data; such an array has
    // size 0 and was refused just above.
    const quint16 type = qFromLittleEndian<quint16>(Bytes(file) + 2);
#pragma GCC diagnostic pop
    const quint16 count = qFromLittleEndian<quint16>(Bytes(file) + 4);
    if (type > 1 || !Holds(file, kDirectoryHeaderSize, count * kDirectoryEntrySize)) Invalid();
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const uchar* d = Bytes(file) + kDirectoryHeaderSize + i * kDirectoryEntrySize;
        const qint64 bytes = qFromLittleEndian<quint32>(d + 8);
        const qint64 offset = qFromLittleEndian<quint32>(d + 12);
        if (!Holds(file, offset, bytes)) continue;
        if (std::optional<Entry> e = ProbeEntry(file, offset)) {
            e->order = i;
            entries.push_back(*e);
        }
    }
    auto key = [](const Entry& e) {
        return std::tuple(std::abs(e.width - kSide) + std::abs(e.height - kSide),
                          -std::min(e.depth, kDisplayDepth), e.order);
    };
    std::sort(entries.begin(), entries.end(),
              [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
    return entries;
}

void Blend(QRgb& dest, QRgb color, int alpha) {
    dest = OverWhite(qRed(color), qGreen(color), qBlue(color), alpha);
}

void DrawPng(const QByteArray& file, const Entry& e, Bitmap& result) {
    const QByteArray data = file.mid(e.offset);
    if (!PngChunksFit(data)) Invalid();
    QImage png;
    try {
        // The PNG reader lays the alpha over white, as the icon's pixels are.
        png = DecodePng(data).image().convertToFormat(QImage::Format_RGB32);
    } catch (const PlatformError&) {
        Invalid();
    }
    for (int y = 0; y < std::min(png.height(), kSide); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(png.constScanLine(y));
        auto* dest = reinterpret_cast<QRgb*>(result.image().scanLine(y));
        for (int x = 0; x < std::min(png.width(), kSide); ++x) dest[x] = src[x];
    }
}

// The colour image is a BMP without its file header, twice as high as the
// picture, followed by a one-bit mask whose set bits are transparent. 32-bit
// images with any alpha use the alpha instead of the mask.
void DrawDib(const QByteArray& file, const Entry& e, Bitmap& result) {
    const uchar* p = Bytes(file) + e.offset;
    const qint64 headerSize = qFromLittleEndian<quint32>(p);
    const quint32 compression = qFromLittleEndian<quint32>(p + 16);
    const qint64 colors = qFromLittleEndian<quint32>(p + 32);
    if (headerSize < kInfoHeaderSize || (compression != kRgb && compression != kBitFields))
        Invalid();
    const qint64 masks = compression == kBitFields && headerSize == kInfoHeaderSize ? 12 : 0;
    const qint64 palette = 4 * (colors == 0 && e.depth <= 8 ? qint64(1) << e.depth : colors);
    const qint64 colorAt = e.offset + headerSize + masks + palette;
    const qint64 colorRow = (e.width * e.depth + 31) / 32 * 4;
    const qint64 maskAt = colorAt + colorRow * e.height;
    if (!Holds(file, e.offset, maskAt - e.offset)) Invalid();

    QByteArray bmp("BM", 2);
    auto appendU32 = [&bmp](quint32 v) {
        char le[4];
        qToLittleEndian(v, le);
        bmp.append(le, 4);
    };
    const qint64 fileHeaderSize = 14;
    appendU32(quint32(fileHeaderSize + maskAt - e.offset));
    appendU32(0);
    appendU32(quint32(fileHeaderSize + colorAt - e.offset));
    bmp.append(file.mid(e.offset, maskAt - e.offset));
    qToLittleEndian(qint32(e.height), bmp.data() + fileHeaderSize + 8);
    const Bitmap colorImage = DecodeBmp(bmp);

    const uchar* bytes = Bytes(file);
    bool useAlpha = false;
    if (e.depth == 32 && compression == kRgb)
        for (qint64 i = 0; i < e.width * e.height && !useAlpha; ++i)
            useAlpha = bytes[colorAt + 4 * i + 3] != 0;
    // A colour profile stored after the colour image takes the mask's place.
    qint64 maskEnd = file.size();
    if (headerSize >= kV5HeaderSize && Holds(file, e.offset, kV5HeaderSize)) {
        const qint64 profileAt = e.offset + qFromLittleEndian<quint32>(p + 112);
        if (qFromLittleEndian<quint32>(p + 116) > 0 && profileAt >= maskAt)
            maskEnd = std::min(maskEnd, profileAt);
    }
    const qint64 maskRow = (e.width + 31) / 32 * 4;
    const int w = int(std::min<qint64>(e.width, kSide));
    const int h = int(std::min<qint64>(e.height, kSide));
    for (int y = 0; y < h; ++y) {
        const qint64 fileRow = e.height - 1 - y;
        const auto* src = reinterpret_cast<const QRgb*>(colorImage.image().constScanLine(y));
        auto* dest = reinterpret_cast<QRgb*>(result.image().scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (useAlpha) {
                Blend(dest[x], src[x], bytes[colorAt + fileRow * colorRow + 4 * x + 3]);
                continue;
            }
            // Missing mask bits count as opaque.
            const qint64 at = maskAt + fileRow * maskRow + x / 8;
            const bool transparent = at < maskEnd && (bytes[at] >> (7 - x % 8) & 1);
            if (!transparent) dest[x] = src[x];
        }
    }
}

}  // namespace

Bitmap DecodeIcon(const QByteArray& file) {
    // A damaged or oversized entry gives way to the next best one.
    for (const Entry& entry : RankEntries(file)) {
        try {
            CheckPictureSize(entry.width, entry.height);
            Bitmap result(kSide, kSide);
            if (entry.png)
                DrawPng(file, entry, result);
            else
                DrawDib(file, entry, result);
            return result;
        } catch (const PlatformError&) {
        }
    }
    Invalid();
}

}  // namespace rovedaru

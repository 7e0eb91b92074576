// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/metafile/RecordView.h"

#include "formats/PictureReaders.h"
#include "formats/metafile/GdiConstants.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace rovedaru::metafile {

// ---------------------------------------------------------------- RecordView

quint8 RecordView::u8(qint64 offset) const { return has(offset, 1) ? quint8(bytes_[offset]) : 0; }

// Put together byte by byte, low byte first, so neither the host's byte order nor the alignment
// matters: 34 12 reads as 0x1234. A value that is only partly inside the data reads as 0.
quint16 RecordView::u16(qint64 offset) const {
    return has(offset, 2) ? quint16(u8(offset) | u8(offset + 1) << 8) : 0;
}

quint32 RecordView::u32(qint64 offset) const {
    return has(offset, 4) ? quint32(u16(offset)) | quint32(u16(offset + 2)) << 16 : 0;
}

// Any bit pattern is accepted, so the result may be NaN or infinite and callers have to check it
// before using it in geometry.
float RecordView::f32(qint64 offset) const { return std::bit_cast<float>(u32(offset)); }

// The bytes are red, green, blue; the fourth is ignored. Past the end of the data the colour is
// black.
QColor RecordView::color(qint64 offset) const {
    return QColor(u8(offset), u8(offset + 1), u8(offset + 2));
}

// Returns a view and not a copy, so it is valid only as long as the underlying data. A bad range
// and a length of 0 both give an empty view.
QByteArrayView RecordView::bytes(qint64 offset, qint64 length) const {
    return has(offset, length) ? bytes_.sliced(offset, length) : QByteArrayView();
}

// ---------------------------------------------------------------- code pages

namespace {

// The 0x80-0x9F row of Windows-1252; the rest is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

[[nodiscard]] QString Windows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed, and without the cast a byte such as 0x80 would turn negative and
        // miss the table. With it, 0x80 gives table entry 0, the code 0x20AC.
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

// The code page a font character set implies; null for Windows-1252.
[[nodiscard]] const char* CodePageName(int charSet) {
    // The cases are GDI character set numbers, and the names are those handed to QStringDecoder.
    switch (charSet) {
        case 77: return "macintosh";
        case 128: return "Shift_JIS";
        case 129: return "windows-949";
        case 134: return "GBK";
        case 136: return "Big5";
        case 161: return "windows-1253";
        case 162: return "windows-1254";
        case 163: return "windows-1258";
        case 177: return "windows-1255";
        case 178: return "windows-1256";
        case 186: return "windows-1257";
        case 204: return "windows-1251";
        case 222: return "windows-874";
        case 238: return "windows-1250";
        case 255: return "IBM437";
        default: return nullptr;
    }
}

// What the Symbol face shows for the codes 0x20-0xFF, as Unicode; 0 keeps the code.
// clang-format off
constexpr std::array<char16_t, 224> kSymbolFace = {
    0, 0, 0x2200, 0, 0x2203, 0, 0, 0x220B, 0, 0, 0x2217, 0, 0, 0x2212, 0, 0,  // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 0x30
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,           // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,           //
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,           // 0x50
    0x039E, 0x03A8, 0x0396, 0, 0x2234, 0, 0x22A5, 0,                          //
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,           // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,           //
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,           // 0x70
    0x03BE, 0x03C8, 0x03B6, 0, 0, 0, 0x223C, 0,                               //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 0x90
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,           // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,           //
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,           // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,           //
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,           // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,           //
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,           // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,           //
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,           // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,           //
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,                // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};
// clang-format on

}  // namespace

QString DecodeCodePage(QByteArrayView bytes, int charSet) {
    // Latin-1 keeps every byte as its own code, which FromSymbolFace needs. Windows-1252 would
    // change the codes from 0x80 to 0x9F before they got there.
    if (charSet == kSymbolCharset) return QString::fromLatin1(bytes);
    if (const char* name = CodePageName(charSet)) {
        // Other code pages need Qt's ICU support; without it 1252 stands in.
        QStringDecoder decoder(name);
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return Windows1252(bytes);
}

// Replaces each code by exactly one other, so the length stays the same and drawText can still
// match its advances to the text.
QString FromSymbolFace(QString text) {
    for (QChar& c : text) {
        char16_t code = c.unicode();
        // Symbol fonts are also addressed through the private range from 0xF020. 0xF061 becomes
        // 0x61 and then, by the table, 0x03B1; 0xF031 has no entry and ends as the plain digit
        // 0x31.
        if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
        if (code >= 0x20 && code <= 0xFF && kSymbolFace[code - 0x20] != 0)
            code = kSymbolFace[code - 0x20];
        c = QChar(code);
    }
    return text;
}

bool IsSymbolFace(const QString& face) {
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- bitmaps

Dib DecodeDib(QByteArrayView info, QByteArrayView bits) {
    const RecordView h(info);
    if (!h.has(0, 40)) return {};
    const qint64 headerSize = h.u32(0);
    const qint64 width = h.i32(4);
    const qint64 storedHeight = h.i32(8);
    const int depth = h.u16(14);
    const quint32 compression = h.u32(16);
    const quint32 used = h.u32(32);
    // Only uncompressed bitmaps are decoded. The header may be longer than 40 bytes, and the
    // colour table starts where its stated size ends.
    if (headerSize < 40 || headerSize > h.size() || compression != 0) return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return {};
    // The sign of the height only tells the row order. It was widened to 64 bits, so even the
    // lowest 32-bit value has a valid absolute value.
    const qint64 height = std::abs(storedHeight);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        return {};
    // A count of 0 stands for a full table, such as 16 colours at 4 bits, and a larger count is
    // cut down to that. Above 8 bits the pixels hold their colours directly.
    const qint64 colours = depth > 8   ? 0
                           : used == 0 ? 1 << depth
                                       : std::min<qint64>(used, 1 << depth);
    if (!h.has(headerSize, colours * 4)) return {};
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // * 4 = 16 bytes.
    const qint64 stride = (width * depth + 31) / 32 * 4;
    // This one check covers the pixel loops below, which read without further tests.
    if (bits.size() < stride * height) return {};

    std::array<QRgb, 256> table{};
    // With 256 entries each 8-bit index is in range, and an index beyond the stored colours shows
    // black.
    table.fill(qRgb(0, 0, 0));
    for (qint64 i = 0; i < colours; ++i) {
        const qint64 at = headerSize + 4 * i;
        // Table entries are stored as blue, green, red and an unused byte.
        table[std::size_t(i)] = qRgb(h.u8(at + 2), h.u8(at + 1), h.u8(at));
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const bool bottomUp = storedHeight > 0;
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    for (qint64 y = 0; y < height; ++y) {
        // The image is always built top-down. In a bottom-up bitmap of 3 rows, output row 0 comes
        // from stored row 2.
        const uchar* row = data + (bottomUp ? height - 1 - y : y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            switch (depth) {
                // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted right
                // by 7 - 2 = 5.
                case 1: out[x] = table[row[x >> 3] >> (7 - (x & 7)) & 1]; break;
                // Even columns take the high half of the byte and odd ones the low half.
                case 4: out[x] = table[row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF]; break;
                case 8: out[x] = table[row[x]]; break;
                case 16: {
                    const int v = row[2 * x] | row[2 * x + 1] << 8;
                    // Repeating the top bits fills the 8-bit range, so 31 becomes 255 and not 248,
                    // while 0 stays 0.
                    const auto five = [](int c) { return c << 3 | c >> 2; };
                    out[x] = qRgb(five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
                    break;
                }
                case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    // The row order is returned as well, because callers need it to place a source rectangle that
    // counts from the bottom.
    return {image, bottomUp};
}

// Here header, colours and pixels follow each other without stored offsets, so the start of the
// pixels has to be worked out before DecodeDib can be given the two parts.
Dib DecodePackedDib(QByteArrayView dib) {
    const RecordView h(dib);
    if (!h.has(0, 40)) return {};
    const qint64 headerSize = h.u32(0);
    const int depth = h.u16(14);
    const qint64 used = h.u32(32);
    // Above 8 bits a table may still be present, and its entries must be skipped although
    // DecodeDib does not read them.
    qint64 colours = used;
    if (depth == 1 || depth == 4 || depth == 8)
        colours = used == 0 ? 1 << depth : std::min<qint64>(used, 1 << depth);
    const qint64 masks = h.u32(16) == 3 && headerSize == 40 ? 12 : 0;
    // With a 40-byte header, 8 bits and a count of 0, the pixels start at 40 + 256 * 4 = 1064.
    const qint64 tableEnd = headerSize + masks + colours * 4;
    if (headerSize < 40 || tableEnd > dib.size()) return {};
    return DecodeDib(dib.first(tableEnd), dib.sliced(tableEnd));
}

}  // namespace rovedaru::metafile

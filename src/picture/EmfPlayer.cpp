/*
 * Draws the records of an enhanced metafile on a QImage, and decodes the fields, bitmaps and
 * code-page text that records hold. PlayEmf cuts the stream into records and PlayRecord turns them
 * into calls on GdiPlayer. The player keeps pens, brushes, fonts, mapping and clip in state_,
 * which saveDc and restoreDc copy, and maps logical coordinates through the world, page and device
 * transforms to image pixels. Outlines end in paint, or in path_ while a path is open. Since
 * drawing depends on the state left by earlier records, records must be played in file order.
 */
#include "EmfPlayer.h"

#include "PictureReaders.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QPainterPathStroker>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace rovedaru::metafile {

namespace {

// Map modes.
constexpr int kMmText = 1;
constexpr int kMmLoMetric = 2;
constexpr int kMmHiMetric = 3;
constexpr int kMmLoEnglish = 4;
constexpr int kMmHiEnglish = 5;
constexpr int kMmTwips = 6;
constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;

// Pen styles and their cap, join and type bits.
constexpr quint32 kPsDash = 1;
constexpr quint32 kPsDot = 2;
constexpr quint32 kPsDashDot = 3;
constexpr quint32 kPsDashDotDot = 4;
constexpr quint32 kPsNull = 5;
constexpr quint32 kPsUserStyle = 7;
constexpr quint32 kPsAlternate = 8;
// A pen style packs several choices in one number: the low four bits are the line style, the next
// masks pick out cap and join, and kPsGeometric is a flag of its own.
constexpr quint32 kPsStyleMask = 0x0F;
constexpr quint32 kPsEndCapMask = 0x0F00;
constexpr quint32 kPsEndCapSquare = 0x0100;
constexpr quint32 kPsEndCapFlat = 0x0200;
constexpr quint32 kPsJoinMask = 0xF000;
constexpr quint32 kPsJoinBevel = 0x1000;
constexpr quint32 kPsJoinMiter = 0x2000;
constexpr quint32 kPsGeometric = 0x00010000;

// Brush styles.
constexpr quint32 kBsSolid = 0;
constexpr quint32 kBsNull = 1;
constexpr quint32 kBsHatched = 2;

// Text alignment and text-out options.
constexpr quint32 kTaUpdateCp = 1;
constexpr quint32 kTaHorizontalMask = 6;
// The alignment values overlap in their bits: centre (6) contains right (2), and baseline (24)
// contains bottom (8). They must be compared under their mask, not tested as single flags.
constexpr quint32 kTaRight = 2;
constexpr quint32 kTaCenter = 6;
constexpr quint32 kTaVerticalMask = 24;
constexpr quint32 kTaBottom = 8;
constexpr quint32 kTaBaseline = 24;
constexpr quint32 kEtoOpaque = 0x0002;
constexpr quint32 kEtoClipped = 0x0004;
// The string then holds glyph numbers of one particular font and not characters, so textOut draws
// its rectangle but not the text.
constexpr quint32 kEtoGlyphIndex = 0x0010;
// Advances come as pairs of x and y, which doubles the step between them in PlayTextOut.
constexpr quint32 kEtoPdy = 0x2000;

// Region combination modes.
constexpr int kRgnAnd = 1;
constexpr int kRgnOr = 2;
constexpr int kRgnXor = 3;
constexpr int kRgnDiff = 4;
constexpr int kRgnCopy = 5;

constexpr int kSymbolCharset = 2;
// An index from a file sizes the object table in setObject, so this bounds what one record can
// make it allocate.
constexpr std::size_t kMaxObjects = 65536;
// Deeper saves than any real file makes; a hostile one cannot exhaust memory.
constexpr std::size_t kMaxSavedStates = 4096;
// Region records with more rectangles are cut to their bounding box.
constexpr std::size_t kMaxRegionRects = 4096;
// Beyond this distance from the image, coordinates are nonsense.
constexpr double kFarAway = 1e9;
// A font with no height asks for the default: about 12 points at 96 dpi.
constexpr double kDefaultFontCell = 16;

// EMF record types.
enum : quint32 {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolylineTo = 6,
    EmrPolyPolyline = 7,
    EmrPolyPolygon = 8,
    EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11,
    EmrSetViewportOrgEx = 12,
    EmrEof = 14,
    EmrSetPixelV = 15,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrSetBkColor = 25,
    EmrMoveToEx = 27,
    EmrExcludeClipRect = 29,
    EmrIntersectClipRect = 30,
    EmrScaleViewportExtEx = 31,
    EmrScaleWindowExtEx = 32,
    EmrSaveDc = 33,
    EmrRestoreDc = 34,
    EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrAngleArc = 41,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrArc = 45,
    EmrChord = 46,
    EmrPie = 47,
    EmrCreatePalette = 49,
    EmrLineTo = 54,
    EmrArcTo = 55,
    EmrSetArcDirection = 57,
    EmrBeginPath = 59,
    EmrEndPath = 60,
    EmrCloseFigure = 61,
    EmrFillPath = 62,
    EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64,
    EmrSelectClipPath = 67,
    EmrAbortPath = 68,
    EmrFillRgn = 71,
    EmrPaintRgn = 74,
    EmrExtSelectClipRgn = 75,
    EmrBitBlt = 76,
    EmrStretchBlt = 77,
    EmrSetDiBitsToDevice = 80,
    EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    // The five types from here on stand in the same order as the five from EmrPolyBezier.
    // PlayRecord relies on that to turn a 16-bit type into its 32-bit partner by subtraction.
    EmrPolyBezier16 = 85,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrCreateMonoBrush = 93,
    EmrCreateDibPatternBrushPt = 94,
    EmrExtCreatePen = 95,
};

// Joins several lambdas into one callable for std::visit, which picks the overload by the type
// held in the object.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

[[nodiscard]] bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Unlike QRectF::contains, a line's empty bounds count as inside.
[[nodiscard]] bool Within(const QRectF& outer, const QRectF& r) {
    // Finite comes first because infinite or NaN parts would make the comparisons of edges
    // meaningless.
    return Finite(r) && r.left() >= outer.left() && r.right() <= outer.right() &&
           r.top() >= outer.top() && r.bottom() <= outer.bottom();
}

// Files can set any extents and raw float matrices, so a transform may hold NaN, infinities or
// huge factors. Such a one is turned down here before any geometry goes through it.
[[nodiscard]] bool Usable(const QTransform& t) {
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v) || std::abs(v) > kFarAway) return false;
    return true;
}

[[nodiscard]] QPainterPath RectPath(const QRectF& r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

// The 0x80-0x9F row of Windows-1252; the rest is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

[[nodiscard]] QString Windows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed, and a negative value would miss the range test and index outside the
        // table.
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

// The code page a font character set implies; null for Windows-1252.
[[nodiscard]] const char* CodePageName(int charSet) {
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

// The Symbol face has no Unicode mapping of its own: its codes, also as the
// private-use copies U+F020-U+F0FF, become the characters they show.
[[nodiscard]] QString FromSymbolFace(QString text) {
    for (QChar& c : text) {
        char16_t code = c.unicode();
        // Folds the private-use copies back first, so that U+F061 and 0x61 both become alpha,
        // U+03B1.
        if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
        // One character is replaced by one character, so advances counted per character still fit
        // the text afterwards.
        if (code >= 0x20 && code <= 0xFF && kSymbolFace[code - 0x20] != 0)
            code = kSymbolFace[code - 0x20];
        c = QChar(code);
    }
    return text;
}

[[nodiscard]] bool IsSymbolFace(const QString& face) {
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

// Sets face, style and weight but no size: drawText adds that, because it depends on the transform
// and on the measured font.
[[nodiscard]] QFont MakeFont(const FontSpec& spec) {
    QFont font;
    QString face = spec.face;
    if (face.startsWith(QLatin1Char('@'))) face.remove(0, 1);  // vertical variant
    // Symbol text is turned into Unicode, which a serif face and its fallbacks
    // show; a local stand-in for Symbol may keep the symbol encoding instead.
    if (IsSymbolFace(face)) face = QStringLiteral("Times New Roman");
    if (!face.isEmpty()) font.setFamilies({face});
    // The high four bits give the font family, which serves as a hint for when the named face is
    // not installed.
    switch (spec.pitchAndFamily & 0xF0) {
        case 0x10: font.setStyleHint(QFont::Serif); break;
        case 0x20: font.setStyleHint(QFont::SansSerif); break;
        case 0x30: font.setStyleHint(QFont::TypeWriter); break;
        case 0x40: font.setStyleHint(QFont::Cursive); break;
        case 0x50: font.setStyleHint(QFont::Decorative); break;
        default: break;
    }
    // A weight of 0 means no preference and keeps Qt's default; others are held to the range QFont
    // accepts.
    if (spec.weight > 0) font.setWeight(QFont::Weight(std::clamp(spec.weight, 1, 1000)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    font.setKerning(false);  // advances come from the font alone, as the writer measured
    return font;
}

// Maps the full raster operation code to Qt's mode. Codes not listed, plain copy among them, draw
// the picture as it is.
[[nodiscard]] std::optional<QPainter::CompositionMode> ImageMode(quint32 rop) {
    switch (rop) {
        case 0x008800C6: return QPainter::RasterOp_SourceAndDestination;
        case 0x00EE0086: return QPainter::RasterOp_SourceOrDestination;
        case 0x00660046: return QPainter::RasterOp_SourceXorDestination;
        case 0x00330008: return QPainter::RasterOp_NotSource;
        case 0x00440328: return QPainter::RasterOp_SourceAndNotDestination;
        case 0x001100A6: return QPainter::RasterOp_NotSourceAndNotDestination;
        case 0x00BB0226: return QPainter::RasterOp_NotSourceOrDestination;
        case 0x00AA0029: return std::nullopt;  // leaves the destination alone
        default: return QPainter::CompositionMode_SourceOver;
    }
}

// A ternary raster operation reads the source when its result depends on it.
[[nodiscard]] bool UsesSource(quint32 rop) {
    // Bits 16 to 23 are the truth table of the operation, indexed by pattern, source and
    // destination with the source as the bit worth 2. Shifting by 2 lines up the entries that
    // differ only in the source. For 0xCC, the plain copy, they differ; for 0xF0, the pattern
    // copy, the masked result is 0.
    const quint32 index = rop >> 16 & 0xFF;
    return ((index >> 2 ^ index) & 0x33) != 0;
}

}  // namespace

// ---------------------------------------------------------------- RecordView

quint8 RecordView::u8(qint64 offset) const {
    return has(offset, 1) ? quint8(bytes_[offset]) : 0;
}

quint16 RecordView::u16(qint64 offset) const {
    // The range is checked for both bytes together, so a field cut off in the middle reads as 0
    // and not as half a value.
    return has(offset, 2) ? quint16(u8(offset) | u8(offset + 1) << 8) : 0;
}

quint32 RecordView::u32(qint64 offset) const {
    return has(offset, 4) ? quint32(u16(offset)) | quint32(u16(offset + 2)) << 16 : 0;
}

// The stored bits are taken as the float itself, so the result can be NaN or infinite and callers
// have to check it.
float RecordView::f32(qint64 offset) const { return std::bit_cast<float>(u32(offset)); }

QColor RecordView::color(qint64 offset) const {
    return QColor(u8(offset), u8(offset + 1), u8(offset + 2));
}

QByteArrayView RecordView::bytes(qint64 offset, qint64 length) const {
    return has(offset, length) ? bytes_.sliced(offset, length) : QByteArrayView();
}

QString DecodeCodePage(QByteArrayView bytes, int charSet) {
    // Symbol codes stay as they are stored. Windows-1252 would change 0x80 to 0x9F, and
    // FromSymbolFace expects the raw codes.
    if (charSet == kSymbolCharset) return QString::fromLatin1(bytes);
    if (const char* name = CodePageName(charSet)) {
        // Other code pages need Qt's ICU support; without it 1252 stands in.
        QStringDecoder decoder(name);
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return Windows1252(bytes);
}

// ---------------------------------------------------------------- bitmaps

Dib DecodeDib(QByteArrayView info, QByteArrayView bits) {
    // `info` must hold the header and the colour table, and `bits` the rows alone. The result is
    // in RGB32 with the top row first whatever the stored order, and bottomUp tells callers how
    // the rows were stored.
    const RecordView h(info);
    if (!h.has(0, 40)) return {};
    const qint64 headerSize = h.u32(0);
    const qint64 width = h.i32(4);
    const qint64 storedHeight = h.i32(8);
    const int depth = h.u16(14);
    const quint32 compression = h.u32(16);
    const quint32 used = h.u32(32);
    // A header may be longer than 40 bytes; the colour table starts after its stated size, so that
    // size must lie within the data.
    if (headerSize < 40 || headerSize > h.size() || compression != 0) return {};
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return {};
    // The value was widened to 64 bits, so even the lowest 32-bit height can be made positive.
    const qint64 height = std::abs(storedHeight);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels)
        return {};
    // A colour count of 0 means a full table: 256 entries at 8 bits. A larger count than the depth
    // can address is cut, which also keeps the loop below inside `table`.
    const qint64 colours = depth > 8   ? 0
                           : used == 0 ? 1 << depth
                                       : std::min<qint64>(used, 1 << depth);
    if (!h.has(headerSize, colours * 4)) return {};
    // Rows are padded to 4 bytes: 3 pixels of 24 bits need 9 bytes and take (72 + 31) / 32 * 4 =
    // 12.
    const qint64 stride = (width * depth + 31) / 32 * 4;
    if (bits.size() < stride * height) return {};

    std::array<QRgb, 256> table{};
    // A pixel may use an index beyond a short colour table; it then comes out black.
    table.fill(qRgb(0, 0, 0));
    for (qint64 i = 0; i < colours; ++i) {
        const qint64 at = headerSize + 4 * i;
        // Table entries are stored as blue, green, red and a spare byte.
        table[std::size_t(i)] = qRgb(h.u8(at + 2), h.u8(at + 1), h.u8(at));
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const bool bottomUp = storedHeight > 0;
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    for (qint64 y = 0; y < height; ++y) {
        // With the stored bottom row first, output row 0 reads the last stored row.
        const uchar* row = data + (bottomUp ? height - 1 - y : y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            switch (depth) {
                // The leftmost pixel is the highest bit of its byte, so x = 0 shifts by 7 and x =
                // 7 by 0.
                case 1: out[x] = table[row[x >> 3] >> (7 - (x & 7)) & 1]; break;
                // Two pixels share a byte, the even one in the high half.
                case 4: out[x] = table[row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF]; break;
                case 8: out[x] = table[row[x]]; break;
                case 16: {
                    const int v = row[2 * x] | row[2 * x + 1] << 8;
                    // Five bits are widened by repeating their top bits below, so 31 becomes 255
                    // and 16 becomes 132. A plain shift would leave full white at 248.
                    const auto five = [](int c) { return c << 3 | c >> 2; };
                    out[x] = qRgb(five(v >> 10 & 31), five(v >> 5 & 31), five(v & 31));
                    break;
                }
                case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return {image, bottomUp};
}

// Finds where the colour table ends and hands the two halves to DecodeDib. With 8 bits per pixel
// and a colour count of 0 the table has 256 entries, so after a 40-byte header the bits start at
// 40 + 1024 = 1064.
Dib DecodePackedDib(QByteArrayView dib) {
    const RecordView h(dib);
    if (!h.has(0, 40)) return {};
    const qint64 headerSize = h.u32(0);
    const int depth = h.u16(14);
    const qint64 used = h.u32(32);
    // Above 8 bits a table is optional and unused for the pixels, but its entries still lie before
    // the bits and have to be stepped over.
    qint64 colours = used;
    if (depth == 1 || depth == 4 || depth == 8)
        colours = used == 0 ? 1 << depth : std::min<qint64>(used, 1 << depth);
    // With compression 3 and a plain 40-byte header, three 4-byte colour masks stand between the
    // header and the rest.
    const qint64 masks = h.u32(16) == 3 && headerSize == 40 ? 12 : 0;
    const qint64 tableEnd = headerSize + masks + colours * 4;
    // The end is worked out in 64 bits, so a huge colour count fails this test and does not wrap.
    if (headerSize < 40 || tableEnd > dib.size()) return {};
    return DecodeDib(dib.first(tableEnd), dib.sliced(tableEnd));
}

// ---------------------------------------------------------------- GdiPlayer

GdiPlayer::GdiPlayer(QImage& image, const QTransform& deviceToImage, QSizeF pixelsPerMm)
    : image_(image), painter_(&image), deviceToImage_(deviceToImage), pixelsPerMm_(pixelsPerMm) {
    // limit_ is the area that geometry is cut to. It reaches well past the image so that cut edges
    // stay out of sight: for 800 x 600 the margin is 4896, and x runs from -4896 to 5696.
    const double margin = std::max(image.width(), image.height()) + 4096.0;
    limit_ = QRectF(image.rect()).adjusted(-margin, -margin, margin, margin);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
}

// Logical units to device units: scale, then shift so that the window origin lands on the viewport
// origin. The scale comes from the device resolution in the metric and English modes, from the two
// extents in the scalable ones, and is 1 in text mode.
QTransform GdiPlayer::pageTransform() const {
    const State& s = state_;
    double sx = 1;
    double sy = 1;
    const auto metric = [&](double mm) {
        sx = pixelsPerMm_.width() * mm;
        // In the modes with physical units y grows upwards, on the image downwards, hence the
        // minus sign.
        sy = -pixelsPerMm_.height() * mm;
    };
    switch (s.mapMode) {
        case kMmLoMetric: metric(0.1); break;
        case kMmHiMetric: metric(0.01); break;
        case kMmLoEnglish: metric(0.254); break;
        case kMmHiEnglish: metric(0.0254); break;
        case kMmTwips: metric(25.4 / 1440); break;
        case kMmIsotropic:
        case kMmAnisotropic:
            // The window extents are never 0 here through the setters, which drop such values.
            sx = s.viewportExt.width() / s.windowExt.width();
            sy = s.viewportExt.height() / s.windowExt.height();
            if (s.mapMode == kMmIsotropic) {
                // Equal units on both axes: the larger scale shrinks to the smaller.
                const double m = std::min(std::abs(sx), std::abs(sy));
                // Signs are kept while the sizes are made equal: scales of 2 and -0.5 become 0.5
                // and -0.5, so an upward y axis stays upward.
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: break;
    }
    return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                      s.viewportOrg.y() - s.windowOrg.y() * sy);
}

std::optional<QTransform> GdiPlayer::transform() const {
    // Qt applies the left factor first, so points pass through the world transform, then the page,
    // then the device to image mapping. Callers skip their drawing when the product is not usable.
    const QTransform t = state_.world * pageTransform() * deviceToImage_;
    if (!Usable(t)) return std::nullopt;
    return t;
}

void GdiPlayer::setMapMode(int mode) {
    if (mode < kMmText || mode > kMmAnisotropic || mode == state_.mapMode) return;
    const bool scalable = mode == kMmIsotropic || mode == kMmAnisotropic;
    const bool wasScalable = state_.mapMode == kMmIsotropic || state_.mapMode == kMmAnisotropic;
    if (scalable && !wasScalable) {
        // The extents start as the units of the mode left behind.
        const QTransform page = pageTransform();
        // A window of 1 x 1 and a viewport as large as the old scale give the same mapping as
        // before. This overwrites both extents, so a caller that wants its own must set them after
        // the mode.
        state_.windowExt = QSizeF(1, 1);
        state_.viewportExt = QSizeF(page.m11(), page.m22());
    }
    state_.mapMode = mode;
}

void GdiPlayer::setWindowExt(QSizeF extent) {
    // A zero extent is ignored and the last one stays, because pageTransform divides by the window
    // extent.
    if (extent.width() != 0 && extent.height() != 0) state_.windowExt = extent;
}

void GdiPlayer::setViewportExt(QSizeF extent) {
    if (extent.width() != 0 && extent.height() != 0) state_.viewportExt = extent;
}

void GdiPlayer::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    // Going through the setter means that a numerator of 0 leaves the extent unchanged too.
    setWindowExt(QSizeF(state_.windowExt.width() * xNum / xDenom,
                        state_.windowExt.height() * yNum / yDenom));
}

void GdiPlayer::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    setViewportExt(QSizeF(state_.viewportExt.width() * xNum / xDenom,
                          state_.viewportExt.height() * yNum / yDenom));
}

void GdiPlayer::setWorldTransform(const QTransform& world) {
    if (Usable(world)) state_.world = world;
}

void GdiPlayer::modifyWorldTransform(const QTransform& world, quint32 mode) {
    switch (mode) {
        case 1: state_.world = QTransform(); return;
        // Qt multiplies row vectors, so with the new matrix on the left it acts before the old
        // one; mode 3 is the other way round.
        case 2: setWorldTransform(world * state_.world); return;  // the new one acts first
        case 3: setWorldTransform(state_.world * world); return;
        case 4: setWorldTransform(world); return;
        default: return;
    }
}

void GdiPlayer::saveDc() {
    if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// A negative number counts back from the latest save, a positive one is a level counted from 1.
// With three saves, -2 restores the second, and one save remains.
void GdiPlayer::restoreDc(int which) {
    const auto depth = qint64(saved_.size());
    const qint64 level = which < 0 ? depth + which : qint64(which) - 1;
    if (which == 0 || level < 0 || level >= depth) return;
    state_ = saved_[std::size_t(level)];
    // The restored level goes as well, along with those saved after it, so it cannot be restored a
    // second time.
    saved_.resize(std::size_t(level));
    // The clip is part of the state, but the painter holds its own copy, which has to follow.
    applyClip();
}

// For records that name no index. A freed slot is used again before the table grows, which is how
// WMF writers number their objects; a full table drops the new object.
void GdiPlayer::addObject(GdiObject object) {
    std::size_t index = objects_.size();
    if (!freeSlots_.empty()) {
        index = *freeSlots_.begin();
        freeSlots_.erase(freeSlots_.begin());
    } else if (index < kMaxObjects) {
        objects_.emplace_back();
    } else {
        return;
    }
    objects_[index] = std::move(object);
}

// For records that bring their own index. Slots skipped by the growth stay empty, and selecting or
// deleting them does nothing.
void GdiPlayer::setObject(quint32 index, GdiObject object) {
    if (index >= kMaxObjects) return;
    if (index >= objects_.size()) objects_.resize(std::size_t(index) + 1);
    objects_[index] = std::move(object);
    // The slot is in use now, so addObject must not hand it out again.
    freeSlots_.erase(index);
}

// Selected objects live on as copies in state_, so deleting one does not change what is drawn with
// next. Empty slots are ignored, which keeps a slot from being listed as free while it is unused.
void GdiPlayer::deleteObject(quint32 index) {
    if (index >= objects_.size() || !objects_[index]) return;
    objects_[index].reset();
    freeSlots_.insert(index);
}

void GdiPlayer::selectObject(quint32 index) {
    // The high bit marks a stock object, which exists without a create record and is looked up by
    // the number in the other bits.
    if (index & 0x80000000u) {
        const quint32 stock = index & 0x7FFFFFFFu;
        const auto brush = [&](QColor c, quint32 style = kBsSolid) {
            state_.brush = BrushSpec{style, c, 0, {}};
        };
        const auto pen = [&](QColor c, quint32 style = 0) {
            // Stock pens have width 0, which devicePen raises to one pixel.
            state_.pen = PenSpec{style, 0, c, false, {}};
        };
        switch (stock) {
            case 0: brush(Qt::white); break;
            case 1: brush(QColor(192, 192, 192)); break;
            case 2: brush(QColor(128, 128, 128)); break;
            case 3: brush(QColor(64, 64, 64)); break;
            case 4: brush(Qt::black); break;
            case 5: brush(Qt::white, kBsNull); break;
            case 6: pen(Qt::white); break;
            case 7: pen(Qt::black); break;
            case 8: pen(Qt::black, kPsNull); break;
            case 10:
            case 11:
            case 16:
                state_.font = FontSpec{};
                state_.font.pitchAndFamily = 0x31;  // fixed pitch, modern
                break;
            case 12:
            case 13:
            case 14:
            case 17: state_.font = FontSpec{}; break;
            case 18: brush(Qt::white); break;
            case 19: pen(Qt::black); break;
            default: break;
        }
        return;
    }
    if (index >= objects_.size() || !objects_[index]) return;
    // The object is copied into the state. An object of a kind that is not drawn with selects
    // nothing and leaves pen, brush and font as they were.
    std::visit(Overloaded{[](std::monostate) {},
                          [&](const PenSpec& p) { state_.pen = p; },
                          [&](const BrushSpec& b) { state_.brush = b; },
                          [&](const FontSpec& f) { state_.font = f; }},
               *objects_[index]);
}

void GdiPlayer::setPolyFillMode(int mode) {
    state_.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}

QString GdiPlayer::decodeAnsi(QByteArrayView bytes) const {
    return DecodeCodePage(bytes, state_.font.charSet);
}

// ---------------------------------------------------------------- pens and brushes

QPen GdiPlayer::devicePen(const QTransform& t) const {
    const PenSpec& p = state_.pen;
    const quint32 style = p.style & kPsStyleMask;
    if (style == kPsNull) return Qt::NoPen;
    const bool cosmetic = p.extended && !(p.style & kPsGeometric);
    // A pen has one width, so a mapping that scales the axes differently uses the geometric mean:
    // factors of 2 and 8 widen it by 4.
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double maxWidth = 4.0 * std::max(image_.width(), image_.height());
    // No line is thinner than a device pixel.
    const double width = cosmetic ? 1.0 : std::clamp(p.width * scale, 1.0, maxWidth);
    QPen pen(p.color, width);
    switch (p.style & kPsEndCapMask) {
        case kPsEndCapSquare: pen.setCapStyle(Qt::SquareCap); break;
        case kPsEndCapFlat: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (p.style & kPsJoinMask) {
        case kPsJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
        case kPsJoinMiter: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    // Plain pens wider than a pixel draw solid whatever their style.
    const bool thin = width <= 1.5;
    if (!thin && !p.extended) return pen;
    QList<qreal> dashes;
    switch (style) {
        // Qt measures dashes in pen widths. A thin pen gets lengths in pixels, while wide extended
        // pens get patterns that grow with the line.
        case kPsDash: dashes = thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1}; break;
        case kPsDot: dashes = thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1}; break;
        case kPsDashDot: dashes = thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1}; break;
        case kPsDashDotDot:
            dashes = thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1};
            break;
        case kPsAlternate: dashes = {1, 1}; break;
        case kPsUserStyle: {
            double total = 0;
            for (const double d : p.dashes) {
                // User dashes are in logical units, so they are scaled and then divided by the
                // width: a dash of 10 at scale 2 with a pen 4 pixels wide becomes 5.
                const double units = d * scale / width;
                // Written as a negated comparison so that NaN is caught too. Such a pattern is
                // given up and the line drawn solid.
                if (!(units >= 0) || units > 1e6) return pen;
                dashes.append(units);
                total += units;
            }
            // A pattern with no length at all, or one without entries, gives a solid line.
            if (total <= 0) return pen;
            // Qt wants dashes and gaps in pairs. An odd pattern is repeated, so 3 entries become 6
            // and dashes and gaps swap roles in the second half.
            if (dashes.size() % 2) dashes += QList<qreal>(dashes);
            break;
        }
        default: return pen;
    }
    if (thin) pen.setCapStyle(Qt::FlatCap);  // keeps the pattern's gaps open
    pen.setDashPattern(dashes);
    return pen;
}

// Hatch numbers beyond the six known ones fill solid, and a pattern brush whose bitmap could not
// be decoded falls back to its colour.
QBrush GdiPlayer::deviceBrush() const {
    const BrushSpec& b = state_.brush;
    switch (b.style) {
        case kBsNull: return Qt::NoBrush;
        case kBsSolid: return b.color;
        case kBsHatched: {
            static constexpr std::array<Qt::BrushStyle, 6> kHatches = {
                Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(b.color,
                          b.hatch < kHatches.size() ? kHatches[b.hatch] : Qt::SolidPattern);
        }
        default:
            if (!b.pattern.isNull()) return QBrush(b.pattern);
            return b.color;
    }
}

// ---------------------------------------------------------------- painting

void GdiPlayer::paint(QPainterPath device, bool fill, bool stroke, const QTransform& t) {
    // The box round the control points encloses the curves as well and costs less than their exact
    // bounds.
    const QRectF bounds = device.controlPointRect();
    if (!Within(QRectF(-kFarAway, -kFarAway, 2 * kFarAway, 2 * kFarAway), bounds)) return;
    // The rasteriser's work grows with the edges times the rows they cross; a
    // crafted file can ask for seconds per record. Past a budget that no
    // ordinary picture comes near, shapes are left out.
    const double rows = std::clamp(bounds.height(), 1.0, double(limit_.height()) + 1);
    rasterWork_ += double(device.elementCount()) * rows;
    // The sum is not reset between shapes, so once it is over the budget later shapes are left out
    // as well.
    if (rasterWork_ > kRasterBudget) return;
    const QBrush brush = fill ? deviceBrush() : QBrush(Qt::NoBrush);
    const QPen pen = stroke ? devicePen(t) : QPen(Qt::NoPen);
    if (brush.style() == Qt::NoBrush && pen.style() == Qt::NoPen) return;
    // The rule of the current state decides overlaps at the moment of painting, not the one in
    // force when the path was built.
    device.setFillRule(state_.fillRule);
    // Hatches and dash gaps take the background colour in opaque mode.
    painter_.setBackgroundMode(state_.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(state_.bkColor);
    // The antialiasing rasteriser splits its work again and again on large
    // shapes with many crossing edges, for seconds; the plain one does not.
    painter_.setRenderHint(QPainter::Antialiasing, double(device.elementCount()) * rows < 3e6);
    if (Within(limit_, bounds)) {
        painter_.setPen(pen);
        painter_.setBrush(brush);
        painter_.drawPath(device);
        return;
    }
    // Far geometry is cut first so that the rasteriser sees modest numbers.
    const QPainterPath box = RectPath(limit_);
    // Fill and outline are cut apart from each other. Stroking a path that was already cut would
    // draw lines along the edge of the box.
    if (brush.style() != Qt::NoBrush) painter_.fillPath(device.intersected(box), brush);
    if (pen.style() != Qt::NoPen) {
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);  // dashes along a line that long would be countless
        QPainterPath outline = QPainterPathStroker(solid).createStroke(device);
        // The outline of a stroke can overlap itself, and the odd-even rule would leave holes
        // there.
        outline.setFillRule(Qt::WindingFill);
        painter_.fillPath(outline.intersected(box), pen.color());
    }
}

// The common way out for closed shapes and separate lines, given in logical units. While a path is
// open the outline is collected and not painted.
void GdiPlayer::shape(const QPainterPath& logical, bool fill, bool stroke) {
    const auto t = transform();
    if (!t) return;
    QPainterPath device = t->map(logical);
    if (pathOpen_) {
        // The path is kept in image pixels, so later changes of the mapping do not move what is
        // already in it.
        path_.addPath(device);
        // An added shape is complete in itself; a line that follows starts a new figure at the
        // current position.
        figureOpen_ = false;
        return;
    }
    paint(std::move(device), fill, stroke, *t);
}

// Only the position is noted. The move reaches an open path when the next line or curve begins, so
// repeated moves leave no empty figures behind.
void GdiPlayer::moveTo(QPointF point) {
    state_.position = point;
    figureOpen_ = false;
}

void GdiPlayer::lineTo(QPointF point) {
    continuePath({point}, false);
}

// Draws on from the current position and leaves the position at the last point used.
void GdiPlayer::continuePath(const std::vector<QPointF>& points, bool bezier) {
    // A curve takes three points, so a remainder is dropped: with 8 points 6 are used.
    const std::size_t usable = bezier ? points.size() / 3 * 3 : points.size();
    if (usable == 0) return;
    const QPointF last = points[usable - 1];
    const auto t = transform();
    if (t && pathOpen_) {
        // The first segment of a figure brings the pending move into the path. Later ones continue
        // from the last point, which keeps the figure in one piece for joins and filling.
        if (!figureOpen_) path_.moveTo(t->map(state_.position));
        for (std::size_t i = 0; i < usable; i += bezier ? 3 : 1) {
            if (bezier)
                path_.cubicTo(t->map(points[i]), t->map(points[i + 1]), t->map(points[i + 2]));
            else
                path_.lineTo(t->map(points[i]));
        }
        figureOpen_ = true;
    } else if (t) {
        QPainterPath line(state_.position);
        for (std::size_t i = 0; i < usable; i += bezier ? 3 : 1) {
            if (bezier)
                line.cubicTo(points[i], points[i + 1], points[i + 2]);
            else
                line.lineTo(points[i]);
        }
        paint(t->map(line), false, true, *t);
    }
    // The position moves on even when the mapping was unusable and nothing was drawn, so the
    // records after it start from the right place.
    state_.position = last;
}

void GdiPlayer::polylineTo(const std::vector<QPointF>& points) { continuePath(points, false); }

void GdiPlayer::polyBezierTo(const std::vector<QPointF>& points) { continuePath(points, true); }

void GdiPlayer::polyline(const std::vector<QPointF>& points) { polyPolyline({points}); }

void GdiPlayer::polyPolyline(const std::vector<std::vector<QPointF>>& lines) {
    QPainterPath path;
    for (const auto& line : lines) {
        // A single point makes no line, so such entries are passed over and the others are still
        // drawn.
        if (line.size() < 2) continue;
        path.moveTo(line[0]);
        for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
    }
    if (!path.isEmpty()) shape(path, false, true);
}

void GdiPlayer::polyBezier(const std::vector<QPointF>& points) {
    if (points.size() < 4) return;
    QPainterPath path(points[0]);
    // The first point is the start and three more are needed per curve: 7 points make 2 curves,
    // and leftovers are ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    shape(path, false, true);
}

void GdiPlayer::polygon(const std::vector<QPointF>& points) { polyPolygon({points}); }

// The polygons go into one path, so that the fill rule sees them together and an inner one can cut
// a hole in an outer one.
void GdiPlayer::polyPolygon(const std::vector<std::vector<QPointF>>& polygons) {
    QPainterPath path;
    for (const auto& polygon : polygons) {
        if (polygon.size() < 2) continue;
        path.moveTo(polygon[0]);
        for (std::size_t i = 1; i < polygon.size(); ++i) path.lineTo(polygon[i]);
        path.closeSubpath();
    }
    if (!path.isEmpty()) shape(path, true, true);
}

void GdiPlayer::rectangle(const QRectF& box) { shape(RectPath(box.normalized()), true, true); }

void GdiPlayer::roundRect(const QRectF& box, QSizeF corner) {
    const QRectF r = box.normalized();
    QPainterPath path;
    // The corner is given as the full size of its ellipse: 20 x 10 means radii of 10 and 5.
    // Neither radius may pass half the side, so a large corner turns the box into an ellipse.
    path.addRoundedRect(r, std::min(std::abs(corner.width()) / 2, r.width() / 2),
                        std::min(std::abs(corner.height()) / 2, r.height() / 2));
    shape(path, true, true);
}

void GdiPlayer::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    shape(path, true, true);
}

// Builds the arc in logical units. The start and end points need not lie on the ellipse: only the
// ray from the centre through them counts. An empty path comes back for a box without area, and
// endPoint is then left as it was.
QPainterPath GdiPlayer::arcPath(ArcKind kind, const QRectF& area, QPointF start, QPointF end,
                                const QTransform& t, QPointF* endPoint) const {
    QPainterPath path;
    const QRectF box = area.normalized();
    if (!(box.width() > 0 && box.height() > 0)) return path;
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // The ray from the centre through a point meets the ellipse at this angle.
    const auto angle = [&](QPointF p) {
        // Dividing by the radii turns the ellipse into a circle, which is how arcTo counts angles
        // on a box that is not square. The minus sign is there because y grows downwards while
        // Qt's angles grow counter-clockwise.
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    if (!std::isfinite(sweep)) return path;
    // Counter-clockwise as seen on the picture unless the direction says
    // otherwise; a mapping that mirrors turns the logical sense around.
    if ((t.determinant() > 0) != state_.clockwise) {
        // The sweep is brought to the wanted direction: from 0 to 90 degrees it is 90
        // counter-clockwise and -270 clockwise. Equal rays give a full turn of 360, not an empty
        // arc.
        if (sweep <= 0) sweep += 360;
    } else if (sweep >= 0) {
        sweep -= 360;
    }
    switch (kind) {
        case ArcKind::Pie: path.moveTo(c); break;
        // arcTo joins the current point to the start of the arc with a straight line, so starting
        // at the position draws the lead-in line of this kind.
        case ArcKind::ArcTo: path.moveTo(state_.position); break;
        default: path.arcMoveTo(box, a0); break;
    }
    path.arcTo(box, a0, sweep);
    if (endPoint) *endPoint = path.currentPosition();
    // The closing line of a pie runs back to the centre, that of a chord from the end of the arc
    // to its start.
    if (kind == ArcKind::Pie || kind == ArcKind::Chord) path.closeSubpath();
    return path;
}

void GdiPlayer::arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end) {
    const auto t = transform();
    if (!t) return;
    QPointF last = state_.position;
    const QPainterPath path = arcPath(kind, box, start, end, *t, &last);
    if (kind != ArcKind::ArcTo) {
        // A plain arc is an open line and is stroked without filling; pie and chord are filled
        // too.
        if (!path.isEmpty()) shape(path, kind != ArcKind::Arc, true);
        return;
    }
    if (path.isEmpty()) {
        lineTo(last);
        return;
    }
    if (pathOpen_) {
        // As in continuePath, an arc that opens a figure needs the move to the current position
        // first.
        if (!figureOpen_) path_.moveTo(t->map(state_.position));
        path_.connectPath(t->map(path));
        figureOpen_ = true;
    } else {
        paint(t->map(path), false, true, *t);
    }
    // Drawing goes on from the end of the arc, unlike the other kinds, which leave the position
    // alone.
    state_.position = last;
}

void GdiPlayer::angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees) {
    const auto t = transform();
    if (!t || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    // Angles are meant counter-clockwise as seen on the picture, which is Qt's own sense. A
    // mirrored mapping turns it round, so the signs are flipped beforehand.
    const double sign = t->determinant() > 0 ? 1 : -1;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Starting at the current position makes arcTo draw the line that leads to the start of the
    // arc.
    QPainterPath path(state_.position);
    path.arcTo(box, sign * startDegrees, sign * std::clamp(sweepDegrees, -360.0, 360.0));
    if (pathOpen_) {
        if (!figureOpen_) path_.moveTo(t->map(state_.position));
        path_.connectPath(t->map(path));
        figureOpen_ = true;
    } else {
        paint(t->map(path), false, true, *t);
    }
    state_.position = path.currentPosition();
}

void GdiPlayer::setPixel(QPointF point, QColor color) {
    const auto t = transform();
    if (!t || pathOpen_) return;
    const QPointF p = t->map(point);
    if (!QRectF(image_.rect()).contains(p)) return;
    // The pixel that holds the mapped point is filled whole: (10.7, 3.2) colours pixel (10, 3).
    // Rounding down to whole coordinates keeps the square from spreading over its neighbours.
    painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), color);
}

// Fills a box with the brush under a raster operation that needs no source picture. Operations not
// singled out below paint the brush plainly.
void GdiPlayer::patBlt(const QRectF& box, quint32 rop) {
    const auto t = transform();
    if (!t || pathOpen_) return;
    const QPainterPath device = t->map(RectPath(box.normalized()));
    const QRectF bounds = device.controlPointRect();
    if (!Within(limit_, bounds)) return;
    QBrush brush = deviceBrush();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Bits 16 to 23 identify the operation: 0x00 is all black, 0xFF all white, 0x5A combines brush
    // and image by exclusive or, 0x55 inverts the image and 0xAA leaves it.
    switch (rop >> 16 & 0xFF) {
        case 0x00: brush = QBrush(Qt::black); break;
        case 0xFF: brush = QBrush(Qt::white); break;
        case 0x5A: mode = QPainter::RasterOp_SourceXorDestination; break;
        case 0x55:
            // Inverting ignores the brush colour, but a solid brush must be set or an empty
            // selected brush would end the call below.
            brush = QBrush(Qt::black);
            mode = QPainter::RasterOp_NotDestination;
            break;
        case 0xAA: return;
        default: break;
    }
    if (brush.style() == Qt::NoBrush) return;
    painter_.setCompositionMode(mode);
    painter_.fillPath(device, brush);
    // Other drawing counts on the normal mode being in force, so it is put back.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Draws the part `src` of the picture, in its pixels, into the logical box destArea. Both are
// trimmed step by step, and every step has to keep the two in the same proportion.
void GdiPlayer::drawImage(const QRectF& destArea, const QImage& picture, QRectF src, quint32 rop) {
    if (pathOpen_ || picture.isNull()) return;
    // An operation whose result does not depend on the source is a fill, even if a bitmap came
    // with it.
    if (!UsesSource(rop)) {
        patBlt(destArea, rop);
        return;
    }
    const auto t = transform();
    const auto mode = ImageMode(rop);
    if (!t || !mode) return;
    QImage image = picture;
    QRectF dest = destArea;
    src = src.normalized();
    // A negative extent mirrors the picture.
    if (dest.width() < 0 || dest.height() < 0) {
        const bool h = dest.width() < 0;
        const bool v = dest.height() < 0;
        image = image.mirrored(h, v);
        // The source box has to move with the mirrored picture: in one 100 wide, a box from 10 to
        // 40 lands at 60 to 90.
        if (h) src.moveLeft(image.width() - src.right());
        if (v) src.moveTop(image.height() - src.bottom());
        dest = dest.normalized();
    }
    // Only the part of the source inside the picture is drawn, in proportion.
    const QRectF inside = src & QRectF(image.rect());
    if (inside.isEmpty() || dest.isEmpty()) return;
    // The scale is taken from the full boxes before trimming. If src reaches from -10 to 30 and
    // dest is 80 wide, the factor is 2: dest starts 20 further right and is 60 wide.
    const double fx = dest.width() / src.width();
    const double fy = dest.height() / src.height();
    dest = QRectF(dest.x() + (inside.x() - src.x()) * fx, dest.y() + (inside.y() - src.y()) * fy,
                  inside.width() * fx, inside.height() * fy);
    src = inside;
    const QRectF bounds = t->mapRect(dest);
    if (!Finite(bounds) || !bounds.intersects(QRectF(image_.rect()))) return;
    if (!Within(limit_, bounds)) {
        // Far edges: keep the visible part when the mapping keeps axes.
        if (t->m12() != 0 || t->m21() != 0 || !t->isInvertible()) return;
        // The limit is carried back to logical units so that it can be cut against dest. This
        // works on boxes only, which is why rotated or sheared pictures were turned away above.
        const QRectF visible = t->inverted().mapRect(bounds & limit_);
        const QRectF part = visible & dest;
        if (part.isEmpty()) return;
        // The cut is divided by the scale to find the matching part of the source.
        src = QRectF(src.x() + (part.x() - dest.x()) / fx, src.y() + (part.y() - dest.y()) / fy,
                     part.width() / fx, part.height() / fy);
        dest = part;
    }
    painter_.save();
    // Outlines are mapped before they are painted, but a picture needs the painter's own
    // transform. The save and restore around it put the transform and the mode back.
    painter_.setTransform(*t);
    painter_.setCompositionMode(*mode);
    painter_.drawImage(dest, image, src);
    painter_.restore();
}

// ---------------------------------------------------------------- text

void GdiPlayer::textOut(QPointF reference, const QString& text, const std::vector<double>& dx,
                        quint32 options, std::optional<QRectF> rect) {
    const auto t = transform();
    if (!t) return;
    // With this alignment flag the text continues at the current position and the reference of the
    // record is not used.
    if (state_.textAlign & kTaUpdateCp) reference = state_.position;
    painter_.save();
    // While a path is open the rectangle is neither painted nor used as a clip; the text goes on
    // to the path.
    if (rect && !pathOpen_) {
        const QPainterPath box = t->map(RectPath(rect->normalized()));
        const QRectF bounds = box.controlPointRect();
        if (Within(limit_, bounds)) {
            if (options & kEtoOpaque) painter_.fillPath(box, state_.bkColor);
            if (options & kEtoClipped) painter_.setClipPath(box, Qt::IntersectClip);
        }
    }
    if (!(options & kEtoGlyphIndex) && !text.isEmpty()) drawText(text, dx, reference, *t);
    painter_.restore();
}

// Sizes the font in image pixels, then draws under a transform that only rotates and shifts,
// because the scale is already in the font size and the advances.
void GdiPlayer::drawText(const QString& rawText, const std::vector<double>& dx, QPointF reference,
                         const QTransform& t) {
    if (!qGuiApp) return;  // Qt's fonts live in the GUI application
    const FontSpec& spec = state_.font;
    const QPointF origin = t.map(QPointF(0, 0));
    // The lengths of the mapped unit vectors give the scale of each axis and stay right when the
    // mapping rotates.
    const double xScale = QLineF(origin, t.map(QPointF(1, 0))).length();
    const double yScale = QLineF(origin, t.map(QPointF(0, 1))).length();
    const double cell = spec.height == 0 ? kDefaultFontCell : std::abs(spec.height) * yScale;
    const double maxSize = 4.0 * std::max(image_.width(), image_.height());
    const QPointF at = t.map(reference);
    // The negated comparison also catches NaN. Text under half a pixel high, far larger than the
    // image or far outside it is not drawn.
    if (!(cell >= 0.5) || cell > maxSize || !limit_.contains(at)) return;

    // QFont takes points, so pixels are converted by the resolution of the image: at 96 dpi the
    // factor is 0.75.
    const double pointsPerPixel = 72.0 / std::max(1, image_.logicalDpiY());
    QFont font = MakeFont(spec);
    font.setPointSizeF(cell * pointsPerPixel);
    // A negative height is the size of the characters without internal leading, which is what a
    // font size means, so it needs no correction.
    if (spec.height > 0) {
        // A positive height is the cell: ascent and descent together.
        const double measured = QFontMetricsF(font, &image_).height();
        // The font was first set to the cell height and measured. If a cell of 20 measures 25, the
        // size is reduced to 20 * 20 / 25 = 16, so that ascent and descent together come to 20.
        if (measured > 0) font.setPointSizeF(cell * cell / measured * pointsPerPixel);
    }
    // A width asks for an average character width. If 6 pixels are wanted and the font has 8, the
    // stretch is 75 percent. Width 0 keeps the font's own proportions.
    if (spec.width != 0) {
        const double average = QFontMetricsF(font, &image_).averageCharWidth();
        if (average > 0)
            font.setStretch(
                int(std::clamp(100 * std::abs(spec.width) * xScale / average, 1.0, 4000.0)));
    }
    // Measured again after size and stretch are final, since a metrics object does not follow
    // later changes of its font.
    const QFontMetricsF metrics(font, &image_);
    const QString text = IsSymbolFace(spec.face) ? FromSymbolFace(rawText) : rawText;

    // Advances along the base line, in image pixels.
    std::vector<double> advances;
    // Given advances are used only when there is one for each character; otherwise the font's own
    // widths place the text.
    if (dx.size() == std::size_t(text.size()))
        for (const double d : dx) advances.push_back(d * xScale);
    double width = 0;
    if (advances.empty())
        width = metrics.horizontalAdvance(text);
    else
        for (const double a : advances) width += a;
    if (!std::isfinite(width) || std::abs(width) > kFarAway) return;

    const quint32 align = state_.textAlign;
    // Everything from here on is relative to the reference point: centred text starts half its
    // width to the left, right-aligned text its whole width.
    const double x0 = (align & kTaHorizontalMask) == kTaCenter ? -width / 2
                      : (align & kTaHorizontalMask) == kTaRight ? -width
                                                                : 0;
    // y0 is where the base line lies: on the reference point, a descent above it when the point is
    // the bottom, or an ascent below it when it is the top.
    const double y0 = (align & kTaVerticalMask) == kTaBaseline ? 0
                      : (align & kTaVerticalMask) == kTaBottom ? -metrics.descent()
                                                               : metrics.ascent();
    const QTransform& w = state_.world;
    // Escapement is in tenths of a degree counter-clockwise, while Qt's rotation goes clockwise on
    // a downward y axis. An escapement of 900 therefore turns the text by -90 degrees.
    const double angle = std::atan2(w.m12(), w.m11()) * 180 / std::numbers::pi -
                         spec.escapement / 10.0;
    // The rotation comes first so that the text turns about its own reference point.
    const QTransform place = QTransform().rotate(angle) * QTransform::fromTranslate(at.x(), at.y());

    // Pieces of text with their pen positions: the whole string, or one
    // character (with its surrogate partner) per advance.
    std::vector<std::pair<QString, double>> pieces;
    if (advances.empty()) {
        pieces.emplace_back(text, x0);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            pieces.emplace_back(text.mid(i, pair ? 2 : 1), x);
            x += advances[std::size_t(i)];
            // Both halves of a surrogate pair have an advance of their own, and the pair moves on
            // by their sum. Drawn apart, the halves would not form a character.
            if (pair) x += advances[std::size_t(++i)];
        }
    }
    // Text inside a path adds its glyph outlines and paints nothing, background included.
    if (pathOpen_) {
        QPainterPath glyphs;
        for (const auto& [piece, x] : pieces) glyphs.addText(QPointF(x, y0), font, piece);
        path_.addPath(place.map(glyphs));
        figureOpen_ = false;
    } else {
        painter_.setTransform(place);
        // The opaque background is one cell from ascent to descent along the whole text. The
        // minimum and the absolute value cover advances that add up to a negative width.
        if (state_.opaque)
            painter_.fillRect(QRectF(std::min(x0, x0 + width), y0 - metrics.ascent(),
                                     std::abs(width), metrics.height()),
                              state_.bkColor);
        painter_.setFont(font);
        painter_.setPen(state_.textColor);
        painter_.setBackgroundMode(Qt::TransparentMode);  // the cell is filled above
        for (const auto& [piece, x] : pieces) painter_.drawText(QPointF(x, y0), piece);
        painter_.setTransform(QTransform());
    }
    // The width is in image pixels and the position in logical units: 50 pixels at a scale of 2
    // move it by 25. A mirrored x axis moves it the other way.
    if ((align & kTaUpdateCp) && xScale > 0)
        state_.position.rx() += (t.m11() >= 0 ? width : -width) / xScale;
}

// ---------------------------------------------------------------- paths

void GdiPlayer::beginPath() {
    path_ = QPainterPath();
    pathOpen_ = true;
    figureOpen_ = false;
}

void GdiPlayer::abortPath() {
    path_ = QPainterPath();
    pathOpen_ = false;
}

void GdiPlayer::closeFigure() {
    if (!pathOpen_) return;
    path_.closeSubpath();
    // The position in state_ stays where it was. A line after the closed figure starts a new
    // figure from there.
    figureOpen_ = false;
}

// Ends the path if it is still open and uses it up, so it can be painted once. The path is already
// in image pixels; the transform is needed for the pen width, and without a usable one the path is
// dropped.
void GdiPlayer::finishPath(bool fill, bool stroke) {
    pathOpen_ = false;
    const auto t = transform();
    if (t && !path_.isEmpty()) paint(path_, fill, stroke, *t);
    path_ = QPainterPath();
}

void GdiPlayer::fillPath() { finishPath(true, false); }
void GdiPlayer::strokePath() { finishPath(false, true); }
void GdiPlayer::strokeAndFillPath() { finishPath(true, true); }

// Uses up the path as painting does. An empty path leaves the clip unchanged, whatever the mode.
void GdiPlayer::selectClipPath(int mode) {
    pathOpen_ = false;
    if (path_.isEmpty()) return;
    QPainterPath shape = path_;
    path_ = QPainterPath();
    shape.setFillRule(state_.fillRule);
    combineClip(shape.intersected(RectPath(limit_)), mode);
}

// ---------------------------------------------------------------- clipping

void GdiPlayer::applyClip() {
    if (state_.clip)
        painter_.setClipPath(*state_.clip);
    else
        painter_.setClipping(false);
}

void GdiPlayer::combineClip(const QPainterPath& shape, int mode) {
    // Without a clip the whole image counts as the current region, so that taking a shape away
    // leaves the rest visible.
    const QPainterPath current = state_.clip ? *state_.clip : RectPath(QRectF(image_.rect()));
    switch (mode) {
        case kRgnAnd: state_.clip = current.intersected(shape); break;
        case kRgnOr: state_.clip = current.united(shape); break;
        case kRgnXor:
            // Exclusive or is put together from the union less the overlap.
            state_.clip = current.united(shape).subtracted(current.intersected(shape));
            break;
        case kRgnDiff: state_.clip = current.subtracted(shape); break;
        case kRgnCopy: state_.clip = shape; break;
        default: return;
    }
    applyClip();
}

void GdiPlayer::intersectClipRect(const QRectF& box) {
    if (const auto t = transform())
        combineClip(t->map(RectPath(box.normalized())).intersected(RectPath(limit_)), kRgnAnd);
}

void GdiPlayer::excludeClipRect(const QRectF& box) {
    if (const auto t = transform())
        combineClip(t->map(RectPath(box.normalized())).intersected(RectPath(limit_)), kRgnDiff);
}

namespace {

[[nodiscard]] QPainterPath DeviceRegion(const std::vector<QRectF>& rects, const QTransform& t,
                                        const QRectF& limit) {
    QPainterPath region;
    // Rectangles of a region may overlap, and the odd-even rule would punch holes where they do.
    region.setFillRule(Qt::WindingFill);
    if (rects.size() > kMaxRegionRects) {
        QRectF all;
        for (const QRectF& r : rects) all |= r.normalized();
        region.addRect(all);
    } else {
        for (const QRectF& r : rects) region.addRect(r.normalized());
    }
    return t.map(region).intersected(RectPath(limit));
}

}  // namespace

// Region rectangles are in device units, so the world and page transforms do not apply to them.
void GdiPlayer::selectClipRects(const std::vector<QRectF>& rects, int mode) {
    if (rects.empty()) {
        // Copying an empty list removes the clip, while the other modes ignore it.
        if (mode == kRgnCopy) resetClip();
        return;
    }
    combineClip(DeviceRegion(rects, deviceToImage_, limit_), mode);
}

// Without a brush number the selected brush is used. A number that stands for a stock object, an
// empty slot or something other than a brush paints nothing.
void GdiPlayer::fillRegion(const std::vector<QRectF>& rects, std::optional<quint32> brush) {
    if (rects.empty() || pathOpen_) return;
    const BrushSpec current = state_.brush;
    if (brush) {
        if (*brush & 0x80000000u || *brush >= objects_.size() || !objects_[*brush] ||
            !std::holds_alternative<BrushSpec>(*objects_[*brush]))
            return;
        // paint takes its brush from the state, so the given one is lent to it for this call and
        // the selected one put back afterwards.
        state_.brush = std::get<BrushSpec>(*objects_[*brush]);
    }
    paint(DeviceRegion(rects, deviceToImage_, limit_), true, false, deviceToImage_);
    state_.brush = current;
}

void GdiPlayer::resetClip() {
    state_.clip.reset();
    applyClip();
}

// ---------------------------------------------------------------- EMF records

namespace {

// Left, top, right and bottom as 32-bit numbers, in that order. The edges may be swapped, and the
// player's methods normalise the box themselves.
[[nodiscard]] QRectF RectAt(const RecordView& r, qint64 at) {
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

[[nodiscard]] QPointF PointAt(const RecordView& r, qint64 at) {
    return QPointF(r.i32(at), r.i32(at + 4));
}

// count points of 32 or 16 bits each from `at`; empty when they overrun.
[[nodiscard]] std::vector<QPointF> Points(const RecordView& r, qint64 at, qint64 count,
                                          bool small) {
    std::vector<QPointF> points;
    // Counts come from unsigned 32-bit fields, so their product with the size fits in 64 bits and
    // the range check sees the true length.
    const qint64 size = small ? 4 : 8;
    if (count <= 0 || !r.has(at, count * size)) return points;
    points.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 p = at + i * size;
        points.emplace_back(small ? QPointF(r.i16(p), r.i16(p + 2)) : PointAt(r, p));
    }
    return points;
}

// The figures of a poly-poly record: counts at 32, then the points.
[[nodiscard]] std::vector<std::vector<QPointF>> Figures(const RecordView& r, bool small) {
    std::vector<std::vector<QPointF>> figures;
    const qint64 figureCount = r.u32(24);
    const qint64 pointCount = r.u32(28);
    // The points follow the counts directly: with two figures of 3 and 4 small points they start
    // at 40, and the second figure at 40 + 3 * 4 = 52.
    const qint64 pointsAt = 32 + figureCount * 4;
    if (!r.has(32, figureCount * 4) || !r.has(pointsAt, pointCount * (small ? 4 : 8)))
        return figures;
    qint64 used = 0;
    for (qint64 i = 0; i < figureCount; ++i) {
        const qint64 n = r.u32(32 + 4 * i);
        // The counts must not add up to more than the stated total. One that does discards the
        // figures read so far.
        if (n > pointCount - used) return {};
        figures.push_back(Points(r, pointsAt + used * (small ? 4 : 8), n, small));
        used += n;
    }
    return figures;
}

// Six floats: the four factors, then the two offsets, in the order of QTransform's constructor.
// They are taken unchecked; setWorldTransform and the blit code test them with Usable.
[[nodiscard]] QTransform Xform(const RecordView& r, qint64 at) {
    return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                      r.f32(at + 20));
}

// Rectangles of region data (a 32-byte header, then the rectangles) of
// `length` bytes at `at`.
[[nodiscard]] std::vector<QRectF> RegionRects(const RecordView& r, qint64 at, qint64 length) {
    std::vector<QRectF> rects;
    if (length < 32 || !r.has(at, length)) return rects;
    // The number of rectangles is the third field of the header. It is held against the room left
    // after the 32 bytes, so a count that is too large gives no rectangles.
    const qint64 count = r.u32(at + 8);
    if (count > (length - 32) / 16) return rects;
    for (qint64 i = 0; i < count; ++i) rects.push_back(RectAt(r, at + 32 + 16 * i));
    return rects;
}

// Four numbers at `at` locate the bitmap: offset and size of the header with its colours, then
// offset and size of the bits, all counted from the start of the record. A range outside the
// record reads as empty, and DecodeDib then gives a null image.
[[nodiscard]] Dib RecordDib(const RecordView& r, qint64 at) {
    return DecodeDib(r.bytes(r.u32(at), r.u32(at + 4)), r.bytes(r.u32(at + 8), r.u32(at + 12)));
}

[[nodiscard]] GdiObject ExtendedPen(const RecordView& r) {
    PenSpec pen{r.u32(28), double(r.u32(32)), r.color(40), true, {}};
    // A pen drawn with an empty brush is invisible, so its line style is replaced by the null
    // style while the other bits stay.
    if (r.u32(36) == kBsNull) pen.style = (pen.style & ~kPsStyleMask) | kPsNull;
    const qint64 entries = r.u32(48);
    // If the entries overrun the record the list stays empty, and devicePen draws such a pen
    // solid.
    if ((pen.style & kPsStyleMask) == kPsUserStyle && r.has(52, entries * 4))
        for (qint64 i = 0; i < entries; ++i) pen.dashes.push_back(r.u32(52 + 4 * i));
    return pen;
}

// A LOGFONT with 32-bit numbers from 12 on and a face name of up to 32 UTF-16 units at 40. The
// orientation at 24 is passed over.
[[nodiscard]] GdiObject LogicalFont(const RecordView& r) {
    FontSpec font{r.i32(12),      r.i32(16),      r.i32(20),      r.i32(28), r.u8(32) != 0,
                  r.u8(33) != 0,  r.u8(34) != 0,  r.u8(35),       r.u8(39),  {}};
    for (qint64 i = 0; i < 32; ++i) {
        const char16_t c = r.u16(40 + 2 * i);
        if (c == 0) break;
        font.face.append(QChar(c));
    }
    return font;
}

void PlayTextOut(GdiPlayer& player, const RecordView& r, bool wide) {
    if (!r.has(0, 76)) return;
    const qint64 count = r.u32(44);
    const quint32 options = r.u32(52);
    const qint64 charSize = wide ? 2 : 1;
    // String and advances are found by offsets from the start of the record. An overrun gives an
    // empty view, and the size test below then leaves the text empty.
    const QByteArrayView raw = r.bytes(r.u32(48), count * charSize);
    QString text;
    if (raw.size() == count * charSize) {
        if (wide)
            for (qint64 i = 0; i < count; ++i) text.append(QChar(RecordView(raw).u16(2 * i)));
        else
            text = player.decodeAnsi(raw);
    }
    std::vector<double> dx;
    // With pairs of x and y the step is 8 bytes and only the x part is used.
    const qint64 step = options & kEtoPdy ? 8 : 4;
    // An offset of 0 means that no advances were stored. There is one per stored character, so for
    // multi-byte text the number may differ from the decoded length; drawText then ignores them.
    if (r.u32(72) != 0 && r.has(r.u32(72), count * step))
        for (qint64 i = 0; i < count; ++i) dx.push_back(r.i32(r.u32(72) + i * step));
    while (!text.isEmpty() && text.back() == QChar(0)) {
        text.chop(1);
        // Keeps advances and characters in step while trailing zeros are removed.
        if (!dx.empty()) dx.pop_back();
    }
    std::optional<QRectF> rect;
    if (options & (kEtoOpaque | kEtoClipped)) rect = RectAt(r, 56);
    player.textOut(PointAt(r, 36), text, dx, options, rect);
}

// `r` is the whole record, so parameters start at 8, after type and size; most drawing records
// have their bounds there and begin at 24. Missing fields read as 0, so records with a fixed
// layout check their length before they draw or create anything.
void PlayRecord(GdiPlayer& player, quint32 type, const RecordView& r) {
    switch (type) {
        case EmrPolyBezier:
        case EmrPolygon:
        case EmrPolyline:
        case EmrPolyBezierTo:
        case EmrPolylineTo:
        case EmrPolyBezier16:
        case EmrPolygon16:
        case EmrPolyline16:
        case EmrPolyBezierTo16:
        case EmrPolylineTo16: {
            const bool small = type >= EmrPolyBezier16;
            const auto points = Points(r, 28, r.u32(24), small);
            // Shifts a 16-bit type onto its 32-bit partner: EmrPolyline16 is 87 - 85 + 2 = 4,
            // which is EmrPolyline. One switch then serves both widths.
            switch (small ? type - EmrPolyBezier16 + EmrPolyBezier : type) {
                case EmrPolyBezier: player.polyBezier(points); break;
                case EmrPolygon: player.polygon(points); break;
                case EmrPolyline: player.polyline(points); break;
                case EmrPolyBezierTo: player.polyBezierTo(points); break;
                default: player.polylineTo(points); break;
            }
            break;
        }
        case EmrPolyPolyline: player.polyPolyline(Figures(r, false)); break;
        case EmrPolyPolygon: player.polyPolygon(Figures(r, false)); break;
        case EmrPolyPolyline16: player.polyPolyline(Figures(r, true)); break;
        case EmrPolyPolygon16: player.polyPolygon(Figures(r, true)); break;
        case EmrSetWindowExtEx: player.setWindowExt(QSizeF(r.i32(8), r.i32(12))); break;
        case EmrSetWindowOrgEx: player.setWindowOrg(PointAt(r, 8)); break;
        case EmrSetViewportExtEx: player.setViewportExt(QSizeF(r.i32(8), r.i32(12))); break;
        case EmrSetViewportOrgEx: player.setViewportOrg(PointAt(r, 8)); break;
        case EmrScaleViewportExtEx:
            if (r.has(0, 24)) player.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case EmrScaleWindowExtEx:
            if (r.has(0, 24)) player.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case EmrSetPixelV:
            if (r.has(0, 20)) player.setPixel(PointAt(r, 8), r.color(16));
            break;
        case EmrSetMapMode: player.setMapMode(r.i32(8)); break;
        case EmrSetBkMode: player.setBkMode(r.i32(8)); break;
        case EmrSetPolyFillMode: player.setPolyFillMode(r.i32(8)); break;
        case EmrSetTextAlign: player.setTextAlign(r.u32(8)); break;
        case EmrSetTextColor: player.setTextColor(r.color(8)); break;
        case EmrSetBkColor: player.setBkColor(r.color(8)); break;
        case EmrSetArcDirection: player.setArcDirection(r.i32(8)); break;
        case EmrMoveToEx: player.moveTo(PointAt(r, 8)); break;
        case EmrLineTo:
            if (r.has(0, 16)) player.lineTo(PointAt(r, 8));
            break;
        case EmrExcludeClipRect:
            if (r.has(0, 24)) player.excludeClipRect(RectAt(r, 8));
            break;
        case EmrIntersectClipRect:
            if (r.has(0, 24)) player.intersectClipRect(RectAt(r, 8));
            break;
        case EmrSaveDc: player.saveDc(); break;
        case EmrRestoreDc: player.restoreDc(r.i32(8)); break;
        case EmrSetWorldTransform:
            if (r.has(0, 32)) player.setWorldTransform(Xform(r, 8));
            break;
        case EmrModifyWorldTransform:
            // The mode follows the 24 bytes of the matrix, at 32.
            if (r.has(0, 36)) player.modifyWorldTransform(Xform(r, 8), r.u32(32));
            break;
        case EmrSelectObject: player.selectObject(r.u32(8)); break;
        case EmrDeleteObject: player.deleteObject(r.u32(8)); break;
        case EmrCreatePen:
            if (r.has(0, 28))
                player.setObject(r.u32(8),
                                 PenSpec{r.u32(12), double(r.i32(16)), r.color(24), false, {}});
            break;
        case EmrExtCreatePen:
            if (r.has(0, 52)) player.setObject(r.u32(8), ExtendedPen(r));
            break;
        case EmrCreateBrushIndirect:
            if (r.has(0, 24))
                player.setObject(r.u32(8), BrushSpec{r.u32(12), r.color(16), r.u32(20), {}});
            break;
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt:
            if (r.has(0, 32))
                player.setObject(r.u32(8),
                                 BrushSpec{6, QColor(128, 128, 128), 0, RecordDib(r, 16).image});
            break;
        case EmrExtCreateFontIndirectW:
            if (r.has(0, 104)) player.setObject(r.u32(8), LogicalFont(r));
            break;
        // An empty object takes the index, so that whatever the slot held before can no longer be
        // selected.
        case EmrCreatePalette: player.setObject(r.u32(8), std::monostate{}); break;
        case EmrAngleArc:
            if (r.has(0, 28)) player.angleArc(PointAt(r, 8), r.u32(16), r.f32(20), r.f32(24));
            break;
        case EmrEllipse:
            if (r.has(0, 24)) player.ellipse(RectAt(r, 8));
            break;
        case EmrRectangle:
            if (r.has(0, 24)) player.rectangle(RectAt(r, 8));
            break;
        case EmrRoundRect:
            if (r.has(0, 32)) player.roundRect(RectAt(r, 8), QSizeF(r.i32(24), r.i32(28)));
            break;
        case EmrArc:
        case EmrChord:
        case EmrPie:
        case EmrArcTo: {
            if (!r.has(0, 40)) break;
            const auto kind = type == EmrArc     ? GdiPlayer::ArcKind::Arc
                              : type == EmrChord ? GdiPlayer::ArcKind::Chord
                              : type == EmrPie   ? GdiPlayer::ArcKind::Pie
                                                 : GdiPlayer::ArcKind::ArcTo;
            // The box takes 8 to 23, then come the start point at 24 and the end point at 32.
            player.arc(kind, RectAt(r, 8), PointAt(r, 24), PointAt(r, 32));
            break;
        }
        case EmrBeginPath: player.beginPath(); break;
        case EmrEndPath: player.endPath(); break;
        case EmrCloseFigure: player.closeFigure(); break;
        case EmrFillPath: player.fillPath(); break;
        case EmrStrokeAndFillPath: player.strokeAndFillPath(); break;
        case EmrStrokePath: player.strokePath(); break;
        case EmrAbortPath: player.abortPath(); break;
        case EmrSelectClipPath: player.selectClipPath(r.i32(8)); break;
        case EmrFillRgn:
            // Size of the region data at 24, brush number at 28, data from 32. The paint record
            // below has no brush number, so its data starts at 28.
            if (r.has(0, 32)) player.fillRegion(RegionRects(r, 32, r.u32(24)), r.u32(28));
            break;
        case EmrPaintRgn:
            if (r.has(0, 28)) player.fillRegion(RegionRects(r, 28, r.u32(24)), std::nullopt);
            break;
        case EmrExtSelectClipRgn:
            if (r.has(0, 16)) player.selectClipRects(RegionRects(r, 16, r.u32(8)), r.i32(12));
            break;
        case EmrBitBlt:
        case EmrStretchBlt: {
            if (!r.has(0, type == EmrBitBlt ? 100 : 108)) break;
            const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const quint32 rop = r.u32(40);
            // A header size of 0 means that no bitmap was stored and the record is a fill with the
            // brush.
            if (r.u32(88) == 0) {
                player.patBlt(dest, rop);
                break;
            }
            // The plain blit does not scale, so its source is as large as the destination; the
            // stretching one stores its own size in the 8 bytes at the end.
            QRectF src(r.i32(44), r.i32(48), dest.width(), dest.height());
            if (type == EmrStretchBlt) src.setSize(QSizeF(r.i32(100), r.i32(104)));
            const QTransform xform = Xform(r, 52);
            // The source box is given in the units of the source's own transform and has to be
            // turned into bitmap pixels. An unusable matrix leaves it as it is.
            if (Usable(xform) && xform.isInvertible()) src = xform.mapRect(src);
            player.drawImage(dest, RecordDib(r, 84).image, src, rop);
            break;
        }
        case EmrStretchDiBits:
        case EmrSetDiBitsToDevice: {
            const bool stretch = type == EmrStretchDiBits;
            if (!r.has(0, stretch ? 80 : 76)) break;
            const QSizeF srcSize(r.i32(40), r.i32(44));
            // Only the stretching record has a destination size. The other draws at the source's
            // size and has no raster operation, so it gets 0x00CC0020, the plain copy.
            const QRectF dest(QPointF(r.i32(24), r.i32(28)),
                              stretch ? QSizeF(r.i32(72), r.i32(76)) : srcSize);
            const quint32 rop = stretch ? r.u32(68) : 0x00CC0020;
            if (!stretch && r.u32(68) != 0) break;  // a band of scan lines: not supported
            if (r.u32(52) == 0) {
                if (!UsesSource(rop)) player.patBlt(dest, rop);
                break;
            }
            // Worked example for the flip below: in a bitmap of 100 rows, a source at 10 that is
            // 20 high moves to 100 - 10 - 20 = 70.
            const Dib dib = RecordDib(r, 48);
            QRectF src(QPointF(r.i32(32), r.i32(36)), srcSize);
            // A bottom-up bitmap counts source rows from its bottom edge.
            if (dib.bottomUp) src.moveTop(dib.image.height() - src.y() - src.height());
            player.drawImage(dest, dib.image, src, rop);
            break;
        }
        case EmrExtTextOutA: PlayTextOut(player, r, false); break;
        case EmrExtTextOutW: PlayTextOut(player, r, true); break;
        default: break;  // comments (EMF+ too), palettes and the rest draw nothing here
    }
}

}  // namespace

// Type and size open each record, and the size is in bytes with these 8 included. Playing stops at
// the end record or at the first size that is too small, no multiple of 4 or larger than what is
// left; the lower bound also guarantees that the loop moves on.
void PlayEmf(GdiPlayer& player, QByteArrayView records) {
    qint64 offset = 0;
    while (records.size() - offset >= 8) {
        const RecordView head(records.sliced(offset, 8));
        const quint32 type = head.u32(0);
        const qint64 size = head.u32(4);
        // A record that cannot be framed ends the picture; what is drawn stays.
        if (size < 8 || size % 4 != 0 || size > records.size() - offset) return;
        if (type == EmrEof) return;
        // The view holds exactly one record, so offsets taken from the file cannot reach into its
        // neighbours.
        if (type != EmrHeader) PlayRecord(player, type, RecordView(records.sliced(offset, size)));
        offset += size;
    }
}

}  // namespace rovedaru::metafile

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/metafile/WmfRecords.h"

#include "formats/metafile/GdiConstants.h"
#include "formats/metafile/RecordView.h"

namespace rovedaru::metafile {

namespace {

// WMF record functions. The high byte of the blit functions also counts the
// parameter words of their variant without a bitmap.
enum : quint16 {
    MetaEof = 0x0000,
    MetaSaveDc = 0x001E,
    MetaCreatePalette = 0x00F7,
    MetaSetBkMode = 0x0102,
    MetaSetMapMode = 0x0103,
    MetaSetPolyFillMode = 0x0106,
    MetaSetTextAlign = 0x012E,
    MetaRestoreDc = 0x0127,
    MetaSelectClipRegion = 0x012C,
    MetaSelectObject = 0x012D,
    MetaDibCreatePatternBrush = 0x0142,
    MetaDeleteObject = 0x01F0,
    MetaCreatePatternBrush = 0x01F9,
    MetaSetBkColor = 0x0201,
    MetaSetTextColor = 0x0209,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaSetViewportOrg = 0x020D,
    MetaSetViewportExt = 0x020E,
    MetaOffsetWindowOrg = 0x020F,
    MetaOffsetViewportOrg = 0x0211,
    MetaLineTo = 0x0213,
    MetaMoveTo = 0x0214,
    MetaCreatePenIndirect = 0x02FA,
    MetaCreateFontIndirect = 0x02FB,
    MetaCreateBrushIndirect = 0x02FC,
    MetaCreateBitmapIndirect = 0x02FD,
    MetaPolygon = 0x0324,
    MetaPolyline = 0x0325,
    MetaScaleWindowExt = 0x0410,
    MetaScaleViewportExt = 0x0412,
    MetaExcludeClipRect = 0x0415,
    MetaIntersectClipRect = 0x0416,
    MetaEllipse = 0x0418,
    MetaRectangle = 0x041B,
    MetaSetPixel = 0x041F,
    MetaTextOut = 0x0521,
    MetaPolyPolygon = 0x0538,
    MetaRoundRect = 0x061C,
    MetaPatBlt = 0x061D,
    MetaCreateBitmap = 0x06FE,
    MetaCreateRegion = 0x06FF,
    MetaArc = 0x0817,
    MetaPie = 0x081A,
    MetaChord = 0x0830,
    MetaDibBitBlt = 0x0940,
    MetaExtTextOut = 0x0A32,
    MetaDibStretchBlt = 0x0B41,
    MetaStretchDib = 0x0F43,
};

// Coordinates come as y before x, and boxes as bottom, right, top, left.
[[nodiscard]] QPointF YX(const RecordView& r, qint64 at) {
    // The second word is the x coordinate, so the words 5 and 9 at `at` give the point (9, 5).
    return QPointF(r.i16(at + 2), r.i16(at));
}

// The four words lie at offsets 0, 2, 4 and 6 as bottom, right, top and left, so the corner point
// is taken from the last pair. Corners stored the other way round give a negative size, which is
// handed on unchanged.
[[nodiscard]] QRectF Box(const RecordView& r, qint64 at) {
    return QRectF(QPointF(r.i16(at + 6), r.i16(at + 4)), QPointF(r.i16(at + 2), r.i16(at)));
}

// Point lists, unlike single points, hold x before y, four bytes a point.
[[nodiscard]] std::vector<QPointF> Points(const RecordView& r, qint64 at, qint64 count) {
    std::vector<QPointF> points;
    // The whole list is checked before memory is reserved, so a count that is negative or overruns
    // the record gives an empty list and not a partial one.
    if (count <= 0 || !r.has(at, count * 4)) return points;
    points.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i)
        points.emplace_back(r.i16(at + 4 * i), r.i16(at + 4 * i + 2));
    return points;
}

// The number of polygons is at 6, their 16-bit point counts follow from 8, and the points of all
// of them come last. With polygons of 3 and 4 points the counts fill bytes 8 to 11, the first
// points start at 12 and the second at 24.
[[nodiscard]] std::vector<std::vector<QPointF>> Polygons(const RecordView& r) {
    std::vector<std::vector<QPointF>> polygons;
    const qint64 count = r.u16(6);
    qint64 at = 8 + 2 * count;
    if (!r.has(8, 2 * count)) return polygons;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 n = r.u16(8 + 2 * i);
        // One polygon that overruns the record discards those read before it too, so a damaged
        // record gives no shape at all.
        if (!r.has(at, 4 * n)) return {};
        polygons.push_back(Points(r, at, n));
        at += 4 * n;
    }
    return polygons;
}

// A LOGFONT with 16-bit numbers: height, width and escapement from 6, weight at 14, the flags from
// 16 and the face name at 24. The orientation at 12 is passed over.
[[nodiscard]] GdiObject LogicalFont(const RecordView& r) {
    FontSpec font{r.i16(6),      r.i16(8),      r.i16(10), r.i16(14), r.u8(16) != 0,
                  r.u8(17) != 0, r.u8(18) != 0, r.u8(19),  r.u8(23),  {}};
    // The name takes 32 bytes at most, but the record may end sooner. With a record under 24 bytes
    // the length turns negative and bytes() returns an empty view.
    QByteArrayView name = r.bytes(24, std::min<qint64>(32, r.size() - 24));
    if (const qsizetype end = name.indexOf('\0'); end >= 0) name = name.first(end);
    // The face name is itself in the font's code page, so charSet has to be read before it.
    font.face = DecodeCodePage(name, font.charSet);
    return font;
}

// Text, its string of `count` bytes at `at` padded to whole words, and the
// advances that may follow.
void Text(DeviceContext& dc, const RecordView& r, QPointF reference, qint64 count, qint64 at,
          quint32 options, std::optional<QRectF> rect, bool withAdvances) {
    if (count < 0 || !r.has(at, count)) return;
    QString text = dc.decodeAnsi(r.bytes(at, count));
    std::vector<double> dx;
    // An odd string has one byte of padding: 5 bytes from offset 14 end before 19, and the
    // advances start at 20.
    const qint64 dxAt = at + (count + 1) / 2 * 2;
    // Advances are stored per byte. In a double-byte code page two bytes can make one character;
    // the list then no longer fits the text and is left out.
    if (withAdvances && count > 0 && r.has(dxAt, 2 * count) && text.size() == count)
        for (qint64 i = 0; i < count; ++i) dx.push_back(r.i16(dxAt + 2 * i));
    // Trailing zero characters are not drawn. Each takes its advance with it, so that dx keeps one
    // entry per character.
    while (!text.isEmpty() && text.back() == QChar(0)) {
        text.chop(1);
        if (!dx.empty()) dx.pop_back();
    }
    dc.textOut(reference, text, dx, options, rect);
}

// A blit from a packed bitmap, or the variant without one, which paints the brush.
void Blit(DeviceContext& dc, const RecordView& r, quint16 function) {
    const quint32 rop = r.u32(6);
    // Without a bitmap these two blits have a fixed length: 0x0940 names 9 parameter words, and
    // with the 3 header words that makes 12 words or 24 bytes. Another length means that a bitmap
    // follows.
    const bool patternOnly = function != MetaStretchDib && r.size() == 2 * (3 + (function >> 8));
    if (function == MetaDibBitBlt) {
        // rop, ySrc, xSrc, [reserved,] height, width, yDest, xDest.
        const qint64 at = patternOnly ? 16 : 14;
        const QRectF dest(YX(r, at + 4), QSizeF(r.i16(at + 2), r.i16(at)));
        if (patternOnly) return dc.patBlt(dest, rop);
        // This blit does not scale, so the record gives only an origin for the source, and its
        // size is the destination's.
        const QRectF src(YX(r, 10), dest.size());
        dc.drawImage(dest, DecodePackedDib(r.bytes(22, r.size() - 22)).image, src, rop);
        return;
    }
    // rop, [usage,] srcHeight, srcWidth, ySrc, xSrc, [reserved,] destHeight,
    // destWidth, yDest, xDest.
    const bool stretchDib = function == MetaStretchDib;
    const qint64 srcAt = stretchDib ? 12 : 10;
    // Past the four source words, and past the reserved word when there is no bitmap: 10 + 10 = 20
    // for the pattern variant, 12 + 8 = 20 for MetaStretchDib, 10 + 8 = 18 otherwise.
    const qint64 destAt = srcAt + (patternOnly ? 10 : 8);
    const QRectF dest(YX(r, destAt + 4), QSizeF(r.i16(destAt + 2), r.i16(destAt)));
    if (patternOnly) return dc.patBlt(dest, rop);
    QRectF src(YX(r, srcAt + 4), QSizeF(r.i16(srcAt + 2), r.i16(srcAt)));
    const qint64 dibAt = destAt + 8;
    // Decoded before the source is placed, since the flip needs the height: in a bitmap of 100
    // rows a source at 10 that is 20 high moves to 100 - 10 - 20 = 70.
    const Dib dib = DecodePackedDib(r.bytes(dibAt, r.size() - dibAt));
    // A bottom-up bitmap counts source rows from its bottom edge.
    if (stretchDib && dib.bottomUp) src.moveTop(dib.image.height() - src.y() - src.height());
    dc.drawImage(dest, dib.image, src, rop);
}

// The view covers the whole record with its 6-byte header, so parameters start at offset 6. WMF
// stores them in the reverse order of the GDI call, last argument first.
void PlayRecord(DeviceContext& dc, quint16 function, const RecordView& r) {
    // Fields past the end read as 0, so without this check a truncated record would draw a shape
    // with corners at 0.
    const auto need = [&](qint64 bytes) { return r.has(0, bytes); };
    switch (function) {
        case MetaSetWindowOrg: dc.setWindowOrg(YX(r, 6)); break;
        case MetaSetWindowExt: dc.setWindowExt(QSizeF(r.i16(8), r.i16(6))); break;
        case MetaSetViewportOrg: dc.setViewportOrg(YX(r, 6)); break;
        case MetaSetViewportExt: dc.setViewportExt(QSizeF(r.i16(8), r.i16(6))); break;
        case MetaOffsetWindowOrg: dc.offsetWindowOrg(YX(r, 6)); break;
        case MetaOffsetViewportOrg: dc.offsetViewportOrg(YX(r, 6)); break;
        case MetaScaleWindowExt:
            // From 6 on lie the y denominator, y numerator, x denominator and x numerator, hence
            // the falling offsets.
            if (need(14)) dc.scaleWindowExt(r.i16(12), r.i16(10), r.i16(8), r.i16(6));
            break;
        case MetaScaleViewportExt:
            if (need(14)) dc.scaleViewportExt(r.i16(12), r.i16(10), r.i16(8), r.i16(6));
            break;
        case MetaSetMapMode: dc.setMapMode(r.i16(6)); break;
        case MetaSaveDc: dc.saveDc(); break;
        case MetaRestoreDc: dc.restoreDc(r.i16(6)); break;
        case MetaCreatePenIndirect:
            // The pen width is stored as a point of which x alone counts; the word at 10 is
            // skipped and the colour starts at 12.
            dc.addObject(PenSpec{r.u16(6), double(r.i16(8)), r.color(12), false, {}});
            break;
        case MetaCreateBrushIndirect:
            dc.addObject(BrushSpec{r.u16(6), r.color(8), r.u16(12), {}});
            break;
        // A style word and a colour usage word come first, so the packed bitmap starts at 10.
        case MetaDibCreatePatternBrush:
            // Writers store a packed bitmap whichever pattern style they name.
            dc.addObject(BrushSpec{kBsDibPatternPt, kPatternFallback, 0,
                                   DecodePackedDib(r.bytes(10, r.size() - 10)).image});
            break;
        case MetaCreatePatternBrush:
            // The bitmap of this older record is not decoded; the brush carries kPatternFallback
            // and no pattern.
            dc.addObject(BrushSpec{kBsDibPatternPt, kPatternFallback, 0, {}});
            break;
        case MetaCreateFontIndirect: dc.addObject(LogicalFont(r)); break;
        // Create records carry no index: an object is known by the slot it lands in. These kinds
        // are not drawn with, but they must still take a slot, or later select and delete records
        // would hit the wrong object.
        case MetaCreatePalette:
        case MetaCreateRegion:
        case MetaCreateBitmap:
        case MetaCreateBitmapIndirect: dc.addObject(std::monostate{}); break;
        case MetaSelectObject: dc.selectObject(r.u16(6)); break;
        case MetaDeleteObject: dc.deleteObject(r.u16(6)); break;
        case MetaSetTextColor: dc.setTextColor(r.color(6)); break;
        case MetaSetBkColor: dc.setBkColor(r.color(6)); break;
        case MetaSetBkMode: dc.setBkMode(r.u16(6)); break;
        case MetaSetPolyFillMode: dc.setPolyFillMode(r.u16(6)); break;
        case MetaSetTextAlign: dc.setTextAlign(r.u16(6)); break;
        case MetaMoveTo: dc.moveTo(YX(r, 6)); break;
        case MetaLineTo:
            if (need(10)) dc.lineTo(YX(r, 6));
            break;
        // The count is signed; Points answers a negative one with an empty list.
        case MetaPolyline: dc.polyline(Points(r, 8, r.i16(6))); break;
        case MetaPolygon: dc.polygon(Points(r, 8, r.i16(6))); break;
        case MetaPolyPolygon: dc.polyPolygon(Polygons(r)); break;
        case MetaRectangle:
            if (need(14)) dc.rectangle(Box(r, 6));
            break;
        case MetaEllipse:
            if (need(14)) dc.ellipse(Box(r, 6));
            break;
        case MetaRoundRect:
            // The corner size comes first, height at 6 and width at 8, which moves the box to 10.
            if (need(18)) dc.roundRect(Box(r, 10), QSizeF(r.i16(8), r.i16(6)));
            break;
        case MetaArc:
        case MetaPie:
        case MetaChord:
            if (need(22)) {
                const auto kind = function == MetaArc   ? DeviceContext::ArcKind::Arc
                                  : function == MetaPie ? DeviceContext::ArcKind::Pie
                                                        : DeviceContext::ArcKind::Chord;
                // In reverse call order the end point is at 6, the start point at 10 and the box
                // at 14.
                dc.arc(kind, Box(r, 14), YX(r, 10), YX(r, 6));
            }
            break;
        case MetaSetPixel:
            if (need(14)) dc.setPixel(YX(r, 10), r.color(6));
            break;
        // The string comes before its position: 5 characters fill bytes 8 to 12, byte 13 is
        // padding, and y and x follow at 14 and 16.
        case MetaTextOut: {
            const qint64 count = r.i16(6);
            const qint64 at = 8 + (count + 1) / 2 * 2;
            if (count >= 0 && r.has(at, 4))
                Text(dc, r, YX(r, at), count, 8, 0, std::nullopt, false);
            break;
        }
        case MetaExtTextOut: {
            if (!need(14)) break;
            const quint32 options = r.u16(12);
            std::optional<QRectF> rect;
            // The rectangle is present only when one of these options is set. It is stored as
            // left, top, right, bottom, so Box does not fit it, and its 8 bytes move the string
            // from 14 to 22.
            if (options & (kEtoOpaque | kEtoClipped)) {
                if (!need(22)) break;
                rect = QRectF(QPointF(r.i16(14), r.i16(16)), QPointF(r.i16(18), r.i16(20)));
            }
            Text(dc, r, YX(r, 6), r.i16(10), rect ? 22 : 14, options, rect, true);
            break;
        }
        case MetaIntersectClipRect:
            if (need(14)) dc.intersectClipRect(Box(r, 6));
            break;
        case MetaExcludeClipRect:
            if (need(14)) dc.excludeClipRect(Box(r, 6));
            break;
        case MetaSelectClipRegion: dc.resetClip(); break;
        case MetaStretchDib:
            if (need(28)) Blit(dc, r, function);
            break;
        case MetaDibStretchBlt:
        case MetaDibBitBlt:
            // The size of the variant without a bitmap is the least that either form needs: 24
            // bytes for MetaDibBitBlt, 28 for MetaDibStretchBlt.
            if (need(2 * (3 + (function >> 8)))) Blit(dc, r, function);
            break;
        case MetaPatBlt:
            if (need(18)) dc.patBlt(QRectF(YX(r, 14), QSizeF(r.i16(12), r.i16(10))), r.u32(6));
            break;
        default: break;  // escapes, palettes, raster modes and the rest draw nothing here
    }
}

}  // namespace

// Window and viewport start out equal, which is a scale of 1 with no offset. If the records then
// set a window of 2000 units over bounds 1000 wide, the drawing is halved to fit the same box.
void PlayWmf(DeviceContext& dc, QByteArrayView records, const QRect& bounds) {
    dc.setMapMode(kMmAnisotropic);
    dc.setWindowOrg(bounds.topLeft());
    dc.setWindowExt(bounds.size());
    dc.setViewportOrg(bounds.topLeft());
    dc.setViewportExt(bounds.size());
    qint64 offset = 0;
    while (records.size() - offset >= 6) {
        const RecordView head(records.sliced(offset, 6));
        // The size counts 16-bit words and includes the header. It is doubled in 64 bits, where
        // the largest stored value cannot wrap round to a small one.
        const qint64 size = 2 * qint64(head.u32(0));
        const quint16 function = head.u16(4);
        // A record that cannot be framed ends the picture; what is drawn stays.
        if (size < 6 || size > records.size() - offset || function == MetaEof) return;
        PlayRecord(dc, function, RecordView(records.sliced(offset, size)));
        offset += size;
    }
}

}  // namespace rovedaru::metafile

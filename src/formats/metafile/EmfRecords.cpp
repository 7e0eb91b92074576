// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/metafile/EmfRecords.h"

#include "formats/metafile/DeviceContextDetail.h"
#include "formats/metafile/GdiConstants.h"
#include "formats/metafile/RecordView.h"

namespace rovedaru::metafile {

namespace {

// EMF record types.
enum : quint32 {
    // These numbers are the types stored in the file, so they cannot be renumbered. A type without
    // a name here falls to the default case of PlayRecord and is skipped.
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
    // The types 85 to 89 run in the same order as 2 to 6, and PlayRecord relies on that to fold
    // the 16-bit forms onto the 32-bit ones.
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

// A text-out option: each advance comes with a vertical one.
constexpr quint32 kEtoPdy = 0x2000;

// Reads left, top, right and bottom. The corners are not sorted, so a right edge below the left
// one gives a negative width. Callers check that the record is long enough first.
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
    const qint64 size = small ? 4 : 8;
    // The full range is checked before memory is reserved, so a false count cannot ask for more
    // than the record holds. The 64-bit product cannot overflow with a 32-bit count.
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
    // The number of figures is at 24 and the total number of points at 28. The points of all
    // figures lie in one run after the counts, so both sizes must fit before anything is read.
    const qint64 figureCount = r.u32(24);
    const qint64 pointCount = r.u32(28);
    const qint64 pointsAt = 32 + figureCount * 4;
    if (!r.has(32, figureCount * 4) || !r.has(pointsAt, pointCount * (small ? 4 : 8)))
        return figures;
    qint64 used = 0;
    for (qint64 i = 0; i < figureCount; ++i) {
        const qint64 n = r.u32(32 + 4 * i);
        // Each count is compared with the points still left. One that asks for too many drops the
        // whole record, including the figures already gathered.
        if (n > pointCount - used) return {};
        // With 16-bit points and counts of 3 and 4, the second figure starts 3 * 4 = 12 bytes into
        // the run.
        figures.push_back(Points(r, pointsAt + used * (small ? 4 : 8), n, small));
        used += n;
    }
    return figures;
}

// The six floats are stored in the order m11, m12, m21, m22, dx, dy, which is also the order of
// the QTransform constructor.
[[nodiscard]] QTransform Xform(const RecordView& r, qint64 at) {
    return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                      r.f32(at + 20));
}

// Rectangles of region data (a 32-byte header, then the rectangles) of
// `length` bytes at `at`.
[[nodiscard]] std::vector<QRectF> RegionRects(const RecordView& r, qint64 at, qint64 length) {
    std::vector<QRectF> rects;
    if (length < 32 || !r.has(at, length)) return rects;
    const qint64 count = r.u32(at + 8);
    // The count must fit the stated length: 64 bytes leave room for (64 - 32) / 16 = 2 rectangles.
    // A larger count yields an empty list, which callers cannot tell from an empty region.
    if (count > (length - 32) / 16) return rects;
    for (qint64 i = 0; i < count; ++i) rects.push_back(RectAt(r, at + 32 + 16 * i));
    return rects;
}

// Four fields start at `at`: offset and size of the bitmap header with its colours, then offset
// and size of the pixels. The offsets count from the start of the record. A range outside it
// becomes an empty view, for which DecodeDib returns no image.
[[nodiscard]] Dib RecordDib(const RecordView& r, qint64 at) {
    return DecodeDib(r.bytes(r.u32(at), r.u32(at + 4)), r.bytes(r.u32(at + 8), r.u32(at + 12)));
}

[[nodiscard]] GdiObject ExtendedPen(const RecordView& r) {
    PenSpec pen{r.u32(28), double(r.u32(32)), r.color(40), true, {}};
    // A null brush means that the pen draws nothing, so only the low style bits are replaced and
    // the cap, join and type bits stay: 0x00010200 becomes 0x00010205.
    if (r.u32(36) == kBsNull) pen.style = (pen.style & ~kPsStyleMask) | kPsNull;
    const qint64 entries = r.u32(48);
    // Dash lengths are read for the user style alone. If their count overruns the record, the pen
    // keeps an empty dash list.
    if ((pen.style & kPsStyleMask) == kPsUserStyle && r.has(52, entries * 4))
        for (qint64 i = 0; i < entries; ++i) pen.dashes.push_back(r.u32(52 + 4 * i));
    return pen;
}

// The orientation at 24 is left out, since text is turned by the escapement at 20 alone.
[[nodiscard]] GdiObject LogicalFont(const RecordView& r) {
    FontSpec font{r.i32(12),     r.i32(16),     r.i32(20), r.i32(28), r.u8(32) != 0,
                  r.u8(33) != 0, r.u8(34) != 0, r.u8(35),  r.u8(39),  {}};
    // The name ends at the first zero, or after 32 units when it fills the whole field and has no
    // terminator.
    for (qint64 i = 0; i < 32; ++i) {
        const char16_t c = r.u16(40 + 2 * i);
        if (c == 0) break;
        font.face.append(QChar(c));
    }
    return font;
}

void PlayTextOut(DeviceContext& dc, const RecordView& r, bool wide) {
    // The fixed part ends at 76: reference point at 36, character count at 44, string offset at
    // 48, options at 52, rectangle at 56 and the offset of the advances at 72.
    if (!r.has(0, 76)) return;
    const qint64 count = r.u32(44);
    const quint32 options = r.u32(52);
    const qint64 charSize = wide ? 2 : 1;
    // A string that overruns the record gives an empty view. The size test below then leaves the
    // text empty, but the rectangle is still passed on.
    const QByteArrayView raw = r.bytes(r.u32(48), count * charSize);
    QString text;
    if (raw.size() == count * charSize) {
        if (wide)
            for (qint64 i = 0; i < count; ++i) text.append(QChar(RecordView(raw).u16(2 * i)));
        else
            text = dc.decodeAnsi(raw);
    }
    std::vector<double> dx;
    // With vertical advances the entries are pairs of x and y; a step of 8 reads each x and passes
    // over the y.
    const qint64 step = options & kEtoPdy ? 8 : 4;
    if (r.u32(72) != 0 && r.has(r.u32(72), count * step))
        for (qint64 i = 0; i < count; ++i) dx.push_back(r.i32(r.u32(72) + i * step));
    // Trailing zeros are dropped together with their advances, because drawText uses the advances
    // only while their number equals the text length.
    while (!text.isEmpty() && text.back() == QChar(0)) {
        text.chop(1);
        if (!dx.empty()) dx.pop_back();
    }
    std::optional<QRectF> rect;
    // Without one of these options the rectangle field carries no meaning, so textOut must not see
    // it.
    if (options & (kEtoOpaque | kEtoClipped)) rect = RectAt(r, 56);
    dc.textOut(PointAt(r, 36), text, dx, options, rect);
}

// Offsets count from the start of the record, whose type and size take the first 8 bytes, so
// parameters start at 8. Drawing records that store their bounds there have them up to 24. The
// length checks keep a cut-off record from being drawn with fields that are not in it.
void PlayRecord(DeviceContext& dc, quint32 type, const RecordView& r) {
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
            // Folds a 16-bit type onto its 32-bit twin: 87 - 85 + 2 = 4, a polyline.
            switch (small ? type - EmrPolyBezier16 + EmrPolyBezier : type) {
                case EmrPolyBezier: dc.polyBezier(points); break;
                case EmrPolygon: dc.polygon(points); break;
                case EmrPolyline: dc.polyline(points); break;
                case EmrPolyBezierTo: dc.polyBezierTo(points); break;
                default: dc.polylineTo(points); break;
            }
            break;
        }
        case EmrPolyPolyline: dc.polyPolyline(Figures(r, false)); break;
        case EmrPolyPolygon: dc.polyPolygon(Figures(r, false)); break;
        case EmrPolyPolyline16: dc.polyPolyline(Figures(r, true)); break;
        case EmrPolyPolygon16: dc.polyPolygon(Figures(r, true)); break;
        case EmrSetWindowExtEx: dc.setWindowExt(QSizeF(r.i32(8), r.i32(12))); break;
        case EmrSetWindowOrgEx: dc.setWindowOrg(PointAt(r, 8)); break;
        case EmrSetViewportExtEx: dc.setViewportExt(QSizeF(r.i32(8), r.i32(12))); break;
        case EmrSetViewportOrgEx: dc.setViewportOrg(PointAt(r, 8)); break;
        case EmrScaleViewportExtEx:
            if (r.has(0, 24)) dc.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case EmrScaleWindowExtEx:
            if (r.has(0, 24)) dc.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case EmrSetPixelV:
            if (r.has(0, 20)) dc.setPixel(PointAt(r, 8), r.color(16));
            break;
        case EmrSetMapMode: dc.setMapMode(r.i32(8)); break;
        case EmrSetBkMode: dc.setBkMode(r.i32(8)); break;
        case EmrSetPolyFillMode: dc.setPolyFillMode(r.i32(8)); break;
        case EmrSetTextAlign: dc.setTextAlign(r.u32(8)); break;
        case EmrSetTextColor: dc.setTextColor(r.color(8)); break;
        case EmrSetBkColor: dc.setBkColor(r.color(8)); break;
        case EmrSetArcDirection: dc.setArcDirection(r.i32(8)); break;
        case EmrMoveToEx: dc.moveTo(PointAt(r, 8)); break;
        case EmrLineTo:
            if (r.has(0, 16)) dc.lineTo(PointAt(r, 8));
            break;
        case EmrExcludeClipRect:
            if (r.has(0, 24)) dc.excludeClipRect(RectAt(r, 8));
            break;
        case EmrIntersectClipRect:
            if (r.has(0, 24)) dc.intersectClipRect(RectAt(r, 8));
            break;
        case EmrSaveDc: dc.saveDc(); break;
        case EmrRestoreDc: dc.restoreDc(r.i32(8)); break;
        case EmrSetWorldTransform:
            if (r.has(0, 32)) dc.setWorldTransform(Xform(r, 8));
            break;
        case EmrModifyWorldTransform:
            // The mode follows the 24 bytes of the matrix, hence its offset of 8 + 24 = 32.
            if (r.has(0, 36)) dc.modifyWorldTransform(Xform(r, 8), r.u32(32));
            break;
        case EmrSelectObject: dc.selectObject(r.u32(8)); break;
        case EmrDeleteObject: dc.deleteObject(r.u32(8)); break;
        case EmrCreatePen:
            // The width is stored as a point, of which only x at 16 counts; that is why the colour
            // comes at 24 and not at 20.
            if (r.has(0, 28))
                dc.setObject(r.u32(8),
                             PenSpec{r.u32(12), double(r.i32(16)), r.color(24), false, {}});
            break;
        case EmrExtCreatePen:
            if (r.has(0, 52)) dc.setObject(r.u32(8), ExtendedPen(r));
            break;
        case EmrCreateBrushIndirect:
            if (r.has(0, 24))
                dc.setObject(r.u32(8), BrushSpec{r.u32(12), r.color(16), r.u32(20), {}});
            break;
        case EmrCreateMonoBrush:
        case EmrCreateDibPatternBrushPt:
            if (r.has(0, 32))
                dc.setObject(r.u32(8), BrushSpec{kBsDibPatternPt, kPatternFallback, 0,
                                                 RecordDib(r, 16).image});
            break;
        case EmrExtCreateFontIndirectW:
            // 104 bytes reach to the end of the face name (40 + 32 * 2). Longer font records are
            // accepted and the rest of their data is not read.
            if (r.has(0, 104)) dc.setObject(r.u32(8), LogicalFont(r));
            break;
        // The handle is filled with an object that holds nothing, as the palette's colours are not
        // used.
        case EmrCreatePalette: dc.setObject(r.u32(8), std::monostate{}); break;
        case EmrAngleArc:
            if (r.has(0, 28)) dc.angleArc(PointAt(r, 8), r.u32(16), r.f32(20), r.f32(24));
            break;
        case EmrEllipse:
            if (r.has(0, 24)) dc.ellipse(RectAt(r, 8));
            break;
        case EmrRectangle:
            if (r.has(0, 24)) dc.rectangle(RectAt(r, 8));
            break;
        case EmrRoundRect:
            if (r.has(0, 32)) dc.roundRect(RectAt(r, 8), QSizeF(r.i32(24), r.i32(28)));
            break;
        case EmrArc:
        case EmrChord:
        case EmrPie:
        case EmrArcTo: {
            // The four kinds share one layout: the box at 8, then the two points that set the
            // start and the end at 24 and 32.
            if (!r.has(0, 40)) break;
            const auto kind = type == EmrArc     ? DeviceContext::ArcKind::Arc
                              : type == EmrChord ? DeviceContext::ArcKind::Chord
                              : type == EmrPie   ? DeviceContext::ArcKind::Pie
                                                 : DeviceContext::ArcKind::ArcTo;
            dc.arc(kind, RectAt(r, 8), PointAt(r, 24), PointAt(r, 32));
            break;
        }
        case EmrBeginPath: dc.beginPath(); break;
        case EmrEndPath: dc.endPath(); break;
        case EmrCloseFigure: dc.closeFigure(); break;
        case EmrFillPath: dc.fillPath(); break;
        case EmrStrokeAndFillPath: dc.strokeAndFillPath(); break;
        case EmrStrokePath: dc.strokePath(); break;
        case EmrAbortPath: dc.abortPath(); break;
        case EmrSelectClipPath: dc.selectClipPath(r.i32(8)); break;
        case EmrFillRgn:
            if (r.has(0, 32)) dc.fillRegion(RegionRects(r, 32, r.u32(24)), r.u32(28));
            break;
        case EmrPaintRgn:
            // This record names no brush, so std::nullopt is passed and the region data starts
            // four bytes earlier than in EmrFillRgn.
            if (r.has(0, 28)) dc.fillRegion(RegionRects(r, 28, r.u32(24)), std::nullopt);
            break;
        case EmrExtSelectClipRgn:
            // A region size of 0 gives an empty list, and the combination mode at 12 is passed on
            // with it.
            if (r.has(0, 16)) dc.selectClipRects(RegionRects(r, 16, r.u32(8)), r.i32(12));
            break;
        case EmrBitBlt:
        case EmrStretchBlt: {
            // The stretching form adds the source size at 100 and 104; the plain one ends before
            // it and copies at the destination's size.
            if (!r.has(0, type == EmrBitBlt ? 100 : 108)) break;
            const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const quint32 rop = r.u32(40);
            // A bitmap header size of 0 means that the record carries no source, so only the
            // pattern and the destination take part.
            if (r.u32(88) == 0) {
                dc.patBlt(dest, rop);
                break;
            }
            QRectF src(r.i32(44), r.i32(48), dest.width(), dest.height());
            if (type == EmrStretchBlt) src.setSize(QSizeF(r.i32(100), r.i32(104)));
            const QTransform xform = Xform(r, 52);
            // The source rectangle is in the logical units of the source device, and its own
            // transform leads to bitmap pixels. A matrix that cannot be inverted would collapse
            // the rectangle, so it is then used as read.
            if (Usable(xform) && xform.isInvertible()) src = xform.mapRect(src);
            dc.drawImage(dest, RecordDib(r, 84).image, src, rop);
            break;
        }
        case EmrStretchDiBits:
        case EmrSetDiBitsToDevice: {
            const bool stretch = type == EmrStretchDiBits;
            if (!r.has(0, stretch ? 80 : 76)) break;
            const QSizeF srcSize(r.i32(40), r.i32(44));
            const QRectF dest(QPointF(r.i32(24), r.i32(28)),
                              stretch ? QSizeF(r.i32(72), r.i32(76)) : srcSize);
            // The field at 68 depends on the type: a raster operation when stretching, the first
            // scan line otherwise. The unstretched form is always a plain source copy, which is
            // 0x00CC0020.
            const quint32 rop = stretch ? r.u32(68) : 0x00CC0020;
            if (!stretch && r.u32(68) != 0) break;  // a band of scan lines: not supported
            if (r.u32(52) == 0) {
                // Without a bitmap, an operation that needs a source has nothing to draw.
                if (!UsesSource(rop)) dc.patBlt(dest, rop);
                break;
            }
            const Dib dib = RecordDib(r, 48);
            // For a bottom-up image 100 rows high, a source top of 10 with a height of 20 becomes
            // 100 - 10 - 20 = 70, counted from the top as QImage does.
            QRectF src(QPointF(r.i32(32), r.i32(36)), srcSize);
            // A bottom-up bitmap counts source rows from its bottom edge.
            if (dib.bottomUp) src.moveTop(dib.image.height() - src.y() - src.height());
            dc.drawImage(dest, dib.image, src, rop);
            break;
        }
        case EmrExtTextOutA: PlayTextOut(dc, r, false); break;
        case EmrExtTextOutW: PlayTextOut(dc, r, true); break;
        default: break;  // comments (EMF+ too), palettes and the rest draw nothing here
    }
}

}  // namespace

// Walks the records by their stored sizes. The header is stepped over in the same way, so its
// length may vary.
void PlayEmf(DeviceContext& dc, QByteArrayView records) {
    qint64 offset = 0;
    while (records.size() - offset >= 8) {
        const RecordView head(records.sliced(offset, 8));
        const quint32 type = head.u32(0);
        // Held in 64 bits so that the comparisons below cannot wrap. The minimum of 8 also
        // guarantees that each pass moves the offset forward.
        const qint64 size = head.u32(4);
        // A record that cannot be framed ends the picture; what is drawn stays.
        if (size < 8 || size % 4 != 0 || size > records.size() - offset) return;
        if (type == EmrEof) return;
        // The view covers this record alone, so no offset stored in it can reach into its
        // neighbours.
        if (type != EmrHeader) PlayRecord(dc, type, RecordView(records.sliced(offset, size)));
        offset += size;
    }
}

}  // namespace rovedaru::metafile

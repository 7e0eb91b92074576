// SPDX-License-Identifier: GPL-3.0-or-later
// Painting through the device context: lines, curves, shapes, arcs, pixels and
// images.
#include "formats/metafile/DeviceContext.h"

#include "formats/metafile/DeviceContextDetail.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rovedaru::metafile {

namespace {

// Compares the whole 32-bit code, not just its index byte. Codes without a case of their own,
// plain copy among them, draw the source over the destination; nullopt tells drawImage to draw
// nothing.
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

}  // namespace

// Takes a path already in image coordinates; t serves only to derive the pen. The control points'
// bounds enclose the curve and are cheap to get, and bounds that are not finite or lie beyond
// kFarAway drop the shape.
void DeviceContext::paint(QPainterPath device, bool fill, bool stroke, const QTransform& t) {
    const QRectF bounds = device.controlPointRect();
    if (!Within(QRectF(-kFarAway, -kFarAway, 2 * kFarAway, 2 * kFarAway), bounds)) return;
    // The rasteriser's work grows with the edges times the rows they cross; a
    // crafted file can ask for seconds per record. Past a budget that no
    // ordinary picture comes near, shapes are left out.
    const double rows = std::clamp(bounds.height(), 1.0, double(limit_.height()) + 1);
    // The sum only grows, so once it is past the budget all later shapes are skipped too. For
    // example, 1000 elements across 500 rows add 5e5: 800 such shapes reach 4e8 exactly and are
    // drawn, the next is not. At 5e5 a shape is still antialiased; at 6000 rows it would not be.
    rasterWork_ += double(device.elementCount()) * rows;
    if (rasterWork_ > kRasterBudget) return;
    const QBrush brush = fill ? deviceBrush() : QBrush(Qt::NoBrush);
    const QPen pen = stroke ? devicePen(t) : QPen(Qt::NoPen);
    if (brush.style() == Qt::NoBrush && pen.style() == Qt::NoPen) return;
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
    // The fill goes first so that the outline lies on top of it, as drawPath does above.
    if (brush.style() != Qt::NoBrush) painter_.fillPath(device.intersected(box), brush);
    if (pen.style() != Qt::NoPen) {
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);  // dashes along a line that long would be countless
        // The stroke is turned into an area before it is cut. Cutting the line itself would make
        // closed pieces whose edges along the box would then be stroked as well.
        QPainterPath outline = QPainterPathStroker(solid).createStroke(device);
        // The outline of a stroke can overlap itself, and odd-even filling would leave holes
        // there.
        outline.setFillRule(Qt::WindingFill);
        painter_.fillPath(outline.intersected(box), pen.color());
    }
}

// Takes whole figures in logical coordinates. While a path is open, fill and stroke are ignored,
// because the call that ends the path decides them. The figure counts as finished, so a following
// lineTo starts afresh from the current position, which this method leaves alone.
void DeviceContext::shape(const QPainterPath& logical, bool fill, bool stroke) {
    const auto t = transform();
    if (!t) return;
    QPainterPath device = t->map(logical);
    if (pathOpen_) {
        path_.addPath(device);
        figureOpen_ = false;
        return;
    }
    paint(std::move(device), fill, stroke, *t);
}

// The open path is not touched: continuePath adds the move once something is drawn, so several
// moves in a row leave no stray subpaths.
void DeviceContext::moveTo(QPointF point) {
    state_.position = point;
    figureOpen_ = false;
}

void DeviceContext::lineTo(QPointF point) { continuePath({point}, false); }

// Draws on from the current position, as straight lines or as curves of three points each. Surplus
// curve points are dropped: of 7 points, 6 are used.
void DeviceContext::continuePath(const std::vector<QPointF>& points, bool bezier) {
    const std::size_t usable = bezier ? points.size() / 3 * 3 : points.size();
    if (usable == 0) return;
    const QPointF last = points[usable - 1];
    const auto t = transform();
    if (t && pathOpen_) {
        // Only the first piece of a figure needs a move; a move before each one would split the
        // figure into subpaths that could not be closed or joined.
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
    // The position moves on even when the transform is unusable and nothing was drawn, so later
    // records start from the right place.
    state_.position = last;
}

void DeviceContext::polylineTo(const std::vector<QPointF>& points) { continuePath(points, false); }

void DeviceContext::polyBezierTo(const std::vector<QPointF>& points) { continuePath(points, true); }

void DeviceContext::polyline(const std::vector<QPointF>& points) { polyPolyline({points}); }

// All lines go into one path and are painted at once. The current position is neither used nor
// changed, unlike in continuePath.
void DeviceContext::polyPolyline(const std::vector<std::vector<QPointF>>& lines) {
    QPainterPath path;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        path.moveTo(line[0]);
        for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i]);
    }
    if (!path.isEmpty()) shape(path, false, true);
}

void DeviceContext::polyBezier(const std::vector<QPointF>& points) {
    if (points.size() < 4) return;
    QPainterPath path(points[0]);
    // The first point is the start and each curve takes three more. With 8 points, the curves use
    // points 1 to 3 and 4 to 6, and point 7 is ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    shape(path, false, true);
}

void DeviceContext::polygon(const std::vector<QPointF>& points) { polyPolygon({points}); }

// The polygons share one path so that the fill rule works across them: under odd-even, a polygon
// inside another cuts a hole.
void DeviceContext::polyPolygon(const std::vector<std::vector<QPointF>>& polygons) {
    QPainterPath path;
    for (const auto& polygon : polygons) {
        if (polygon.size() < 2) continue;
        path.moveTo(polygon[0]);
        for (std::size_t i = 1; i < polygon.size(); ++i) path.lineTo(polygon[i]);
        path.closeSubpath();
    }
    if (!path.isEmpty()) shape(path, true, true);
}

void DeviceContext::rectangle(const QRectF& box) { shape(RectPath(box.normalized()), true, true); }

void DeviceContext::roundRect(const QRectF& box, QSizeF corner) {
    const QRectF r = box.normalized();
    QPainterPath path;
    // corner is the full size of the corner ellipse, hence the halves. A corner of 20 by 10 gives
    // radii 10 and 5; in a box 12 wide the horizontal radius is held to 6.
    path.addRoundedRect(r, std::min(std::abs(corner.width()) / 2, r.width() / 2),
                        std::min(std::abs(corner.height()) / 2, r.height() / 2));
    shape(path, true, true);
}

void DeviceContext::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    shape(path, true, true);
}

// Builds the arc in logical coordinates; t only tells whether the mapping mirrors. A box without
// area, or angles that are not finite, give an empty path and leave endPoint unwritten.
QPainterPath DeviceContext::arcPath(ArcKind kind, const QRectF& area, QPointF start, QPointF end,
                                    const QTransform& t, QPointF* endPoint) const {
    QPainterPath path;
    const QRectF box = area.normalized();
    if (!(box.width() > 0 && box.height() > 0)) return path;
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // The ray from the centre through a point meets the ellipse at this angle.
    const auto angle = [&](QPointF p) {
        // Dividing by the radii turns the ellipse into a circle, and y is negated because Qt's
        // angles run counter-clockwise with y pointing down. In a box 200 by 100 centred on the
        // origin, the point (100, -50) gives atan2(1, 1), which is 45 degrees.
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    if (!std::isfinite(sweep)) return path;
    // Counter-clockwise as seen on the picture unless the direction says
    // otherwise; a mapping that mirrors turns the logical sense around.
    if ((t.determinant() > 0) != state_.clockwise) {
        // From 90 to 0 degrees the raw sweep is -90: it becomes 270 in this branch and stays -90
        // in the other. Equal angles give a full turn in both.
        if (sweep <= 0) sweep += 360;
    } else if (sweep >= 0) {
        sweep -= 360;
    }
    // arcTo joins the current point to the start of the arc by a line. Pie and ArcTo want that
    // line, from the centre and the current position; the other kinds move to the arc's start
    // first to avoid it.
    switch (kind) {
        case ArcKind::Pie: path.moveTo(c); break;
        case ArcKind::ArcTo: path.moveTo(state_.position); break;
        default: path.arcMoveTo(box, a0); break;
    }
    path.arcTo(box, a0, sweep);
    // Must be read before closeSubpath, which moves the current point.
    if (endPoint) *endPoint = path.currentPosition();
    if (kind == ArcKind::Pie || kind == ArcKind::Chord) path.closeSubpath();
    return path;
}

void DeviceContext::arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end) {
    const auto t = transform();
    if (!t) return;
    // Preset so that an ArcTo whose arc cannot be built leaves the current position where it was.
    QPointF last = state_.position;
    const QPainterPath path = arcPath(kind, box, start, end, *t, &last);
    // These kinds neither use nor move the current position, and only the plain arc goes unfilled.
    if (kind != ArcKind::ArcTo) {
        if (!path.isEmpty()) shape(path, kind != ArcKind::Arc, true);
        return;
    }
    if (path.isEmpty()) {
        lineTo(last);
        return;
    }
    if (pathOpen_) {
        if (!figureOpen_) path_.moveTo(t->map(state_.position));
        // connectPath continues the open figure, where addPath would begin a new subpath and
        // closeFigure would then close the arc alone.
        path_.connectPath(t->map(path));
        figureOpen_ = true;
    } else {
        paint(t->map(path), false, true, *t);
    }
    state_.position = last;
}

void DeviceContext::angleArc(QPointF center, double radius, double startDegrees,
                             double sweepDegrees) {
    const auto t = transform();
    if (!t || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) return;
    // Qt's positive angles run counter-clockwise on an unmirrored picture, so a mirroring mapping
    // needs both angles negated.
    const double sign = t->determinant() > 0 ? 1 : -1;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Starting at the current position makes arcTo add the line to the start of the arc. The path
    // stays logical, so its end can become the new position below.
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

// Fills exactly one image pixel whatever the scale: a point mapped to (3.7, 5.2) paints pixel (3,
// 5). It paints nothing while a path is being recorded.
void DeviceContext::setPixel(QPointF point, QColor color) {
    const auto t = transform();
    if (!t || pathOpen_) return;
    const QPointF p = t->map(point);
    if (!QRectF(image_.rect()).contains(p)) return;
    painter_.fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), color);
}

void DeviceContext::patBlt(const QRectF& box, quint32 rop) {
    const auto t = transform();
    if (!t || pathOpen_) return;
    const QPainterPath device = t->map(RectPath(box.normalized()));
    const QRectF bounds = device.controlPointRect();
    if (!Within(limit_, bounds)) return;
    QBrush brush = deviceBrush();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // The third byte of the code selects the operation. Black, white and inversion replace the
    // selected brush, so they work even when that is a null brush, which would otherwise end the
    // call below. Other codes paint plainly with the brush.
    switch (rop >> 16 & 0xFF) {
        case 0x00: brush = QBrush(Qt::black); break;
        case 0xFF: brush = QBrush(Qt::white); break;
        case 0x5A: mode = QPainter::RasterOp_SourceXorDestination; break;
        case 0x55:
            brush = QBrush(Qt::black);
            mode = QPainter::RasterOp_NotDestination;
            break;
        case 0xAA: return;
        default: break;
    }
    if (brush.style() == Qt::NoBrush) return;
    painter_.setCompositionMode(mode);
    painter_.fillPath(device, brush);
    // paint relies on this mode and does not set it itself.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DeviceContext::drawImage(const QRectF& destArea, const QImage& picture, QRectF src,
                              quint32 rop) {
    if (pathOpen_ || picture.isNull()) return;
    // Index 0xF0 does not depend on the source: 0xF0 >> 2 ^ 0xF0 is 0xCC, and 0xCC & 0x33 is 0.
    // For 0xCC the result is 0x33, so the image is drawn.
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
        // The source rectangle must follow its pixels to the other side: in an image 100 wide, 10
        // to 30 becomes 70 to 90.
        if (h) src.moveLeft(image.width() - src.right());
        if (v) src.moveTop(image.height() - src.bottom());
        dest = dest.normalized();
    }
    // Only the part of the source inside the picture is drawn, in proportion.
    const QRectF inside = src & QRectF(image.rect());
    if (inside.isEmpty() || dest.isEmpty()) return;
    // The scale comes from the uncut source. With src from -10 to 10 and dest from 0 to 40, fx is
    // 2; the part inside starts at 0, so dest becomes 20 to 40. The emptiness test above rules out
    // a division by zero.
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
        // The visible area is taken back to logical coordinates to cut dest, and dividing by fx
        // and fy cuts the source by the same share, so the scale stays unchanged.
        const QRectF visible = t->inverted().mapRect(bounds & limit_);
        const QRectF part = visible & dest;
        if (part.isEmpty()) return;
        src = QRectF(src.x() + (part.x() - dest.x()) / fx, src.y() + (part.y() - dest.y()) / fy,
                     part.width() / fx, part.height() / fy);
        dest = part;
    }
    // Other drawing here hands the painter mapped coordinates. Only the image needs the transform
    // on the painter, so that it can be turned or sheared, and restore removes it along with the
    // composition mode.
    painter_.save();
    painter_.setTransform(*t);
    painter_.setCompositionMode(*mode);
    painter_.drawImage(dest, image, src);
    painter_.restore();
}

}  // namespace rovedaru::metafile

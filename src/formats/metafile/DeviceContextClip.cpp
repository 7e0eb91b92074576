// SPDX-License-Identifier: GPL-3.0-or-later
// Paths and clipping in the device context: the path being recorded, the clip
// it or a rectangle makes, and filled regions.
#include "formats/metafile/DeviceContext.h"

#include "formats/metafile/DeviceContextDetail.h"
#include "formats/metafile/GdiConstants.h"

namespace rovedaru::metafile {

// ---------------------------------------------------------------- paths

void DeviceContext::beginPath() {
    // A recording left over from before is dropped. With no figure open, the first line or curve
    // starts a subpath at the current position.
    path_ = QPainterPath();
    pathOpen_ = true;
    figureOpen_ = false;
}

void DeviceContext::abortPath() {
    path_ = QPainterPath();
    pathOpen_ = false;
}

void DeviceContext::closeFigure() {
    if (!pathOpen_) return;
    path_.closeSubpath();
    figureOpen_ = false;
}

// path_ already holds image coordinates, so the transform goes along for the pen alone. The path
// is used up even when the transform is unusable and nothing is painted.
void DeviceContext::finishPath(bool fill, bool stroke) {
    pathOpen_ = false;
    const auto t = transform();
    if (t && !path_.isEmpty()) paint(path_, fill, stroke, *t);
    path_ = QPainterPath();
}

void DeviceContext::fillPath() { finishPath(true, false); }
void DeviceContext::strokePath() { finishPath(false, true); }
void DeviceContext::strokeAndFillPath() { finishPath(true, true); }

// Uses up the path like finishPath; an empty one leaves the clip as it was. The fill rule has to
// be set before the intersection, which depends on what counts as inside.
void DeviceContext::selectClipPath(int mode) {
    pathOpen_ = false;
    if (path_.isEmpty()) return;
    QPainterPath shape = path_;
    path_ = QPainterPath();
    shape.setFillRule(state_.fillRule);
    combineClip(shape.intersected(RectPath(limit_)), mode);
}

// ---------------------------------------------------------------- clipping

void DeviceContext::applyClip() {
    if (state_.clip)
        painter_.setClipPath(*state_.clip);
    else
        painter_.setClipping(false);
}

// Without a clip the whole image is the starting area, so kRgnDiff on an unclipped image leaves
// the image minus the shape. An unknown mode changes nothing.
void DeviceContext::combineClip(const QPainterPath& shape, int mode) {
    const QPainterPath current = state_.clip ? *state_.clip : RectPath(QRectF(image_.rect()));
    switch (mode) {
        case kRgnAnd: state_.clip = current.intersected(shape); break;
        case kRgnOr: state_.clip = current.united(shape); break;
        case kRgnXor:
            state_.clip = current.united(shape).subtracted(current.intersected(shape));
            break;
        case kRgnDiff: state_.clip = current.subtracted(shape); break;
        case kRgnCopy: state_.clip = shape; break;
        default: return;
    }
    applyClip();
}

void DeviceContext::intersectClipRect(const QRectF& box) {
    if (const auto t = transform())
        combineClip(t->map(RectPath(box.normalized())).intersected(RectPath(limit_)), kRgnAnd);
}

void DeviceContext::excludeClipRect(const QRectF& box) {
    if (const auto t = transform())
        combineClip(t->map(RectPath(box.normalized())).intersected(RectPath(limit_)), kRgnDiff);
}

namespace {

// Region records with more rectangles are cut to their bounding box.
constexpr std::size_t kMaxRegionRects = 4096;

// Under winding fill the overlap of two rectangles stays inside this path, where odd-even would
// make it a hole. Exactly 4096 rectangles are still added one by one.
[[nodiscard]] QPainterPath DeviceRegion(const std::vector<QRectF>& rects, const QTransform& t,
                                        const QRectF& limit) {
    QPainterPath region;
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

void DeviceContext::selectClipRects(const std::vector<QRectF>& rects, int mode) {
    if (rects.empty()) {
        if (mode == kRgnCopy) resetClip();
        return;
    }
    combineClip(DeviceRegion(rects, deviceToImage_, limit_), mode);
}

// paint takes no brush argument, so the requested one stands in state_.brush during the call and
// the selected one is put back after it.
void DeviceContext::fillRegion(const std::vector<QRectF>& rects, std::optional<quint32> brush) {
    if (rects.empty() || pathOpen_) return;
    const BrushSpec current = state_.brush;
    if (brush) {
        // The order of the tests matters: the range check guards the subscript, and the type check
        // guards std::get, which would throw. Leaving here is before the swap, so there is nothing
        // to restore.
        if (*brush & 0x80000000u || *brush >= objects_.size() || !objects_[*brush] ||
            !std::holds_alternative<BrushSpec>(*objects_[*brush]))
            return;
        state_.brush = std::get<BrushSpec>(*objects_[*brush]);
    }
    paint(DeviceRegion(rects, deviceToImage_, limit_), true, false, deviceToImage_);
    state_.brush = current;
}

// No clip at all differs from an empty clip path, which would hide all further drawing.
void DeviceContext::resetClip() {
    state_.clip.reset();
    applyClip();
}

}  // namespace rovedaru::metafile

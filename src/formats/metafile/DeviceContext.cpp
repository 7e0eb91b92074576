// SPDX-License-Identifier: GPL-3.0-or-later
// The device context's state: construction, mapping, saved states, the object
// table, pens and brushes.
#include "formats/metafile/DeviceContext.h"

#include "formats/metafile/DeviceContextDetail.h"
#include "formats/metafile/GdiConstants.h"
#include "formats/metafile/RecordView.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rovedaru::metafile {

namespace {

constexpr std::size_t kMaxObjects = 65536;
// Deeper saves than any real file makes; a hostile one cannot exhaust memory.
constexpr std::size_t kMaxSavedStates = 4096;

// Joins several lambdas into one visitor for std::visit; the using declaration puts all their call
// operators into one overload set.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// The painter is opened on the caller's image here, so that image must outlive the painter.
DeviceContext::DeviceContext(QImage& image, const QTransform& deviceToImage, QSizeF pixelsPerMm)
    : image_(image), painter_(&image), deviceToImage_(deviceToImage), pixelsPerMm_(pixelsPerMm) {
    // For an 800 x 600 image the margin is 4896, and the limit runs from (-4896, -4896) to (5696,
    // 5496).
    const double margin = std::max(image.width(), image.height()) + 4096.0;
    limit_ = QRectF(image.rect()).adjusted(-margin, -margin, margin, margin);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
}

// Maps logical to device units: the window origin lands on the viewport origin and everything else
// is scaled around it. With a window origin of 100, a viewport origin of 10 and a scale of 2, x =
// 150 becomes 110.
QTransform DeviceContext::pageTransform() const {
    const State& s = state_;
    double sx = 1;
    double sy = 1;
    // Takes the size of one logical unit in millimetres. The y scale is negative because logical y
    // points up in these modes while device y points down.
    const auto metric = [&](double mm) {
        sx = pixelsPerMm_.width() * mm;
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
            // The division relies on window extents that are not zero, which is why setWindowExt
            // ignores such values.
            sx = s.viewportExt.width() / s.windowExt.width();
            sy = s.viewportExt.height() / s.windowExt.height();
            if (s.mapMode == kMmIsotropic) {
                // Equal units on both axes: the larger scale shrinks to the smaller.
                const double m = std::min(std::abs(sx), std::abs(sy));
                // Only the size is made equal; each axis keeps its direction, so scales of 2 and
                // -3 become 2 and -2.
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: break;
    }
    return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                      s.viewportOrg.y() - s.windowOrg.y() * sy);
}

// Empty when the combined mapping does not pass Usable, so callers must test the result before
// drawing with it.
std::optional<QTransform> DeviceContext::transform() const {
    // Qt applies the left factor first: world, then page, then device to image. Changing the order
    // changes the result.
    const QTransform t = state_.world * pageTransform() * deviceToImage_;
    if (!Usable(t)) return std::nullopt;
    return t;
}

void DeviceContext::setMapMode(int mode) {
    if (mode < kMmText || mode > kMmAnisotropic || mode == state_.mapMode) return;
    const bool scalable = mode == kMmIsotropic || mode == kMmAnisotropic;
    const bool wasScalable = state_.mapMode == kMmIsotropic || state_.mapMode == kMmAnisotropic;
    // Has to happen before mapMode is assigned, since pageTransform reads the mode being left.
    // Switching between the two scalable modes keeps the extents.
    if (scalable && !wasScalable) {
        // The extents start as the units of the mode left behind.
        const QTransform page = pageTransform();
        // A window of 1 x 1 makes the viewport extents the scales themselves. Leaving kMmLoMetric
        // at 4 pixels per millimetre gives 0.4 and -0.4.
        state_.windowExt = QSizeF(1, 1);
        state_.viewportExt = QSizeF(page.m11(), page.m22());
    }
    state_.mapMode = mode;
}

void DeviceContext::setWindowExt(QSizeF extent) {
    if (extent.width() != 0 && extent.height() != 0) state_.windowExt = extent;
}

// A zero side would flatten the page onto a line, so the old extents stay.
void DeviceContext::setViewportExt(QSizeF extent) {
    if (extent.width() != 0 && extent.height() != 0) state_.viewportExt = extent;
}

// Multiplies before dividing, so 100 scaled by 3 / 2 becomes 150. A zero denominator is ignored
// here, a zero product by setWindowExt.
void DeviceContext::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    setWindowExt(QSizeF(state_.windowExt.width() * xNum / xDenom,
                        state_.windowExt.height() * yNum / yDenom));
}

void DeviceContext::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0) return;
    setViewportExt(QSizeF(state_.viewportExt.width() * xNum / xDenom,
                          state_.viewportExt.height() * yNum / yDenom));
}

void DeviceContext::setWorldTransform(const QTransform& world) {
    if (Usable(world)) state_.world = world;
}

// Modes 2 to 4 go through setWorldTransform, so a result that is not usable leaves the current
// transform as it was. Mode 1 ignores its argument and resets to identity.
void DeviceContext::modifyWorldTransform(const QTransform& world, quint32 mode) {
    switch (mode) {
        case 1: state_.world = QTransform(); return;
        case 2: setWorldTransform(world * state_.world); return;  // the new one acts first
        case 3: setWorldTransform(state_.world * world); return;
        case 4: setWorldTransform(world); return;
        default: return;
    }
}

void DeviceContext::saveDc() {
    if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// Negative values count back from the newest save, positive ones are levels counted from 1. With
// three saves, -1 and 3 both restore the newest and 1 the oldest. The restored save and those made
// after it are dropped; zero or a level out of range changes nothing.
void DeviceContext::restoreDc(int which) {
    // In 64 bits neither the sum nor the subtraction below can overflow, even for the smallest
    // int.
    const auto depth = qint64(saved_.size());
    const qint64 level = which < 0 ? depth + which : qint64(which) - 1;
    if (which == 0 || level < 0 || level >= depth) return;
    state_ = saved_[std::size_t(level)];
    saved_.resize(std::size_t(level));
    // The painter has a clip of its own, which replacing state_ does not touch.
    applyClip();
}

// Freed slots are used up before the table grows. When the table is full the object is dropped.
void DeviceContext::addObject(GdiObject object) {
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

// Here the caller picks the index. Growing the table may leave empty entries below it, which
// selectObject and deleteObject skip.
void DeviceContext::setObject(quint32 index, GdiObject object) {
    if (index >= kMaxObjects) return;
    if (index >= objects_.size()) objects_.resize(std::size_t(index) + 1);
    objects_[index] = std::move(object);
    // The slot is in use now; left in the free list, it would be overwritten by a later addObject.
    freeSlots_.erase(index);
}

// An entry that is already empty is skipped. Deleting a selected object does not disturb drawing,
// because selectObject copies it into the state.
void DeviceContext::deleteObject(quint32 index) {
    if (index >= objects_.size() || !objects_[index]) return;
    objects_[index].reset();
    freeSlots_.insert(index);
}

void DeviceContext::selectObject(quint32 index) {
    // The high bit marks a stock object, whose number is in the remaining bits: 0x80000005 selects
    // stock object 5, the null brush. The table is not consulted.
    if (index & 0x80000000u) {
        const quint32 stock = index & 0x7FFFFFFFu;
        const auto brush = [&](QColor c, quint32 style = kBsSolid) {
            state_.brush = BrushSpec{style, c, 0, {}};
        };
        const auto pen = [&](QColor c, quint32 style = 0) {
            // Width 0 is raised to one pixel by devicePen, whatever the scale.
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
    // An entry holding std::monostate occupies its index, but selecting it leaves pen, brush and
    // font alone.
    std::visit(Overloaded{[](std::monostate) {}, [&](const PenSpec& p) { state_.pen = p; },
                          [&](const BrushSpec& b) { state_.brush = b; },
                          [&](const FontSpec& f) { state_.font = f; }},
               *objects_[index]);
}

void DeviceContext::setPolyFillMode(int mode) {
    state_.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}

// The selected font's character set decides the code page, so the font must be selected before its
// text is decoded.
QString DeviceContext::decodeAnsi(QByteArrayView bytes) const {
    return DecodeCodePage(bytes, state_.font.charSet);
}

// ---------------------------------------------------------------- pens and brushes

QPen DeviceContext::devicePen(const QTransform& t) const {
    const PenSpec& p = state_.pen;
    const quint32 style = p.style & kPsStyleMask;
    if (style == kPsNull) return Qt::NoPen;
    // Only an extended pen without the geometric bit keeps a width of one pixel; plain pens scale
    // with the drawing.
    const bool cosmetic = p.extended && !(p.style & kPsGeometric);
    // One factor for both axes, the square root of the area scale: scales of 2 and 8 give 4, so a
    // pen of width 3 becomes 12.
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
    // Qt measures dashes in pen widths. For a pen 4 pixels wide, {3, 1} is a dash of 12 pixels and
    // a gap of 4.
    QList<qreal> dashes;
    switch (style) {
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
                // From logical units to pen widths: a dash of 10 at scale 2 with a pen 4 pixels
                // wide is 5.
                const double units = d * scale / width;
                // Written as a negated comparison so that NaN is caught along with negative
                // lengths. The pen then stays solid.
                if (!(units >= 0) || units > 1e6) return pen;
                dashes.append(units);
                total += units;
            }
            if (total <= 0) return pen;
            // Qt wants dash and gap in pairs, so an odd pattern is repeated once: {3, 1, 2}
            // becomes {3, 1, 2, 3, 1, 2}.
            if (dashes.size() % 2) dashes += QList<qreal>(dashes);
            break;
        }
        default: return pen;
    }
    if (thin) pen.setCapStyle(Qt::FlatCap);  // keeps the pattern's gaps open
    pen.setDashPattern(dashes);
    return pen;
}

QBrush DeviceContext::deviceBrush() const {
    const BrushSpec& b = state_.brush;
    switch (b.style) {
        case kBsNull: return Qt::NoBrush;
        case kBsSolid: return b.color;
        case kBsHatched: {
            // Indexed by the brush's hatch number, so the order of the entries matters. A number
            // past the end fills solid.
            static constexpr std::array<Qt::BrushStyle, 6> kHatches = {
                Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(b.color,
                          b.hatch < kHatches.size() ? kHatches[b.hatch] : Qt::SolidPattern);
        }
        default:
            // Any other style paints with its pattern image, or with the plain colour when it has
            // none.
            if (!b.pattern.isNull()) return QBrush(b.pattern);
            return b.color;
    }
}

}  // namespace rovedaru::metafile

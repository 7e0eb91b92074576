// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Canvas.h"

#include "platform/Compositor.h"
#include "platform/PlatformError.h"
#include "platform/TextMask.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace rovedaru {

namespace {

// The nearer of black and white, by distance in RGB space.
QColor NearestOfTwo(TColor color) {
    return NearerWhite(ColorToRGB(color)) ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

// Draws on a two-colour image through a colour copy, which is then turned
// back. One bit has no partial coverage: `draw` puts down pure black and white
// only, without antialiasing, so the way back is exact.
template <typename Draw>
void DrawInTwoColours(QImage& image, Draw&& draw) {
    QImage work = Allocated(image.convertToFormat(QImage::Format_RGB32), image.size());
    draw(work);
    image = Allocated(work.convertToFormat(QImage::Format_Mono, image.colorTable(),
                                           Qt::ThresholdDither | Qt::MonoOnly),
                      work.size());
}

// For each layer, where the copy drawn next that hides most of what it
// leaves showing lies. What shows of a layer of the text under the next is
// its edge at the back, which nothing drawn later covers; but the last
// shows whole, and the copy nearest it hides most of it. What shows of an
// outline under the next is its edge at the back too, and the copy of the
// text whose inside reaches past that edge is the one as far back again as
// the outline reaches, and a pixel more. A single outline is hidden most by
// the copy at its own place.
std::vector<std::optional<QPoint>> CoversOf(const std::vector<Canvas::TextLayer>& layers,
                                            const std::vector<Canvas::TextLayer>& next,
                                            int outline) {
    const auto nearest = [&](QPointF target, double within) {
        std::optional<QPoint> found;
        for (const Canvas::TextLayer& n : next) {
            const QPointF d = QPointF(n.at) - target;
            const double off = std::max(std::abs(d.x()), std::abs(d.y()));
            if (off < within) {
                within = off;
                found = n.at;
            }
        }
        return found;
    };
    std::vector<std::optional<QPoint>> covers(layers.size());
    if (outline == 0) {
        covers.back() = nearest(QPointF(layers.back().at), INFINITY);
        return covers;
    }
    const QPoint run = layers.back().at - layers.front().at;
    const int reach = std::max(std::abs(run.x()), std::abs(run.y()));
    const double back = reach == 0 ? 0.0 : double(outline + 1) / reach;
    // Only a copy within a pixel of the place will do.
    for (size_t i = 0; i < layers.size(); ++i)
        covers[i] = nearest(QPointF(layers[i].at) - QPointF(run) * back, 1.5);
    return covers;
}

}  // namespace

Canvas::Canvas(CanvasTarget* owner) : owner_(owner) {}

void Canvas::reset() {
    brushStyle_ = BrushStyle::Solid;
    brushColor_ = clWhite;
    fontColor_ = clWindowText;
    layout_ = {};
    font_.reset();
}

void Canvas::setFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }

QSize Canvas::TextExtent(const QString& text) const {
    if (text.isEmpty()) return QSize(0, font()->metrics().tmHeight);
    return font()->TextExtent(text, layout_);
}

void Canvas::fillCell(int x, int y, const QString& text, double scale) {
    const QSize extent = TextExtent(text);
    paint([&](QPainter& p, const auto& colorOf) {
        p.translate(x, y);
        // Qt turns clockwise on screen; the escapement turns counter-clockwise.
        p.rotate(-font()->escapementDegrees());
        if (scale != 1.0) p.scale(scale, scale);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(extent)), colorOf(brushColor_));
    });
}

void Canvas::TextOut(int x, int y, const QString& text, bool ownColours) {
    if (text.isEmpty() || owner_->isEmpty()) return;
    if (brushStyle_ == BrushStyle::Solid) fillCell(x, y, text);
    drawLayers(text, {{QPoint(x, y), fontColor_, 255, ownColours}});
}

void Canvas::TextOutLayers(const QString& text, const std::vector<TextLayer>& layers, int outline,
                           const std::vector<TextLayer>& drawnNext) {
    if (text.isEmpty() || owner_->isEmpty() || layers.empty()) return;
    if (brushStyle_ == BrushStyle::Solid) {
        for (const TextLayer& l : layers) {
            fillCell(l.at.x(), l.at.y(), text, l.scale);
            drawLayers(text, {l}, outline);
        }
        return;
    }
    drawLayers(text, layers, outline, drawnNext);
}

void Canvas::drawLayers(const QString& text, const std::vector<TextLayer>& layers, int outline,
                        const std::vector<TextLayer>& drawnNext) {
    const bool mono = owner_->twoColour();
    QImage& image = owner_->image();
    // A copy that keeps the colours of glyphs in colour has them left out of
    // its mask and laid over it as they are; the layers behind it take their
    // silhouettes.
    // Asked first of the laid-out text, which is kept: a face without
    // pictures, nearly every one, then looks up its mask once, not twice.
    if (!mono && !grouping_ && outline == 0 && layers.back().ownColours &&
        !font()->TextPictures(text, layout_).empty()) {
        const TextLayer& front = layers.back();
        const auto own =
            TextMask::Get(*font(), text, true, layout_, 0, QRect(-front.at, image.size()), true);
        if (!own->colours().isNull()) {
            if (layers.size() > 1) drawLayers(text, {layers.begin(), layers.end() - 1}, outline);
            layMask(*own, {{front.at, front.color, front.opacity, false, front.scale, front.ramp}});
            const QRect at(front.at + own->coloursAt(), own->colours().size());
            const qint64 before = image.cacheKey();
            QPainter(&image).drawImage(at.topLeft(), own->colours());
            owner_->noteDrawn(before, at & image.rect());
            return;
        }
    }
    const auto sameScale = [&](const TextLayer& l) { return l.scale == layers.front().scale; };
    if (std::all_of(layers.begin(), layers.end(), sameScale)) {
        drawLayersOfScale(text, layers, outline, drawnNext);
        return;
    }
    // Each run of one scale takes its mask. Nothing of a later run covers a
    // copy of the text unless it is the text itself: an outline's runs are
    // covered by what is drawn next, and the last copy of a run of the text
    // by the first of the run in front of it.
    for (auto from = layers.begin(); from != layers.end();) {
        const auto to = std::find_if(from, layers.end(),
                                     [&](const TextLayer& l) { return l.scale != from->scale; });
        const std::vector<TextLayer> run(from, to);
        if (outline > 0 || to == layers.end())
            drawLayersOfScale(text, run, outline, drawnNext);
        else
            drawLayersOfScale(text, run, outline, {*to});
        from = to;
    }
}

void Canvas::drawLayersOfScale(const QString& text, const std::vector<TextLayer>& layers,
                               int outline, const std::vector<TextLayer>& drawnNext) {
    const bool mono = owner_->twoColour();
    QImage& image = owner_->image();
    const double scale = layers.front().scale;
    // Of the mask only what falls on the picture is needed, wherever a layer
    // puts it.
    QRect needed;
    for (const TextLayer& l : layers) needed |= QRect(-l.at, image.size());
    const auto mask = TextMask::Get(*font(), text, !mono, layout_, outline, needed, false, scale);
    // One bit drops the fainter layers, and glyphs in their own colours do
    // not replace what is under them: neither covers for sure. The covers
    // share one mask, so they are of one scale: this one where some are (the
    // copies of an outline's own layers), else that of the first.
    std::vector<TextLayer> covers;
    if (!mono && !drawnNext.empty()) {
        const bool pictures = !font()->TextPictures(text, layout_).empty();
        for (const TextLayer& l : drawnNext)
            if (!(pictures && l.ownColours)) covers.push_back(l);
    }
    if (covers.empty()) {
        layMask(*mask, layers);
        return;
    }
    const double coverScale =
        std::any_of(covers.begin(), covers.end(), [&](const auto& l) { return l.scale == scale; })
            ? scale
            : covers.front().scale;
    std::erase_if(covers, [&](const TextLayer& l) { return l.scale != coverScale; });
    // The mask the next layers take, which their own draw then finds kept.
    QRect coverNeeded;
    for (const TextLayer& l : covers) coverNeeded |= QRect(-l.at, image.size());
    const auto cover =
        TextMask::Get(*font(), text, true, layout_, 0, coverNeeded, false, coverScale);
    if (outline == 0) {
        layMask(*mask, layers, cover.get(), CoversOf(layers, covers, 0));
        return;
    }
    // An outline is hidden wherever any copy of the text drawn over it is
    // solid: under a long trail, all of it but the rim round the trail's
    // sweep. Drawn the first time, one copy behind each layer hides most.
    std::vector<QPoint> places;
    places.reserve(covers.size());
    for (const TextLayer& l : covers) places.push_back(l.at);
    if (const auto sweep = cover->solidUnionAskedAgain(places)) {
        layMask(*mask, layers, sweep.get(),
                std::vector<std::optional<QPoint>>(layers.size(), covers.front().at));
        return;
    }
    layMask(*mask, layers, cover.get(), CoversOf(layers, covers, outline));
}

void Canvas::layMask(const TextMask& mask, const std::vector<TextLayer>& layers,
                     const TextMask* cover, const std::vector<std::optional<QPoint>>& coverAt) {
    const bool mono = owner_->twoColour();
    if (!layers.empty() && layers.back().ramp && !grouping_) {
        // The layers behind first, the last of them only where the front
        // one will not cover it; then the front one in its ramp's colours.
        const std::vector<TextLayer> behind(layers.begin(), layers.end() - 1);
        if (!behind.empty()) {
            if (cover) {
                layMask(mask, behind, cover, coverAt);
            } else {
                std::vector<std::optional<QPoint>> front(behind.size());
                front.back() = layers.back().at;
                layMask(mask, behind, &mask, front);
            }
        }
        layRamp(mask, layers.back());
        return;
    }
    std::vector<CompositeLayer> resolved;
    resolved.reserve(layers.size());
    QRect drawn;
    const bool grouped = grouping_ && !mono;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TextLayer& l = layers[i];
        const int opacity = std::clamp(l.opacity, 0, 255);
        // One bit has no partial cover: a layer at least half opaque is drawn
        // whole, a fainter one not at all.
        if (mono && opacity < 128) continue;
        const QColor c = mono ? NearestOfTwo(l.color) : ToQColor(l.color);
        // In a group a layer replaces what is under it: its colour with its
        // opacity as the alpha, laid down opaquely.
        const QRgb rgb =
            grouped ? qPremultiply(qRgba(c.red(), c.green(), c.blue(), opacity)) : c.rgb();
        std::optional<QPoint> covered;
        if (cover && i < coverAt.size() && coverAt[i])
            covered = *coverAt[i] + cover->bounds().topLeft();
        resolved.push_back({l.at + mask.bounds().topLeft(), rgb, covered});
        drawn |= QRect(resolved.back().origin, mask.bounds().size());
    }
    QImage& image = owner_->image();
    if (mono) {
        // The mask is aliased and the colours black and white.
        DrawInTwoColours(image, [&](QImage& work) { CompositeLayers(work, mask, resolved); });
        return;
    }
    if (grouped) {
        // Kept, with the masks, for the group's end.
        group_.push_back({mask.shared_from_this(), std::move(resolved),
                          cover ? cover->shared_from_this() : nullptr});
        groupDrawn_ |= drawn & image.rect();
        return;
    }
    const qint64 before = image.cacheKey();
    CompositeLayers(image, mask, resolved, cover);
    owner_->noteDrawn(before, drawn);
}

void Canvas::layRamp(const TextMask& mask, const TextLayer& layer) {
    const bool mono = owner_->twoColour();
    ColourRamp ramp = *layer.ramp;
    if (mono) {
        for (std::uint32_t& c : ramp.colours)
            c = NearerWhite(ColorToRGB(RGB(qRed(c), qGreen(c), qBlue(c)))) ? 0xFFFFFFFFu
                                                                           : 0xFF000000u;
    }
    const QPoint origin = layer.at + mask.bounds().topLeft();
    const QRect box(layer.at + mask.inkBox().topLeft(), mask.inkBox().size());
    QImage& image = owner_->image();
    if (mono) {
        DrawInTwoColours(image,
                         [&](QImage& work) { CompositeRamp(work, mask, origin, ramp, box); });
        return;
    }
    const qint64 before = image.cacheKey();
    CompositeRamp(image, mask, origin, ramp, box);
    owner_->noteDrawn(before, QRect(origin, mask.bounds().size()));
}

QRect Canvas::LayersInkBox(const QString& text, const std::vector<TextLayer>& layers, int outline) {
    if (text.isEmpty() || owner_->isEmpty() || layers.empty()) return {};
    const QImage& image = owner_->image();
    QRect needed;
    for (const TextLayer& l : layers) needed |= QRect(-l.at, image.size());
    const auto mask = TextMask::Get(*font(), text, !owner_->twoColour(), layout_, outline, needed);
    QRect box;
    for (const TextLayer& l : layers) box |= mask->inkBox().translated(l.at);
    return box;
}

void Canvas::LayCoverage(const QImage& coverage, QPoint at, TColor color, int opacity) {
    if (coverage.isNull() || owner_->isEmpty()) return;
    QImage& image = owner_->image();
    const QRect drawn = QRect(at, coverage.size()) & image.rect();
    if (owner_->twoColour()) {
        // One bit has no partial cover: half or more is drawn whole.
        QImage solid = coverage.copy();
        for (int y = 0; y < solid.height(); ++y) {
            uchar* line = solid.scanLine(y);
            for (int x = 0; x < solid.width(); ++x)
                line[x] = line[x] * std::clamp(opacity, 0, 255) >= 128 * 255 ? 255 : 0;
        }
        DrawInTwoColours(image, [&](QImage& work) {
            CompositeCoverage(work, solid, at, NearestOfTwo(color).rgb(), 255);
        });
        return;
    }
    const qint64 before = image.cacheKey();
    CompositeCoverage(image, coverage, at, ToQColor(color).rgb(), opacity);
    owner_->noteDrawn(before, drawn);
}

void Canvas::beginLayerGroup() {
    grouping_ = true;
    group_.clear();
    groupDrawn_ = QRect();
}

void Canvas::endLayerGroup(const QString& text, const std::vector<TextLayer>& over) {
    grouping_ = false;
    QImage& image = owner_->image();
    // Plain copies of the text, opaque and of its own size, go down with the
    // group, each row as soon as the group's; anything else after it.
    const bool plain =
        !over.empty() && !text.isEmpty() && !owner_->isEmpty() && !owner_->twoColour() &&
        brushStyle_ == BrushStyle::Clear &&
        std::all_of(over.begin(), over.end(),
                    [](const TextLayer& l) { return !l.ramp && l.scale == 1.0; }) &&
        (std::none_of(over.begin(), over.end(), [](const TextLayer& l) { return l.ownColours; }) ||
         font()->TextPictures(text, layout_).empty());
    std::vector<GroupLayers> then;
    QRect drawn = groupDrawn_;
    if (plain) {
        QRect needed;
        for (const TextLayer& l : over) needed |= QRect(-l.at, image.size());
        GroupLayers copies{TextMask::Get(*font(), text, true, layout_, 0, needed), {}, nullptr};
        const QRect& b = copies.mask->bounds();
        for (const TextLayer& l : over) {
            copies.layers.push_back({l.at + b.topLeft(), ToQColor(l.color).rgb(), std::nullopt});
            drawn |= QRect(copies.layers.back().origin, b.size());
        }
        then.push_back(std::move(copies));
    }
    if (!groupDrawn_.isEmpty() || !then.empty()) {
        const qint64 before = image.cacheKey();
        CompositeGroup(image, groupDrawn_.isEmpty() ? std::vector<GroupLayers>{} : group_, then);
        owner_->noteDrawn(before, drawn);
    }
    group_.clear();
    groupDrawn_ = QRect();
    if (!plain && !over.empty()) TextOutLayers(text, over);
}

TColor Canvas::Pixels(int x, int y) const { return owner_->pixel(x, y); }

void Canvas::FillRect(const QRect& rect) {
    if (brushStyle_ == BrushStyle::Clear || owner_->isEmpty()) return;
    paint([&](QPainter& p, const auto& colorOf) { p.fillRect(rect, colorOf(brushColor_)); }, false);
}

void Canvas::paint(const std::function<void(QPainter&, const std::function<QColor(TColor)>&)>& fn,
                   bool antialias) {
    QImage& image = owner_->image();
    if (image.isNull()) return;
    if (owner_->twoColour()) {
        DrawInTwoColours(image, [&](QImage& work) {
            QPainter p(&work);
            fn(p, NearestOfTwo);
        });
        return;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    fn(p, [](TColor c) { return ToQColor(c); });
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderPass.h"

#include "platform/Compositor.h"
#include "render/LetteringEffects.h"
#include "render/SoftEffects.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace rovedaru {

// The product is halved last and truncated toward zero: layer 3 at intensity 5 adds 15 / 2 = 7,
// and layer -1 adds -5 / 2 = -2.
TColor LayerColorOf(TColor shadow, int layer, int intensity) {
    return Lighten(shadow, layer * intensity / 2);
}

double TrailLayerScale(int trailScale, int layer, int count, int steps) {
    if (trailScale >= 100 || steps <= 0) return 1.0;
    const double step = std::round(TrailFraction(layer, count) * steps);
    return 1.0 - (100 - trailScale) / 100.0 * step / steps;
}

int TrailScaleSteps(int trailScale, int count, double inkSize) {
    if (trailScale >= 100) return 0;
    const double shrink = (100 - trailScale) / 100.0 * inkSize;
    return std::clamp(int(std::ceil(shrink / 2)), 1, std::min(count + 1, kTrailScaleSteps));
}

QSize ScaledSize(QSize logical, double scale) {
    return QSize(int(std::lround(logical.width() * scale)),
                 int(std::lround(logical.height() * scale)));
}

PassTarget AtScale(PassTarget t, double scale) {
    t.picture = ScaledSize(t.picture, scale);
    t.scale = scale;
    return t;
}

namespace {

// The trail's offset product / 100 on the grid of `scale`: truncated toward
// zero as the logical pass truncates it, so each step is one device pixel.
int TrailOffset(int product, double scale) {
    // Layer 5 of a trail of 33 has the product 165: 1 pixel at scale 1, and 3 at scale 2 rather
    // than twice 1, which gives the finer steps.
    if (scale == 1.0) return product / 100;
    return int(std::trunc(product * scale / 100.0));
}

int ScaledOffset(int offset, double scale) {
    if (scale == 1.0) return offset;
    return int(std::lround(offset * scale));
}

}  // namespace

TextLayout TextLayoutOf(const LetteringSettings& s, double scale) {
    return {.extra = ScaledOffset(s.spacing, scale),
            .kerning = s.kerning,
            .align = s.align,
            .lineSpacing = s.lineSpacing,
            .arc = s.arc};
}

QPoint TextPosition(const LetteringSettings& s, const PassCarry& c, QSize image, QSize extent,
                    double scale) {
    const int direction = int(s.direction);
    const int y = (image.height() - extent.height()) / 2 - TrailOffset(c.layer * c.trail, scale) +
                  ScaledOffset(c.halfLayer + s.shiftY + SlopeDY(s.slope), scale);
    const int x = (image.width() - extent.width()) / 2 -
                  TrailOffset(c.layer * direction * c.trail, scale) +
                  ScaledOffset(c.halfLayer + s.shiftX + SlopeDX(s.slope), scale);
    return QPoint(x, y);
}

bool SlidersTaken(QSize pictureOuter, QSize windowOuter) {
    return pictureOuter.width() > windowOuter.width() - 20 ||
           pictureOuter.height() < windowOuter.height() - 20;
}

QString ShowShade(PassCarry& c, const LetteringSettings& s, bool slidersTaken) {
    const QString caption =
        QCoreApplication::translate("rovedaru::ShowShade",
                                    "Выберите цвет тени: R=%1,G=%2, B=%3, Height= %4")
            .arg(c.shadeR)
            .arg(c.shadeG)
            .arg(c.shadeB)
            .arg(s.trail);
    if (slidersTaken) {
        c.trail = s.trail;
        c.intensity = s.intensity;
    }
    return caption;
}

namespace {

// The face's colour and place; the canvas takes the colour as DrawFace does.
Canvas::TextLayer PrepareFace(const LetteringSettings& s, PassCarry& c, Canvas& canvas, QSize image,
                              double scale) {
    c.shadeR = GetRValue(s.faceColour);
    c.shadeG = GetGValue(s.faceColour);
    c.shadeB = GetBValue(s.faceColour);
    canvas.setFontColor(RGB(c.shadeR, c.shadeG, c.shadeB));
    // The face keeps the colours of glyphs in colour; the trail takes their silhouettes.
    Canvas::TextLayer face{TextPosition(s, c, image, canvas.TextExtent(s.text), scale),
                           canvas.fontColor(), 255, true};
    if (s.faceGradientColour != clNone) {
        auto ramp = std::make_shared<ColourRamp>();
        for (size_t i = 0; i < ramp->colours.size(); ++i)
            ramp->colours[i] =
                ToQColor(MixOklab(face.color, s.faceGradientColour, double(i) / 255.0)).rgb();
        ramp->degrees = s.faceGradientAngle;
        face.ramp = std::move(ramp);
    }
    return face;
}

}  // namespace

void DrawFace(const LetteringSettings& s, PassCarry& c, Canvas& canvas, QSize image, double scale) {
    const Canvas::TextLayer face = PrepareFace(s, c, canvas, image, scale);
    if (face.ramp)
        canvas.TextOutLayers(s.text, {face});
    else
        canvas.TextOut(face.at.x(), face.at.y(), s.text, face.ownColours);
}

LetteringPlan PlanLettering(const LetteringSettings& s, PassCarry& c, const PassTarget& t,
                            Canvas& canvas, std::vector<LayerTrace>* trace) {
    LetteringPlan plan;
    canvas.setBrushStyle(BrushStyle::Clear);
    c.halfLayer = HalveToEven(c.layer);
    plan.caption = ShowShade(c, s, t.slidersTaken);
    ApplyTextFont(canvas, s, t.scale);

    canvas.setTextLayout(TextLayoutOf(s, t.scale));
    plan.outline = ScaledOffset(s.outline, t.scale);
    plan.outlineColour = s.outlineColour;
    const bool ringAll = plan.outline > 0 && s.outlineAround == OutlineAround::Lettering;

    // Same text, same font: one measurement serves every layer.
    const QSize extent = canvas.TextExtent(s.text);
    const int n = std::abs(c.trail);
    plan.trail.reserve(size_t(n) + 3);
    // A trail in perspective scales each layer about the middle of its ink
    // (the face's ink box, turned with the text): the middle of each copy
    // then stays on the line the parallel trail's middles run along, toward
    // the far end, and as the box scales about its own middle each smaller
    // copy lies inside the parallel copy's box, never out past its sides.
    QPointF inkMiddle;
    int steps = 0;
    if (s.trailScale < 100 && !s.text.isEmpty()) {
        const QTransform turn = QTransform().rotate(-canvas.font()->escapementDegrees());
        const QRectF ink =
            turn.map(canvas.font()->TextPath(s.text, canvas.textLayout())).boundingRect();
        inkMiddle = ink.center();
        steps = TrailScaleSteps(s.trailScale, n, std::max(ink.width(), ink.height()));
    }
    for (c.layer = -1; c.layer <= n; ++c.layer) {
        c.layerColour = s.trailEndColour == clNone
                            ? LayerColorOf(s.trailColour, c.layer, c.intensity)
                            : MixOklab(s.trailColour, s.trailEndColour, TrailFraction(c.layer, n));
        canvas.setFontColor(c.layerColour);
        QPoint at = TextPosition(s, c, t.picture, extent, t.scale);
        const double scale = TrailLayerScale(s.trailScale, c.layer, n, steps);
        if (scale != 1.0) at += ((1.0 - scale) * inkMiddle).toPoint();
        const int opacity = TrailOpacity(s.fade, c.layer, n);
        plan.trail.push_back({at, c.layerColour, opacity, false, scale});
        if (ringAll) plan.rings.push_back({at, s.outlineColour, opacity, false, scale});
        if (trace) trace->push_back({c.layer, c.layerColour, at});
    }
    if (!s.faceOff) plan.face = PrepareFace(s, c, canvas, t.picture, t.scale);
    if (plan.face && ringAll) plan.rings.push_back({plan.face->at, s.outlineColour});
    plan.faceRing = plan.face && plan.outline > 0 && s.outlineAround == OutlineAround::Face;
    plan.fades = std::any_of(plan.trail.begin(), plan.trail.end(),
                             [](const auto& l) { return l.opacity < 255; });
    return plan;
}

void DrawPlan(Canvas& canvas, const QString& text, LetteringPlan plan, PassDrawing drawing,
              const std::function<void()>& underFace) {
    const bool batched = drawing == PassDrawing::Batched;
    // `next` are the layers drawn after these, over them all.
    const auto draw = [&](std::vector<Canvas::TextLayer>& layers, int grownBy,
                          const std::vector<Canvas::TextLayer>& next = {}) {
        if (batched) {
            canvas.TextOutLayers(text, layers, grownBy, next);
        } else if (grownBy == 0 && std::all_of(layers.begin(), layers.end(), [](const auto& l) {
                       return l.opacity == 255 && !l.ramp && l.scale == 1.0;
                   })) {
            for (const Canvas::TextLayer& l : layers) {
                canvas.setFontColor(l.color);
                canvas.TextOut(l.at.x(), l.at.y(), text, l.ownColours);
            }
        } else {
            for (const Canvas::TextLayer& l : layers) canvas.TextOutLayers(text, {l}, grownBy);
        }
        layers.clear();
    };
    // Each group goes down in one go, back to front: the outline around the
    // whole lettering, the trail, the outline around the face, the face.
    // Where the trail and the face cover the outline fully they replace it:
    // it need not be drawn there.
    std::vector<Canvas::TextLayer> over = plan.trail;
    if (plan.face) over.push_back(*plan.face);
    if (plan.fades) canvas.beginLayerGroup();
    draw(plan.rings, plan.outline, over);
    if (plan.fades || plan.faceRing || underFace) {
        draw(plan.trail, 0, plan.face ? std::vector{*plan.face} : std::vector<Canvas::TextLayer>{});
        // The face goes down with the group when nothing comes between.
        if (plan.fades && batched && plan.face && !underFace && !plan.faceRing) {
            canvas.endLayerGroup(text, {*plan.face});
            return;
        }
        if (plan.fades) canvas.endLayerGroup();
        if (underFace) underFace();
        if (plan.faceRing) {
            std::vector<Canvas::TextLayer> ring{{plan.face->at, plan.outlineColour}};
            draw(ring, plan.outline, {*plan.face});
        }
    }
    // The trail is drawn back to front and the face last.
    if (plan.face) plan.trail.push_back(*plan.face);
    draw(plan.trail, 0);
}

namespace {

QString DrawPass(const LetteringSettings& s, PassCarry& c, const PassTarget& t,
                 const Bitmap* backdrop, Bitmap& picture, std::vector<LayerTrace>* trace,
                 PassDrawing drawing) {
    // Assigned from the backdrop itself: a conditional expression would copy
    // it into a temporary first.
    if (backdrop)
        picture.assignBackdrop(*backdrop);
    else
        picture = Bitmap();
    Canvas& canvas = picture.canvas();
    LetteringPlan plan = PlanLettering(s, c, t, canvas, trace);
    // The soft shadow and the glow around the lettering lie under it; a glow
    // around the face alone lies over the trail.
    for (const SoftLayer& soft : SoftLayersUnder(s, plan, t, canvas, drawing))
        canvas.LayCoverage(soft.coverage, soft.at, soft.colour, soft.opacity);
    std::function<void()> underFace;
    if (s.glow > 0 && s.glowAround == OutlineAround::Face && plan.face) {
        underFace = [&] {
            if (const auto glow = FaceGlow(s, plan, t, canvas, drawing))
                canvas.LayCoverage(glow->coverage, glow->at, glow->colour, glow->opacity);
        };
    }
    QString caption = plan.caption;
    DrawPlan(canvas, s.text, plan, drawing, underFace);
    return caption;
}

}  // namespace

QString RenderPass(const LetteringSettings& s, PassCarry& c, const PassTarget& t,
                   const Bitmap* backdrop, Bitmap& picture, std::vector<LayerTrace>* trace,
                   PassDrawing drawing) {
    return DrawPass(s, c, t, backdrop, picture, trace, drawing);
}

QString PlanPass(const LetteringSettings& s, PassCarry& c, const PassTarget& t) {
    // The layers' places come from the picture's size alone: a canvas of one
    // pixel takes the font, and nothing is drawn.
    Bitmap scratch(1, 1, PixelFormat::Transparent);
    return PlanLettering(s, c, t, scratch.canvas()).caption;
}

Bitmap ScaledBackdrop(const Bitmap& backdrop, double scale) {
    const QSize size = ScaledSize(backdrop.size(), scale);
    // Nothing can be scaled from or to an empty size, so a blank bitmap of the target size is
    // returned.
    if (backdrop.isEmpty() || size.isEmpty()) return Bitmap(size.width(), size.height());
    if (backdrop.pixelFormat() == PixelFormat::Mono) {
        // Smoothing would bring greys in: the nearest pixel keeps two colours.
        Bitmap scaled(backdrop.image().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        scaled.setPixelFormat(PixelFormat::Mono);
        return scaled;
    }
    Bitmap scaled(size.width(), size.height(), backdrop.pixelFormat());
    QPainter p(&scaled.image());
    // Source replaces the pixels, alpha included, instead of blending, so a transparent backdrop
    // keeps its own alpha.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0,
                backdrop.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return scaled;
}

void RenderPassAtScale(const LetteringSettings& settings, PassCarry carry, const PassTarget& target,
                       double scale, const Bitmap& scaledBackdrop, Bitmap& picture) {
    // NOTE: the scaled backdrop is read where it is: at a ratio of 2 it holds
    // four times the logical pixels, and a copy of it would cost as much as
    // the pass.
    (void)DrawPass(settings, carry, AtScale(target, scale), &scaledBackdrop, picture, nullptr,
                   PassDrawing::Batched);
}

Bitmap RenderPassAtScale(const LetteringSettings& settings, const PassCarry& carry,
                         const PassTarget& target, double scale, const Bitmap* backdrop) {
    Bitmap picture;
    if (backdrop) {
        RenderPassAtScale(settings, carry, target, scale, ScaledBackdrop(*backdrop, scale),
                          picture);
    } else {
        PassCarry scratch = carry;
        (void)RenderPass(settings, scratch, AtScale(target, scale), nullptr, picture);
    }
    return picture;
}

}  // namespace rovedaru

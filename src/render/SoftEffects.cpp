// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SoftEffects.h"

#include "platform/Blur.h"

#include <cmath>
#include <cstdlib>

namespace rovedaru {

namespace {

// The box of the plan's ink on the canvas's picture.
QRect InkOf(const QString& text, const LetteringPlan& plan, Canvas& canvas) {
    QRect box = canvas.LayersInkBox(text, plan.rings, plan.outline);
    std::vector<Canvas::TextLayer> layers = plan.trail;
    if (plan.face) layers.push_back(*plan.face);
    box |= canvas.LayersInkBox(text, layers);
    if (plan.faceRing) box |= canvas.LayersInkBox(text, {*plan.face}, plan.outline);
    return box;
}

// The coverage of the plan drawn as the pass draws it, over `area` of the
// picture: the alpha of the lettering drawn on nothing.
QImage SilhouetteOf(const QString& text, LetteringPlan plan, const QRect& area, Canvas& canvas,
                    PassDrawing drawing) {
    Bitmap scratch(area.width(), area.height(), PixelFormat::Transparent);
    Canvas& on = scratch.canvas();
    on.setFont(canvas.font());
    on.setTextLayout(canvas.textLayout());
    on.setBrushStyle(BrushStyle::Clear);
    const QPoint shift = -area.topLeft();
    const auto move = [&](std::vector<Canvas::TextLayer>& layers) {
        for (Canvas::TextLayer& l : layers) {
            l.at += shift;
            l.ramp = nullptr;  // only the alpha counts
        }
    };
    move(plan.rings);
    move(plan.trail);
    if (plan.face) {
        plan.face->at += shift;
        plan.face->ramp = nullptr;
    }
    DrawPlan(on, text, std::move(plan), drawing);
    return scratch.image().convertToFormat(QImage::Format_Alpha8);
}

// The silhouette of `plan` blurred by `sigma` and moved by `offset`, as far
// as it reaches onto the picture; spread as SpreadCoverage spreads it.
std::optional<SoftLayer> Blurred(const QString& text, const LetteringPlan& plan, Canvas& canvas,
                                 PassDrawing drawing, double sigma, QPoint offset, int spread) {
    const QRect ink = InkOf(text, plan, canvas);
    if (ink.isEmpty()) return std::nullopt;
    // A Gaussian reaches about three deviations; the silhouette is needed
    // that far beyond where the shadow shows.
    const int reach = int(std::ceil(3 * sigma)) + 1;
    const QRect picture(QPoint(0, 0), canvas.pictureSize());
    const QRect shows = ink.translated(offset).adjusted(-reach, -reach, reach, reach) & picture;
    if (shows.isEmpty()) return std::nullopt;
    const QRect area = shows.translated(-offset).adjusted(-reach, -reach, reach, reach);
    SoftLayer soft;
    soft.coverage = SilhouetteOf(text, plan, area, canvas, drawing);
    soft.at = area.topLeft() + offset;
    soft.sigma = sigma;
    soft.offset = offset;
    soft.spread = spread;
    BlurCoverage(soft.coverage, sigma);
    SpreadCoverage(soft.coverage, spread);
    return soft;
}

int Scaled(int pixels, double scale) { return int(std::lround(pixels * scale)); }

// The glow's deviation: it fades out about `glow` pixels from the edge.
double GlowSigma(const LetteringSettings& s, double scale) { return s.glow * scale / 3.0; }

}  // namespace

std::vector<SoftLayer> SoftLayersUnder(const LetteringSettings& s, const LetteringPlan& plan,
                                       const PassTarget& t, Canvas& canvas, PassDrawing drawing) {
    std::vector<SoftLayer> layers;
    if (s.shadowBlur > 0 && s.shadowOpacity > 0) {
        // A blur's radius is about two deviations.
        if (auto shadow =
                Blurred(s.text, plan, canvas, drawing, s.shadowBlur * t.scale / 2.0,
                        QPoint(Scaled(s.shadowX, t.scale), Scaled(s.shadowY, t.scale)), 0)) {
            shadow->colour = s.shadowColour;
            shadow->opacity = int(std::lround(s.shadowOpacity * 255 / 100.0));
            layers.push_back(std::move(*shadow));
        }
    }
    if (s.glow > 0 && s.glowAround == OutlineAround::Lettering) {
        if (auto glow =
                Blurred(s.text, plan, canvas, drawing, GlowSigma(s, t.scale), {}, s.glowSpread)) {
            glow->colour = s.glowColour;
            layers.push_back(std::move(*glow));
        }
    }
    return layers;
}

std::optional<SoftLayer> FaceGlow(const LetteringSettings& s, const LetteringPlan& plan,
                                  const PassTarget& t, Canvas& canvas, PassDrawing drawing) {
    if (s.glow <= 0 || s.glowAround != OutlineAround::Face || !plan.face) return std::nullopt;
    LetteringPlan face;
    face.face = plan.face;
    auto glow = Blurred(s.text, face, canvas, drawing, GlowSigma(s, t.scale), {}, s.glowSpread);
    if (glow) glow->colour = s.glowColour;
    return glow;
}

}  // namespace rovedaru

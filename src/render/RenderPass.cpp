// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderPass.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace rovedaru {

// The product is halved last and truncated toward zero: layer 3 at intensity 5 adds 15 / 2 = 7,
// and layer -1 adds -5 / 2 = -2.
TColor LayerColorOf(TColor shadow, int layer, int intensity) {
    return Lighten(shadow, layer * intensity / 2);
}

QSize ScaledSize(QSize logical, double scale) {
    return QSize(int(std::lround(logical.width() * scale)),
                 int(std::lround(logical.height() * scale)));
}

PassControls ControlsAtScale(PassControls c, double scale) {
    c.imageClient = ScaledSize(c.imageClient, scale);
    c.scale = scale;
    return c;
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

// Reads the layer from the state, so the caller sets it first. The direction enters only the
// horizontal offset; the vertical one depends on the trail's length and sign alone.
QPoint TextPosition(const RenderState& s, QSize image, QSize extent, double scale) {
    // The half layer, shift and slope are added before scaling so that they round once: 1 + 1 at
    // scale 1.5 gives 3, where rounding each would give 4.
    const int y = (image.height() - extent.height()) / 2 -
                  TrailOffset(s.layer * s.trailLength, scale) +
                  ScaledOffset(s.halfLayer + s.shiftY + s.slopeDY, scale);
    const int x = (image.width() - extent.width()) / 2 -
                  TrailOffset(s.layer * s.direction * s.trailLength, scale) +
                  ScaledOffset(s.halfLayer + s.shiftX + s.slopeDX, scale);
    return QPoint(x, y);
}

bool SlidersTaken(QSize pictureOuter, QSize windowOuter) {
    return pictureOuter.width() > windowOuter.width() - 20 ||
           pictureOuter.height() < windowOuter.height() - 20;
}

// The colour in the caption is what the state holds on entry. In a pass that is the face colour an
// earlier PrepareFace stored, since PlanLettering calls this before it prepares the face.
QString ShowShade(RenderState& s, const ShadeControls& c) {
    const QString caption =
        QCoreApplication::translate("rovedaru::ShowShade",
                                    "Выберите цвет тени: R=%1,G=%2, B=%3, Height= %4")
            .arg(s.shadeR)
            .arg(s.shadeG)
            .arg(s.shadeB)
            .arg(c.trailPosition);
    // The caption shows the slider's position even when the state does not take it.
    if (c.slidersTaken) {
        s.trailLength = c.trailPosition;
        s.intensity = c.intensityPosition;
    }
    return caption;
}

namespace {

// The face's colour and place; the canvas takes the colour as DrawFace does.
Canvas::TextLayer PrepareFace(RenderState& s, Canvas& canvas, QSize image, double scale) {
    s.shadeR = GetRValue(s.faceColour);
    s.shadeG = GetGValue(s.faceColour);
    s.shadeB = GetBValue(s.faceColour);
    canvas.setFontColor(RGB(s.shadeR, s.shadeG, s.shadeB));
    // The position uses the layer the state holds now, so this has to run after the trail loop has
    // left its final count.
    return {TextPosition(s, image, canvas.TextExtent(s.shownText), scale), canvas.fontColor()};
}

}  // namespace

void DrawFace(RenderState& s, Canvas& canvas, QSize image, double scale) {
    const Canvas::TextLayer face = PrepareFace(s, canvas, image, scale);
    canvas.TextOut(face.at.x(), face.at.y(), s.shownText);
}

// Works out all layers in drawing order and changes the state on the way. The steps depend on each
// other: the old layer count is read before the loop overwrites it, the sliders before the trail's
// length, and the font and spacing are set before the text is measured.
LetteringPlan PlanLettering(RenderState& s, const PassControls& c, Canvas& canvas,
                            std::vector<LayerTrace>* trace) {
    LetteringPlan plan;
    s.shiftX = c.shiftX;
    s.shiftY = c.shiftY;
    s.shownText = c.text;
    canvas.setBrushStyle(BrushStyle::Clear);
    // The layer count is still the one the previous pass left: after a trail of 33 it is 34, which
    // gives a half layer of 17.
    s.halfLayer = HalveToEven(s.layer);
    // May replace the trail's length and the intensity, so it comes before the layers are counted.
    plan.caption = ShowShade(s, c.shade);
    ApplyTextFont(canvas, s, c.font, c.scale);

    const LetteringEffects& e = c.effects;
    canvas.setCharacterExtra(ScaledOffset(e.spacing, c.scale));
    plan.outline = ScaledOffset(e.outline, c.scale);
    plan.outlineColour = e.outlineColour;
    // Decided after scaling, so an outline that rounds to 0 pixels adds no rings.
    const bool ringAll = plan.outline > 0 && e.outlineAround == OutlineAround::Lettering;

    // Same text, same font: one measurement serves every layer.
    const QSize extent = canvas.TextExtent(s.shownText);
    const int n = std::abs(s.trailLength);
    // Layers -1 to n are n + 2 entries; the third extra place is for the face, which DrawPass
    // appends to the same list.
    plan.trail.reserve(size_t(n) + 3);
    // The state's own field is the counter because TextPosition reads it. It ends at n + 1, which
    // places the face one step past the last trail layer and is the count the next pass halves.
    for (s.layer = -1; s.layer <= n; ++s.layer) {
        s.layerColour = e.trailEndColour == clNone
                            ? LayerColorOf(s.shadowColour, s.layer, s.intensity)
                            : MixOklab(s.shadowColour, e.trailEndColour, TrailFraction(s.layer, n));
        canvas.setFontColor(s.layerColour);
        const QPoint at = TextPosition(s, c.imageClient, extent, c.scale);
        const int opacity = TrailOpacity(e.fade, s.layer, n);
        plan.trail.push_back({at, s.layerColour, opacity});
        // A ring fades with its layer, so it takes the same opacity.
        if (ringAll) plan.rings.push_back({at, e.outlineColour, opacity});
        if (trace) trace->push_back({s.layer, s.layerColour, at});
    }
    if (!c.faceOff) plan.face = PrepareFace(s, canvas, c.imageClient, c.scale);
    if (plan.face && ringAll) plan.rings.push_back({plan.face->at, e.outlineColour});
    plan.faceRing = plan.face && plan.outline > 0 && e.outlineAround == OutlineAround::Face;
    // Judged by the opacities themselves rather than the fade setting, so a trail that comes out
    // fully opaque is drawn without a group.
    plan.fades = std::any_of(plan.trail.begin(), plan.trail.end(),
                             [](const auto& l) { return l.opacity < 255; });
    return plan;
}

namespace {

QString DrawPass(RenderState& s, const Bitmap* backdrop, const PassControls& c, Bitmap& picture,
                 std::vector<LayerTrace>* trace, PassDrawing drawing) {
    // Assigned from the backdrop itself: a conditional expression would copy
    // it into a temporary first.
    if (backdrop)
        picture.assignBackdrop(*backdrop);
    else
        picture = Bitmap();
    // The plan is made on the picture's own canvas, so the font, brush and spacing it sets are
    // those the drawing below uses.
    Canvas& canvas = picture.canvas();
    LetteringPlan plan = PlanLettering(s, c, canvas, trace);

    const bool batched = drawing == PassDrawing::Batched;
    const auto draw = [&](std::vector<Canvas::TextLayer>& layers, int grownBy) {
        if (batched) {
            // One call for the whole list. The other branches draw layer by layer: plain TextOut
            // when nothing is grown or see-through, otherwise a list of one, since TextOut takes
            // neither an outline nor an opacity.
            canvas.TextOutLayers(s.shownText, layers, grownBy);
        } else if (grownBy == 0 && std::all_of(layers.begin(), layers.end(),
                                               [](const auto& l) { return l.opacity == 255; })) {
            for (const Canvas::TextLayer& l : layers) {
                canvas.setFontColor(l.color);
                canvas.TextOut(l.at.x(), l.at.y(), s.shownText);
            }
        } else {
            for (const Canvas::TextLayer& l : layers)
                canvas.TextOutLayers(s.shownText, {l}, grownBy);
        }
        // Emptied so that a list can be used again: the trail's list later carries the face, and
        // layers already drawn must not go down twice.
        layers.clear();
    };
    // Each group goes down in one go, back to front: the outline around the
    // whole lettering, the trail, the outline around the face, the face.
    if (plan.fades) canvas.beginLayerGroup();
    draw(plan.rings, plan.outline);
    // The trail has to be drawn by itself when something must happen between it and the face:
    // closing the group, or laying the face's ring over it. Otherwise it waits and shares one call
    // with the face.
    if (plan.fades || plan.faceRing) {
        draw(plan.trail, 0);
        if (plan.fades) canvas.endLayerGroup();
        if (plan.faceRing) {
            std::vector<Canvas::TextLayer> ring{{plan.face->at, plan.outlineColour}};
            draw(ring, plan.outline);
        }
    }
    // The trail is drawn back to front and the face last.
    if (plan.face) plan.trail.push_back(*plan.face);
    // Holds the trail and the face, or only the face when the trail was drawn above.
    draw(plan.trail, 0);
    return plan.caption;
}

}  // namespace

QString RenderPass(RenderState& s, const PassControls& c, Bitmap& picture,
                   std::vector<LayerTrace>* trace, PassDrawing drawing) {
    return DrawPass(s, s.backdrop.get(), c, picture, trace, drawing);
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

void RenderPassAtScale(const RenderState& state, const PassControls& controls, double scale,
                       const Bitmap& scaledBackdrop, Bitmap& picture) {
    // Only the values are copied; the backdrop is owned by the state and stays there, so the pass
    // can change the scratch freely.
    RenderState scratch;
    static_cast<RenderValues&>(scratch) = state;
    // NOTE: the scaled backdrop is read where it is: at a ratio of 2 it holds
    // four times the logical pixels, and a copy of it would cost as much as
    // the pass.
    (void)DrawPass(scratch, &scaledBackdrop, ControlsAtScale(controls, scale), picture, nullptr,
                   PassDrawing::Batched);
}

Bitmap RenderPassAtScale(const RenderState& state, const PassControls& controls, double scale) {
    Bitmap picture;
    if (state.backdrop) {
        RenderPassAtScale(state, controls, scale, ScaledBackdrop(*state.backdrop, scale), picture);
    } else {
        // With no backdrop the scratch state has none either, and the pass starts from an empty
        // bitmap.
        RenderState scratch;
        static_cast<RenderValues&>(scratch) = state;
        (void)RenderPass(scratch, ControlsAtScale(controls, scale), picture);
    }
    return picture;
}

}  // namespace rovedaru

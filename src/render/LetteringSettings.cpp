// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringSettings.h"

#include "platform/TextMask.h"
#include "render/LetteringVector.h"

#include <QTransform>

#include <cstdlib>

namespace rovedaru {

PassControls ControlsOf(const LetteringSettings& s, QSize picture, const QStringList* faceList) {
    PassControls c;
    c.shiftX = s.shiftX;
    c.shiftY = s.shiftY;
    c.text = s.text;
    c.faceOff = s.faceOff;
    c.imageClient = picture;
    c.shade = {s.trail, s.intensity};
    c.font = {s.size, s.height, s.width, s.slope, faceList};
    c.effects = {s.outline, s.outlineColour, s.outlineAround, s.trailEndColour, s.fade, s.spacing};
    return c;
}

void ApplyStyle(const LetteringSettings& s, RenderValues& v) {
    v.slopeDY = SlopeDY(s.slope);
    v.slopeDX = SlopeDX(s.slope);
    v.italicFlag = s.italic ? 1 : 0;
    v.underlineFlag = s.underline ? 1 : 0;
    v.fontWeight = FontWeightOf(s.bold);
}

namespace {

// The state a pass with these settings leaves behind, its picture aside.
RenderValues ValuesOf(const LetteringSettings& s) {
    RenderValues v;
    v.shadowColour = s.trailColour;
    v.faceColour = s.faceColour;
    ApplyStyle(s, v);
    v.direction = int(s.direction);
    v.trailLength = s.trail;
    v.intensity = s.intensity;
    // The count a pass with this trail leaves: its half is the offset the
    // next pass starts from.
    v.layer = std::abs(s.trail) + 1;
    v.fontIndex = s.face.isEmpty() ? -1 : 0;  // into a list of the one name
    v.shownText = s.text;
    return v;
}

}  // namespace

QRect LetteringInkBox(const LetteringSettings& s, QSize picture, double scale, int largest) {
    const QStringList faces{s.face};
    RenderState state;
    static_cast<RenderValues&>(state) = ValuesOf(s);
    // The layers' places come from the picture's size alone: a canvas of one
    // pixel takes the font, and nothing is drawn.
    Bitmap scratch(1, 1, PixelFormat::Transparent);
    Canvas& canvas = scratch.canvas();
    const LetteringPlan plan =
        PlanLettering(state, ControlsAtScale(ControlsOf(s, picture, &faces), scale), canvas);
    if (largest < std::numeric_limits<int>::max()) {
        const QTransform turn = QTransform().rotate(-canvas.font()->escapementDegrees());
        const QRect outline =
            turn.map(canvas.font()->TextPath(state.shownText, canvas.characterExtra()))
                .boundingRect()
                .toAlignedRect();
        if (outline.width() > largest || outline.height() > largest) return outline;
    }
    const auto inkOf = [&](int outline) {
        return TextMask::Get(*canvas.font(), state.shownText, true, canvas.characterExtra(),
                             outline)
            ->inkBox();
    };
    const QRect ink = inkOf(0);
    if (ink.isEmpty()) return {};
    // An outline reaches past what it goes around.
    const QRect grown = plan.outline > 0 ? inkOf(plan.outline) : ink;
    QRect box;
    for (const Canvas::TextLayer& l : plan.rings) box |= grown.translated(l.at);
    for (const Canvas::TextLayer& l : plan.trail) box |= ink.translated(l.at);
    if (plan.face) box |= (plan.faceRing ? grown : ink).translated(plan.face->at);
    return box;
}

Bitmap RenderSettings(const LetteringSettings& s, const Bitmap& backdrop, double scale) {
    // The face goes by name: a one-entry list holds it.
    const QStringList faces{s.face};
    RenderState state;
    static_cast<RenderValues&>(state) = ValuesOf(s);
    if (scale != 1.0) {
        Bitmap picture;
        RenderPassAtScale(state, ControlsOf(s, backdrop.size(), &faces), scale,
                          ScaledBackdrop(backdrop, scale), picture);
        return picture;
    }
    state.backdrop = std::make_unique<Bitmap>(backdrop);
    Bitmap picture;
    (void)RenderPass(state, ControlsOf(s, backdrop.size(), &faces), picture);
    return picture;
}

VectorScene VectorSettings(const LetteringSettings& s, const Bitmap& backdrop, double scale) {
    const QStringList faces{s.face};
    RenderState state;
    static_cast<RenderValues&>(state) = ValuesOf(s);
    const PassControls controls = ControlsAtScale(ControlsOf(s, backdrop.size(), &faces), scale);
    if (scale == 1.0) return VectorPass(state, controls, backdrop);
    return VectorPass(state, controls, ScaledBackdrop(backdrop, scale));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SettingsPass.h"

#include "platform/TextMask.h"
#include "render/LetteringVector.h"
#include "render/RenderPass.h"

#include <QTransform>

#include <cstdlib>

namespace rovedaru {

PassCarry SettledCarry(const LetteringSettings& s) {
    PassCarry carry;
    carry.trail = s.trail;
    carry.intensity = s.intensity;
    // The count a pass with this trail leaves: its half is the offset the
    // next pass starts from.
    carry.layer = std::abs(s.trail) + 1;
    return carry;
}

QRect LetteringInkBox(const LetteringSettings& s, QSize picture, double scale, int largest) {
    PassCarry carry = SettledCarry(s);
    // The layers' places come from the picture's size alone: a canvas of one
    // pixel takes the font, and nothing is drawn.
    Bitmap scratch(1, 1, PixelFormat::Transparent);
    Canvas& canvas = scratch.canvas();
    const LetteringPlan plan = PlanLettering(s, carry, AtScale({picture}, scale), canvas);
    if (largest < std::numeric_limits<int>::max()) {
        const QTransform turn = QTransform().rotate(-canvas.font()->escapementDegrees());
        const QRect outline = turn.map(canvas.font()->TextPath(s.text, canvas.textLayout()))
                                  .boundingRect()
                                  .toAlignedRect();
        if (outline.width() > largest || outline.height() > largest) return outline;
    }
    const auto inkOf = [&](int outline) {
        return TextMask::Get(*canvas.font(), s.text, true, canvas.textLayout(), outline)->inkBox();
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
    Bitmap picture;
    if (scale != 1.0) {
        RenderPassAtScale(s, SettledCarry(s), {backdrop.size()}, scale,
                          ScaledBackdrop(backdrop, scale), picture);
        return picture;
    }
    PassCarry carry = SettledCarry(s);
    (void)RenderPass(s, carry, {backdrop.size()}, &backdrop, picture);
    return picture;
}

VectorScene VectorSettings(const LetteringSettings& s, const Bitmap& backdrop, double scale) {
    PassCarry carry = SettledCarry(s);
    const PassTarget target = AtScale({backdrop.size()}, scale);
    if (scale == 1.0) return VectorPass(s, carry, target, backdrop);
    return VectorPass(s, carry, target, ScaledBackdrop(backdrop, scale));
}

}  // namespace rovedaru

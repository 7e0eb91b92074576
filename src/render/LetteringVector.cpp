// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringVector.h"

#include "render/LetteringPass.h"

namespace rovedaru {

namespace {

// Where every pixel is one colour the backdrop is that colour; a transparent
// one is nothing when no pixel shows.
void DescribeBackdrop(const Bitmap& backdrop, VectorScene& scene) {
    const QImage image = backdrop.image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return;
    const QRgb first = image.pixel(0, 0);
    bool plain = true, clear = true;
    for (int y = 0; y < image.height() && (plain || clear); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            plain = plain && row[x] == first;
            clear = clear && qAlpha(row[x]) == 0;
        }
    }
    if (clear) return;
    if (plain && qAlpha(first) == 255) {
        scene.under = VectorScene::Under::Colour;
        scene.colour = RGB(qRed(first), qGreen(first), qBlue(first));
        return;
    }
    scene.under = VectorScene::Under::Picture;
    scene.image = backdrop;
}

}  // namespace

VectorScene VectorPass(const LetteringSettings& s, PassCarry& c, const PassTarget& t,
                       const Bitmap& backdrop) {
    VectorScene scene;
    scene.view = QRect(QPoint(0, 0), t.picture);
    DescribeBackdrop(backdrop, scene);

    // The plan only measures: a pixel to hold the canvas is enough.
    Bitmap scratch(1, 1);
    Canvas& canvas = scratch.canvas();
    const LetteringPlan plan = PlanLettering(s, c, t, canvas);
    scene.text = canvas.font()->Glyphs(s.text, canvas.textLayout());
    scene.turn = canvas.font()->escapementDegrees();
    scene.outline = plan.outline;

    const bool mono = backdrop.pixelFormat() == PixelFormat::Mono;
    const auto add = [&](std::vector<VectorScene::Layer>& to, const Canvas::TextLayer& l,
                         bool grown) {
        if (!mono) {
            to.push_back({l.at, l.color, l.opacity, grown, l.ownColours, l.scale});
        } else if (l.opacity >= 128) {
            // One bit has no partial cover: half opaque or more is drawn whole,
            // and glyphs in colour as silhouettes.
            to.push_back({l.at, NearerWhite(ColorToRGB(l.color)) ? clWhite : clBlack, 255, grown,
                          false, l.scale});
        }
    };
    std::vector<VectorScene::Layer>& lettering = plan.fades && !mono ? scene.group : scene.layers;
    for (const Canvas::TextLayer& l : plan.rings) add(lettering, l, true);
    for (const Canvas::TextLayer& l : plan.trail) add(lettering, l, false);
    if (plan.faceRing) add(scene.layers, {plan.face->at, plan.outlineColour}, true);
    if (plan.face) add(scene.layers, *plan.face, false);
    return scene;
}

VectorScene VectorLettering(const LetteringSettings& settings, const PassCarry& carry,
                            const PassTarget& target, QSize size) {
    PassCarry replay = ReplayOf(carry);
    return VectorPass(settings, replay, target,
                      Bitmap(size.width(), size.height(), PixelFormat::Transparent));
}

}  // namespace rovedaru

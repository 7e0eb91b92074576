// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringVector.h"

#include "platform/Compositor.h"

#include "render/LetteringEffects.h"
#include "render/LetteringPass.h"
#include "render/Preset.h"
#include "render/SoftEffects.h"

namespace rovedaru {

namespace {

// The text on one line, as a document's title: each line break a space.
QString TitleOf(const QString& text) {
    QString title = text;
    title.replace(QLatin1String("\r\n"), QLatin1String(" "));
    title.replace(u'\r', u' ');
    title.replace(u'\n', u' ');
    return title;
}

// Where every pixel is one colour the backdrop is that colour; a transparent
// one is nothing when no pixel shows.
void DescribeBackdrop(const Bitmap& backdrop, VectorScene& scene) {
    // ARGB32 gives one QRgb per pixel, so a scan line can be read as an array of QRgb whatever
    // format the backdrop has.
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
    // Tested before the single colour, since a backdrop of identical transparent pixels is both
    // clear and plain. A plain but half-transparent one passes both tests and is kept as a
    // picture, because the RGB colour has no place for its alpha.
    if (clear) return;
    if (plain && qAlpha(first) == 255) {
        scene.under = VectorScene::Under::Colour;
        scene.colour = RGB(qRed(first), qGreen(first), qBlue(first));
        return;
    }
    scene.under = VectorScene::Under::Picture;
    scene.image = backdrop;
}

// The blurred coverage in its colour, premultiplied.
QImage ColouredCoverage(const QImage& coverage, TColor colour, int opacity) {
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    const TColor c = ColorToRGB(colour);
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* from = coverage.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            to[x] = qPremultiply(
                qRgba(GetRValue(c), GetGValue(c), GetBValue(c), (from[x] * opacity + 127) / 255));
    }
    return out;
}

// The face's gradient as the pass lays it: along its direction across the
// face's ink, in even steps of OKLab, which a line through a few stops
// follows closely enough.
VectorScene::Gradient GradientOf(const LetteringSettings& s, Canvas& canvas,
                                 const Canvas::TextLayer& face) {
    const auto [from, to] = RampEnds(canvas.LayersInkBox(s.text, {face}), face.ramp->degrees);
    VectorScene::Gradient g{from, to, {}};
    constexpr int kStops = 16;
    for (int i = 0; i <= kStops; ++i)
        g.stops.emplace_back(double(i) / kStops,
                             MixOklab(face.color, s.faceGradientColour, double(i) / kStops));
    return g;
}

}  // namespace

VectorScene VectorPass(const LetteringSettings& s, PassCarry& c, const PassTarget& t,
                       const Bitmap& backdrop) {
    VectorScene scene;
    scene.view = QRect(QPoint(0, 0), t.picture);
    scene.title = TitleOf(s.text);
    scene.settings = WritePreset(s);
    DescribeBackdrop(backdrop, scene);

    const bool mono = backdrop.pixelFormat() == PixelFormat::Mono;
    // The plan only measures: a pixel to hold the canvas is enough, but the
    // soft effects and the gradient need the picture's size to find where
    // the lettering lies on it.
    const bool soft = !mono && (s.shadowBlur > 0 || s.glow > 0);
    const bool measures = soft || s.faceGradientColour != clNone;
    Bitmap scratch = measures
                         ? Bitmap(t.picture.width(), t.picture.height(), PixelFormat::Transparent)
                         : Bitmap(1, 1);
    Canvas& canvas = scratch.canvas();
    const LetteringPlan plan = PlanLettering(s, c, t, canvas);
    scene.text = canvas.font()->Glyphs(s.text, canvas.textLayout());
    scene.turn = canvas.font()->escapementDegrees();
    scene.outline = plan.outline;
    if (soft) {
        const auto add = [&](const SoftLayer& l, bool faceOnly) {
            scene.soft.push_back({faceOnly, l.sigma, l.offset, l.spread, l.colour, l.opacity,
                                  ColouredCoverage(l.coverage, l.colour, l.opacity), l.at});
        };
        for (const SoftLayer& l : SoftLayersUnder(s, plan, t, canvas, PassDrawing::Batched))
            add(l, false);
        if (const auto glow = FaceGlow(s, plan, t, canvas, PassDrawing::Batched)) add(*glow, true);
    }
    if (plan.face && plan.face->ramp) scene.faceGradient = GradientOf(s, canvas, *plan.face);

    const auto add = [&](std::vector<VectorScene::Layer>& to, const Canvas::TextLayer& l,
                         bool grown, bool ofFace = false) {
        if (!mono) {
            to.push_back(
                {l.at, l.color, l.opacity, grown, l.ownColours, l.scale, ofFace, bool(l.ramp)});
        } else if (l.opacity >= 128) {
            // One bit has no partial cover: half opaque or more is drawn whole,
            // and glyphs in colour as silhouettes.
            to.push_back({l.at, NearerWhite(ColorToRGB(l.color)) ? clWhite : clBlack, 255, grown,
                          false, l.scale, ofFace});
        }
    };
    std::vector<VectorScene::Layer>& lettering = plan.fades && !mono ? scene.group : scene.layers;
    for (const Canvas::TextLayer& l : plan.rings) add(lettering, l, true);
    for (const Canvas::TextLayer& l : plan.trail) add(lettering, l, false);
    if (plan.faceRing) add(scene.layers, {plan.face->at, plan.outlineColour}, true, true);
    if (plan.face) add(scene.layers, *plan.face, false, true);
    return scene;
}

VectorScene VectorLettering(const LetteringSettings& settings, const PassCarry& carry,
                            const PassTarget& target, QSize size) {
    PassCarry replay = ReplayOf(carry);
    return VectorPass(settings, replay, target,
                      Bitmap(size.width(), size.height(), PixelFormat::Transparent));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows on a screen of a device pixel ratio other than 1:
// the picture drawn again at the ratio, the colour field and palette, and
// the button glyphs. The logical picture stays the one everything works on.
#include "ColourField.h"
#include "Form1.h"
#include "Glyphs.h"

#include <cmath>
#include <utility>

namespace rovedaru {

namespace {

QPoint ScaledPoint(QPoint at, double ratio) {
    return QPoint(int(std::lround(at.x() * ratio)), int(std::lround(at.y() * ratio)));
}

}  // namespace

void TForm1::drawPassAtRatio(double ratio) {
    const Bitmap* backdrop = state.Backdrop.get();
    if (backdrop && (backdrop != scaledBackdropOf_ ||
                     std::as_const(*backdrop).image().cacheKey() != scaledBackdropKey_ ||
                     ratio != scaledBackdropRatio_)) {
        // The passes of a slider's drag share one backdrop: scaled once.
        scaledBackdrop_ = ScaledBackdrop(*backdrop, ratio);
        scaledBackdropOf_ = backdrop;
        scaledBackdropKey_ = std::as_const(*backdrop).image().cacheKey();
        scaledBackdropRatio_ = ratio;
    }
    RenderState before;
    static_cast<RenderValues&>(before) = shownPass_.before;
    // Drawn where the control keeps it: its pixels are reused from pass to pass.
    Bitmap& display = Image1->display();
    if (backdrop)
        RenderPassAtScale(before, shownPass_.controls, ratio, scaledBackdrop_, display);
    else
        display = RenderPassAtScale(before, shownPass_.controls, ratio);
    // The faces drawn since over the pass, in turn, at the state they found.
    if (!shownPass_.faces.empty()) {
        Canvas& canvas = display.canvas();
        ApplyTextFont(canvas, state, shownPass_.controls.font, ratio);
        canvas.setBrushStyle(BrushStyle::Clear);
        for (TColor face : shownPass_.faces) {
            RenderState s;
            static_cast<RenderValues&>(s) = state;
            s.FaceColor = face;
            DrawFace(s, canvas, ScaledSize(shownPass_.controls.imageClient, ratio), ratio);
        }
    }
    Image1->setDisplayRatio(ratio);
}

void TForm1::showPassAtRatio(const RenderValues& before, const PassControls& controls) {
    shownPass_.before = before;
    shownPass_.controls = controls;
    shownPass_.faces.clear();
    shownPass_.pictureKey = std::as_const(Image1->picture()).image().cacheKey();
    shownPass_.any = true;
    const double ratio = Image1->screenRatio();
    // At ratio 1 the picture itself is what is shown.
    if (ratio == 1.0) return;
    drawPassAtRatio(ratio);
}

void TForm1::drawFaceShown() {
    const bool shown = Image1->showsDisplay();
    DrawFace(state, Image1->picture().canvas(), Image1->size());
    if (!shownPass_.any) return;
    shownPass_.faces.push_back(state.FaceColor);
    shownPass_.pictureKey = std::as_const(Image1->picture()).image().cacheKey();
    if (!shown) return;
    const double ratio = Image1->displayRatio();
    Canvas& canvas = Image1->display().canvas();
    ApplyTextFont(canvas, state, shownPass_.controls.font, ratio);
    canvas.setBrushStyle(BrushStyle::Clear);
    RenderState s;
    static_cast<RenderValues&>(s) = state;
    DrawFace(s, canvas, ScaledSize(shownPass_.controls.imageClient, ratio), ratio);
    Image1->setDisplayDrawn();
}

void TForm1::drawBandShown(QPoint a, QPoint b) {
    const bool shown = Image1->showsDisplay();
    DrawRubberBand(Image1->picture(), a, b);
    if (!shown) return;
    // One device pixel thin: the band is as crisp as the screen allows.
    const double ratio = Image1->displayRatio();
    DrawRubberBand(Image1->display(), ScaledPoint(a, ratio), ScaledPoint(b, ratio));
    Image1->setDisplayDrawn();
}

void TForm1::showColoursAtRatio() {
    for (PictureControl* colours : {Image2, Image3}) {
        const double ratio = colours->screenRatio();
        if (ratio == 1.0 || colours->picture().isEmpty())
            colours->setDisplay(Bitmap(), 1.0);
        else
            colours->setDisplay(AtDevicePixels(colours->picture(), ratio), ratio);
        colours->changed();
    }
}

void TForm1::setButtonGlyphs() {
    const double ratio = devicePixelRatioF();
    if (ratio == glyphRatio_) return;
    glyphRatio_ = ratio;
    const Glyphs& g = TheGlyphs(ratio);
    const std::pair<SpeedButton*, const std::vector<QPixmap>*> buttons[] = {
        {SpeedButton9, &g.italic},      {SpeedButton10, &g.underline},
        {SpeedButton11, &g.bold},       {SpeedButton12, &g.faceOff},
        {SpeedButton13, &g.blackWhite}, {SpeedButton14, &g.proportional},
        {SpeedButton15, &g.sequence},   {SpeedButton7, &g.leftRight},
        {SpeedButton8, &g.upDown},      {SpeedButton6, &g.save},
        {Separat, &g.selection},        {SpeedButton1, &g.copy},
        {SpeedButton4, &g.exit},        {SpeedButton2, &g.editor},
    };
    for (auto [button, glyphs] : buttons) {
        button->setGlyphs(*glyphs);
        button->update();
    }
}

void TForm1::followScreenRatio() {
    setButtonGlyphs();
    showColoursAtRatio();
    const double ratio = Image1->screenRatio();
    if (ratio == 1.0) {
        Image1->setDisplay(Bitmap(), 1.0);
    } else if (shownPass_.any &&
               std::as_const(Image1->picture()).image().cacheKey() == shownPass_.pictureKey) {
        drawPassAtRatio(ratio);
    }
    // Otherwise the picture was drawn on in a way not followed here (a band
    // being dragged): the picture itself is shown until the next pass.
    Image1->changed();
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows on a screen of a device pixel ratio other than 1:
// the picture drawn again at the ratio, the colour field and palette, and
// the button glyphs. The logical picture stays the one everything works on.
#include "app/Glyphs.h"
#include "app/MainWindow.h"
#include "colour/ColourField.h"

#include <cmath>
#include <utility>

namespace rovedaru {

namespace {

QPoint ScaledPoint(QPoint at, double ratio) {
    return QPoint(int(std::lround(at.x() * ratio)), int(std::lround(at.y() * ratio)));
}

}  // namespace

void MainWindow::drawPassAtRatio(double ratio) {
    const Bitmap* backdrop = state.backdrop.get();
    if (backdrop && (backdrop != scaledBackdropOf_ ||
                     std::as_const(*backdrop).image().cacheKey() != scaledBackdropKey_ ||
                     ratio != scaledBackdropRatio_)) {
        // The passes of a slider's drag share one backdrop: scaled once.
        scaledBackdrop_ = ScaledBackdrop(*backdrop, ratio);
        scaledBackdropOf_ = backdrop;
        scaledBackdropKey_ = std::as_const(*backdrop).image().cacheKey();
        scaledBackdropRatio_ = ratio;
    }
    const ShownPass& shown = shownPass_;
    // Drawn where the control keeps it: its pixels are reused from pass to pass.
    Bitmap& display = pictureView->display();
    if (backdrop)
        RenderPassAtScale(shown.settings, shown.before, shown.target, ratio, scaledBackdrop_,
                          display);
    else
        display = RenderPassAtScale(shown.settings, shown.before, shown.target, ratio, nullptr);
    // The faces drawn since over the pass, in turn, at the carry they found.
    if (!shown.faces.empty()) {
        Canvas& canvas = display.canvas();
        ApplyTextFont(canvas, shown.settings, ratio);
        canvas.setTextLayout(TextLayoutOf(shown.settings, ratio));
        canvas.setBrushStyle(BrushStyle::Clear);
        LetteringSettings s = shown.settings;
        for (TColor face : shown.faces) {
            PassCarry carry = state.carry;
            s.faceColour = face;
            DrawFace(s, carry, canvas, ScaledSize(shown.target.picture, ratio), ratio);
        }
    }
    pictureView->setDisplayRatio(ratio);
}

void MainWindow::showPassAtRatio(const LetteringSettings& settings, const PassCarry& before,
                                 const PassTarget& target) {
    shownPass_.settings = settings;
    shownPass_.before = before;
    shownPass_.target = target;
    shownPass_.faces.clear();
    shownPass_.pictureKey = std::as_const(pictureView->picture()).image().cacheKey();
    shownPass_.any = true;
    shownPass_.drawn.start();
    const double ratio = pictureView->screenRatio();
    // At ratio 1 the picture itself is what is shown.
    if (ratio == 1.0) return;
    drawPassAtRatio(ratio);
}

void MainWindow::drawFaceShown() {
    const bool shown = pictureView->showsDisplay();
    // The face goes where the last pass put it, in the colour chosen since.
    LetteringSettings chosen = shownPass_.any ? shownPass_.settings : settings();
    chosen.faceColour = state.faceColour;
    DrawFace(chosen, state.carry, pictureView->picture().canvas(), pictureView->size());
    if (!shownPass_.any) return;
    shownPass_.faces.push_back(state.faceColour);
    shownPass_.pictureKey = std::as_const(pictureView->picture()).image().cacheKey();
    shownPass_.drawn.start();
    if (!shown) return;
    const double ratio = pictureView->displayRatio();
    Canvas& canvas = pictureView->display().canvas();
    ApplyTextFont(canvas, shownPass_.settings, ratio);
    canvas.setTextLayout(TextLayoutOf(shownPass_.settings, ratio));
    canvas.setBrushStyle(BrushStyle::Clear);
    PassCarry carry = state.carry;
    DrawFace(chosen, carry, canvas, ScaledSize(shownPass_.target.picture, ratio), ratio);
    pictureView->setDisplayDrawn();
}

void MainWindow::drawBandShown(QPoint a, QPoint b) {
    const bool shown = pictureView->showsDisplay();
    DrawRubberBand(pictureView->picture(), a, b);
    if (!shown) return;
    // One device pixel thin: the band is as crisp as the screen allows.
    const double ratio = pictureView->displayRatio();
    DrawRubberBand(pictureView->display(), ScaledPoint(a, ratio), ScaledPoint(b, ratio));
    pictureView->setDisplayDrawn();
}

void MainWindow::showColoursAtRatio() {
    for (PictureControl* colours : {shadowPalette, colourField}) {
        const double ratio = colours->screenRatio();
        if (ratio == 1.0 || colours->picture().isEmpty())
            colours->setDisplay(Bitmap(), 1.0);
        else
            colours->setDisplay(AtDevicePixels(colours->picture(), ratio), ratio);
        colours->changed();
    }
}

void MainWindow::setButtonGlyphs() {
    const double ratio = devicePixelRatioF();
    if (ratio == glyphRatio_) return;
    glyphRatio_ = ratio;
    const Glyphs& g = TheGlyphs(ratio);
    const std::pair<SpeedButton*, const std::vector<QPixmap>*> buttons[] = {
        {italicButton, &g.italic},
        {underlineButton, &g.underline},
        {boldButton, &g.bold},
        {faceOffButton, &g.faceOff},
        {blackAndWhiteButton, &g.blackWhite},
        {ownScaleButton, &g.proportional},
        {seriesButton, &g.sequence},
        {flipTrailButton, &g.leftRight},
        {trailDownButton, &g.upDown},
        {saveButton, &g.save},
        {selectButton, &g.selection},
        {copyButton, &g.copy},
        {exitButton, &g.exit},
        {editorButton, &g.editor},
    };
    for (auto [button, glyphs] : buttons) {
        button->setGlyphs(*glyphs);
        button->update();
    }
}

void MainWindow::followScreenRatio() {
    setButtonGlyphs();
    showColoursAtRatio();
    const double ratio = pictureView->screenRatio();
    if (ratio == 1.0) {
        pictureView->setDisplay(Bitmap(), 1.0);
    } else if (shownPass_.any &&
               std::as_const(pictureView->picture()).image().cacheKey() == shownPass_.pictureKey) {
        drawPassAtRatio(ratio);
    }
    // Otherwise the picture was drawn on in a way not followed here (a band
    // being dragged): the picture itself is shown until the next pass.
    pictureView->changed();
}

}  // namespace rovedaru

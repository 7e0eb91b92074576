// SPDX-License-Identifier: GPL-3.0-or-later
// Colour choice: the shadow palette and the face and background colour field.
#include "app/MainWindow.h"
#include "colour/ColourField.h"
#include "platform/widgets/Clipboard.h"

#include <QLabel>

namespace rovedaru {

namespace {

// Splits the colour into the carry's three channels, red from the low byte: 0x00336699 gives R
// 0x99, G 0x66, B 0x33. Both the caption and the next pass start from this carry, so it must be
// set before either.
void SetShade(PassCarry& s, TColor c) {
    s.shadeR = GetRValue(c);
    s.shadeG = GetGValue(c);
    s.shadeB = GetBValue(c);
}

}  // namespace

// Refreshes only the caption, with no render; it reads the shade from the carry, so callers run
// SetShade first.
void MainWindow::showShade() {
    shadowCaption->setText(rovedaru::ShowShade(state.carry, settings(), passTarget().slidersTaken));
}

void MainWindow::paletteMouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    session.mouseHeld = true;
    state.shadowColour = PickPixel(shadowPalette->picture(), x, y);
    if (button == TMouseButton::mbRight) {
        colourDialog.Execute(*dialogs_);
        // Confirmed or not, the dialog's current colour is taken.
        state.shadowColour = colourDialog.Color;
        // The dialog may have taken the button's release; a flag left set would make later moves
        // over the palette go on picking.
        session.mouseHeld = false;
    }
    SetShade(state.carry, state.shadowColour);
    showShade();
    redraw();
    // Comes after redraw so that the frame has the new shadow colour; a drag adds no frames, as
    // only the press gets here.
    if (seriesButton->down()) saveSeriesFrame();
}

void MainWindow::paletteMouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (!session.mouseHeld) return;
    stepControl_ = shadowPalette;  // a drag over the palette is one step
    state.shadowColour = PickPixel(shadowPalette->picture(), x, y);
    SetShade(state.carry, state.shadowColour);
    showShade();
    redraw();
}

void MainWindow::paletteMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    session.mouseHeld = false;
}

void MainWindow::colourFieldMouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    // Both flags start clear, so a press sets at most one and a middle button sets none.
    session.mouseHeld = false;
    session.pickingBack = false;
    if (button == TMouseButton::mbRight) {
        session.pickingBack = true;
        session.backColour = PickPixel(colourField->picture(), x, y);
        // The whole picture, whatever its size, becomes the plain background;
        // the clipboard gets that background.
        Bitmap& picture = pictureView->picture();
        picture.canvas().setBrushColor(session.backColour);
        picture.canvas().FillRect(QRect(QPoint(0, 0), picture.size()));
        // Copied after the fill but before redraw, which would otherwise put lettering into the
        // backdrop.
        state.backdrop = std::make_unique<Bitmap>(picture);
        session.startBackdrop = false;
        session.backdropSource = {SessionState::BackdropSource::Kind::Plain, session.backColour,
                                  QString(), false};
        session.backFillBitmap = std::make_unique<Bitmap>(picture);
        PutOnClipboard(*session.backFillBitmap);
        redraw();
        // Follows redraw, which takes the carry into its pass and writes its own caption over this
        // one.
        SetShade(state.carry, session.backColour);
        showShade();
    } else if (button == TMouseButton::mbLeft) {
        session.mouseHeld = true;
        state.faceColour = PickPixel(colourField->picture(), x, y);
        SetShade(state.carry, state.faceColour);
        showShade();
        // The face alone, over the picture as it is: no full render.
        drawFaceShown();
        pictureView->changed();
    }
}

void MainWindow::colourFieldMouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (session.pickingBack) {
        session.backColour = PickPixel(colourField->picture(), x, y);
        SetShade(state.carry, session.backColour);
    }
    if (session.mouseHeld) {
        state.faceColour = PickPixel(colourField->picture(), x, y);
        SetShade(state.carry, state.faceColour);
    }
    // Reached with no button held too; redraw then skips a pass that would repeat the last.
    showShade();
    redraw();
}

void MainWindow::colourFieldMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    session.mouseHeld = false;
    session.pickingBack = false;
}
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Colour choice: the shadow palette and the face and background colour field.
#include "Clipboard.h"
#include "ColourField.h"
#include "Form1.h"

#include <QLabel>

namespace rovedaru {

namespace {

// Changes the stored channels only; callers run ShowShade afterwards to bring the caption up to
// date.
void SetShade(RenderState& s, TColor c) {
    s.ShadeR = GetRValue(c);
    s.ShadeG = GetGValue(c);
    s.ShadeB = GetBValue(c);
}

}  // namespace

// The qualified name reaches the free function; a plain ShowShade would find this method, which
// takes no arguments.
void TForm1::ShowShade() { Label2->setText(rovedaru::ShowShade(state, readControls().shade)); }

void TForm1::Image2MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    formState.MouseHeld = true;
    state.ShadowColor = PickPixel(Image2->picture(), x, y);
    if (button == TMouseButton::mbRight) {
        ColorDialog1.Execute(*dialogs_);
        // Confirmed or not, the dialog's current colour is taken.
        state.ShadowColor = ColorDialog1.Color;
        // The dialog may take the button's release, so Image2MouseUp might not run; a flag left
        // set would keep picking colours as the pointer moves.
        formState.MouseHeld = false;
    }
    SetShade(state, state.ShadowColor);
    ShowShade();
    SpeedButton5Click();
    // One frame for each press, after its pass; dragging in Image2MouseMove renders but saves
    // none.
    if (SpeedButton15->down()) SaveSequenceFrame();
}

void TForm1::Image2MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (!formState.MouseHeld) return;
    state.ShadowColor = PickPixel(Image2->picture(), x, y);
    SetShade(state, state.ShadowColor);
    ShowShade();
    SpeedButton5Click();
}

void TForm1::Image2MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    formState.MouseHeld = false;
}

// Both flags are cleared first, so a press leaves at most one set: PickingBack for the right
// button, MouseHeld for the left. Image3MouseMove reads them to know which colour the drag
// changes.
void TForm1::Image3MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    formState.MouseHeld = false;
    formState.PickingBack = false;
    if (button == TMouseButton::mbRight) {
        formState.PickingBack = true;
        formState.BackColor = PickPixel(Image3->picture(), x, y);
        // The whole picture, whatever its size, becomes the plain background;
        // the clipboard gets that background.
        Bitmap& picture = Image1->picture();
        picture.canvas().setBrushColor(formState.BackColor);
        picture.canvas().FillRect(QRect(QPoint(0, 0), picture.size()));
        // Taken between the fill and the pass, so the backdrop and the clipboard's bitmap hold the
        // plain colour without lettering.
        state.Backdrop = std::make_unique<Bitmap>(picture);
        // With the flag still set, the next resize would let followStartSize replace the chosen
        // background with a blank one.
        formState.StartBackdrop = false;
        formState.BackFillBitmap = std::make_unique<Bitmap>(picture);
        PutOnClipboard(*formState.BackFillBitmap);
        SpeedButton5Click();
        SetShade(state, formState.BackColor);
        ShowShade();
    } else if (button == TMouseButton::mbLeft) {
        formState.MouseHeld = true;
        state.FaceColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, state.FaceColor);
        ShowShade();
        // The face alone, over the picture as it is: no full render.
        drawFaceShown();
        Image1->changed();
    }
}

void TForm1::Image3MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (formState.PickingBack) {
        formState.BackColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, formState.BackColor);
    }
    // Unlike the left press, which draws the face alone, the drag ends in a full pass.
    if (formState.MouseHeld) {
        state.FaceColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, state.FaceColor);
    }
    ShowShade();
    SpeedButton5Click();
}

// Ends either kind of drag, whichever button is released.
void TForm1::Image3MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    formState.MouseHeld = false;
    formState.PickingBack = false;
}
}  // namespace rovedaru

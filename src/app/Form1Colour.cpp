// Colour choice: the shadow palette, the face and background colour field,
// and the eyedropper on the picture.
#include "Clipboard.h"
#include "ColourField.h"
#include "Form1.h"

#include <QLabel>

namespace rovedaru {

namespace {

void SetShade(RenderState& s, TColor c) {
    s.ShadeR = GetRValue(c);
    s.ShadeG = GetGValue(c);
    s.ShadeB = GetBValue(c);
}

}  // namespace

void TForm1::ShowShade() { Label2->setText(rovedaru::ShowShade(state, readControls().shade)); }

void TForm1::Image2MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    state.MouseHeld = true;
    state.ShadowColor = PickPixel(Image2->picture(), x, y);
    if (button == TMouseButton::mbRight) {
        ColorDialog1.Execute(*dialogs_);
        // Confirmed or not, the dialog's current colour is taken.
        state.ShadowColor = ColorDialog1.Color;
        state.MouseHeld = false;
    }
    SetShade(state, state.ShadowColor);
    ShowShade();
    SpeedButton5Click();
    if (SpeedButton15->down()) SaveSequenceFrame();
}

void TForm1::Image2MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (!state.MouseHeld) return;
    state.ShadowColor = PickPixel(Image2->picture(), x, y);
    SetShade(state, state.ShadowColor);
    ShowShade();
    SpeedButton5Click();
}

void TForm1::Image2MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    state.MouseHeld = false;
}

void TForm1::Image3MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    state.MouseHeld = false;
    state.PickingBack = false;
    if (button == TMouseButton::mbRight) {
        state.PickingBack = true;
        state.BackColor = PickPixel(Image3->picture(), x, y);
        // The whole picture, whatever its size, becomes the plain background;
        // the clipboard gets that background.
        Bitmap& picture = Image1->picture();
        picture.canvas().setBrushColor(state.BackColor);
        picture.canvas().FillRect(QRect(QPoint(0, 0), picture.size()));
        state.Backdrop = std::make_unique<Bitmap>(picture);
        state.BackFillBitmap = std::make_unique<Bitmap>(picture);
        PutOnClipboard(*state.BackFillBitmap);
        SpeedButton5Click();
        SetShade(state, state.BackColor);
        ShowShade();
    } else if (button == TMouseButton::mbLeft) {
        state.MouseHeld = true;
        state.FaceColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, state.FaceColor);
        ShowShade();
        // The face alone, over the picture as it is: no full render.
        DrawFace(state, Image1->picture().canvas(), Image1->size());
        Image1->changed();
    }
}

void TForm1::Image3MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (state.PickingBack) {
        state.BackColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, state.BackColor);
    }
    if (state.MouseHeld) {
        state.FaceColor = PickPixel(Image3->picture(), x, y);
        SetShade(state, state.FaceColor);
    }
    ShowShade();
    SpeedButton5Click();
}

void TForm1::Image3MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    state.MouseHeld = false;
    state.PickingBack = false;
}

void TForm1::Image1MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == TMouseButton::mbRight) return;  // the popup menu's
    state.MouseHeld = true;
    state.SelStartX = state.SelEndX = x;
    state.SelStartY = state.SelEndY = y;
    if (Separat->down()) return;  // the start of a selection
    const QPoint at = Image1->toPicture(QPoint(x, y));
    state.FaceColor = PickPixel(Image1->picture(), at.x(), at.y());
    DrawFace(state, Image1->picture().canvas(), Image1->size());
    Image1->changed();
    ShowShade();
}

}  // namespace rovedaru

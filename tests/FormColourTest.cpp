// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartedForm.h"

#include <QClipboard>
#include <QLabel>

namespace rovedaru {
namespace {

using test::CountColour;
using test::Move;
using test::Press;
using test::Release;
using ColourPicks = test::StartedForm;

// One drag runs through the whole test: the press starts the pick, moves with the button held
// change the colour, and the release ends it, so the checks depend on this order.
TEST_F(ColourPicks, PaletteDragRecoloursTheTrailAndStaysOnThePalette) {
    Press(form->Image2, {30, 52});  // strip 3, bottom row
    EXPECT_TRUE(form->formState.MouseHeld);
    EXPECT_EQ(state.ShadowColor, RGB(131, 131, 131));
    EXPECT_EQ(form->Label2->text(), "Выберите цвет тени: R=131,G=131, B=131, Height= 33");
    // Integer arithmetic: 33 * 5 = 165, halved to 82, and 131 + 82 = 213 in each component.
    EXPECT_EQ(state.LayerColor, RGB(213, 213, 213));  // 131 + 33 * 5 / 2
    EXPECT_GT(CountColour(picture(), RGB(213, 213, 213)), 0);

    Move(form->Image2, {0, 52});
    EXPECT_EQ(state.ShadowColor, RGB(3, 3, 3));
    Move(form->Image2, {-50, 200});  // off the palette: its nearest edge pixel
    EXPECT_EQ(state.ShadowColor, RGB(3, 3, 3));
    // Right of and above the palette, so both coordinates are pulled back and the top right pixel,
    // which is white, is picked.
    Move(form->Image2, {400, -10});
    EXPECT_EQ(state.ShadowColor, clWhite);
    EXPECT_EQ(form->Label2->text(), "Выберите цвет тени: R=255,G=255, B=255, Height= 33");

    Release(form->Image2, {400, -10});
    EXPECT_FALSE(form->formState.MouseHeld);
    Move(form->Image2, {0, 52}, Qt::NoButton);  // a plain move picks nothing
    EXPECT_EQ(state.ShadowColor, clWhite);
}

// A right press picks through the colour dialog, not from the palette pixel under the pointer, and
// does not start a drag: MouseHeld stays false between press and release.
TEST_F(ColourPicks, RightPressTakesTheDialogColourConfirmedOrNot) {
    // The queued answers are cancelled, green, cancelled. A cancelled dialog still hands over the
    // colour it was opened on, so the first press gives clRed and the third keeps the green chosen
    // by the second.
    dialogs.colors = {std::nullopt, RGB(0, 255, 0), std::nullopt};
    for (TColor expected : {clRed, RGB(0, 255, 0), RGB(0, 255, 0)}) {
        Press(form->Image2, {30, 40}, Qt::RightButton);
        EXPECT_EQ(state.ShadowColor, expected);
        EXPECT_FALSE(form->formState.MouseHeld);
        Release(form->Image2, {30, 40}, Qt::RightButton);
    }
    EXPECT_EQ(dialogs.openedOn, (std::vector<TColor>{clRed, clRed, RGB(0, 255, 0)}));
    // The layer colour adds 82 (33 * 5 / 2) to green's components: 0 becomes 82, while 255 stays
    // at its limit.
    EXPECT_EQ(state.LayerColor, RGB(82, 255, 82));
}

TEST_F(ColourPicks, LeftPressOnTheFieldDrawsTheFaceAloneEvenWhenSwitchedOff) {
    test::Click(form->SpeedButton12);  // face off: a full render draws no face
    ASSERT_EQ(CountColour(picture(), RGB(255, 0, 0)), 0);
    const int halfLayer = state.HalfLayer;
    Press(form->Image3, {1, 44});  // pure red
    EXPECT_EQ(state.FaceColor, RGB(255, 0, 0));
    EXPECT_GT(CountColour(picture(), RGB(255, 0, 0)), 500);
    EXPECT_EQ(state.HalfLayer, halfLayer);  // no render pass ran
    EXPECT_EQ(form->Label2->text(), "Выберите цвет тени: R=255,G=0, B=0, Height= 33");
    Release(form->Image3, {1, 44});
    EXPECT_FALSE(form->formState.MouseHeld);
    Move(form->Image3, {50, 89}, Qt::NoButton);  // hover renders, picks nothing
    EXPECT_EQ(state.FaceColor, RGB(255, 0, 0));
    // The face is still switched off, so the full render that the hover starts wipes the face
    // drawn by the press.
    EXPECT_EQ(CountColour(picture(), RGB(255, 0, 0)), 0);
}

// Points outside the field are drawn back to its nearest edge: (300, -40) ends in the top right
// corner, (-10, 50) in row 50 of column 0.
TEST_F(ColourPicks, FieldDragOffTheFieldKeepsEdgeColours) {
    Press(form->Image3, {105, 80});
    EXPECT_EQ(state.FaceColor, clBlack);
    Move(form->Image3, {300, -40});
    EXPECT_EQ(state.FaceColor, clWhite);  // the top-right corner, not all bits set
    Move(form->Image3, {-10, 50});
    EXPECT_EQ(state.FaceColor, RGB(160, 160, 160));  // column 0, though it looks transparent
    Release(form->Image3, {-10, 50});
}

TEST_F(ColourPicks, EyedropperTakesThePicturePixelUnderThePointer) {
    state.Backdrop->canvas().setBrushColor(RGB(12, 34, 56));
    state.Backdrop->canvas().FillRect(QRect(0, 0, 40, 40));
    // Renders the square into the picture, so that the pixel under the pointer has the new colour
    // before the press.
    form->SpeedButton5Click();
    Press(form->Image1, {10, 10});
    EXPECT_EQ(state.FaceColor, RGB(12, 34, 56));
    EXPECT_TRUE(form->formState.MouseHeld);
    EXPECT_EQ(form->formState.SelStartX, 10);
    // The square holds 40 x 40 = 1600 pixels of this colour, so a larger count needs pixels from
    // outside it.
    EXPECT_GT(CountColour(picture(), RGB(12, 34, 56)), 1600);  // the face too
    EXPECT_EQ(state.ShadeB, 56);
    Release(form->Image1, {10, 10});
    EXPECT_FALSE(form->formState.MouseHeld);
}

TEST_F(ColourPicks, RightPressOnTheFieldFillsTheBackdropAndTheClipboard) {
    const QSize size = state.Backdrop->size();
    Press(form->Image3, {105, 20}, Qt::RightButton);  // grey 192
    EXPECT_TRUE(form->formState.PickingBack);
    EXPECT_EQ(form->formState.BackColor, RGB(192, 192, 192));
    // The fill must keep the size, since the pixel count below and the clipboard check use the
    // size taken before the press.
    ASSERT_EQ(state.Backdrop->size(), size);
    EXPECT_EQ(CountColour(*state.Backdrop, RGB(192, 192, 192)), size.width() * size.height());
    EXPECT_GT(CountColour(picture(), clBlack), 500);  // rendered over the new background
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), size);
    EXPECT_EQ(clip.pixelColor(0, 0), QColor(192, 192, 192));
    EXPECT_EQ(clip.pixelColor(size.width() - 1, size.height() - 1), QColor(192, 192, 192));

    Move(form->Image3, {105, 40}, Qt::RightButton);  // the caption follows, the fill does not
    EXPECT_EQ(form->formState.BackColor, RGB(128, 128, 128));
    EXPECT_EQ(form->Label2->text(), "Выберите цвет тени: R=128,G=128, B=128, Height= 33");
    EXPECT_EQ(state.Backdrop->pixel(0, 0), RGB(192, 192, 192));
    Release(form->Image3, {105, 40}, Qt::RightButton);
    EXPECT_FALSE(form->formState.PickingBack);
}

}  // namespace
}  // namespace rovedaru

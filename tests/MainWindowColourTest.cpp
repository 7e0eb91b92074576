// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartedWindow.h"
#include "WindowParts.h"

#include <QClipboard>
#include <QLabel>

namespace rovedaru {
namespace {

using test::CountColour;
using test::Move;
using test::Press;
using test::Release;
using ColourPicks = test::StartedWindow;

// Presses, drags and releases the mouse on the shadow palette, the colour field and the picture,
// and checks what each does to the colours, the caption and the rendered picture. The palette sets
// the shadow colour, from which the trail's layer colour follows; the field sets the face colour
// with the left button and the backdrop with the right. Positions outside a control count as its
// nearest edge pixel while a button is held. Results are read from the shared state and by
// counting pixels of a colour in the picture.
TEST_F(ColourPicks, PaletteDragRecoloursTheTrailAndStaysOnThePalette) {
    Press(part<PictureControl>("shadowPalette"), {30, 52});  // strip 3, bottom row
    EXPECT_TRUE(window->session.mouseHeld);
    EXPECT_EQ(state.shadowColour, RGB(131, 131, 131));
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(),
              "Выберите цвет тени: R=131,G=131, B=131, Height= 33");
    EXPECT_EQ(state.carry.layerColour, RGB(213, 213, 213));  // 131 + 33 * 5 / 2
    EXPECT_GT(CountColour(picture(), RGB(213, 213, 213)), 0);

    Move(part<PictureControl>("shadowPalette"), {0, 52});
    EXPECT_EQ(state.shadowColour, RGB(3, 3, 3));
    Move(part<PictureControl>("shadowPalette"),
         {-50, 200});  // off the palette: its nearest edge pixel
    EXPECT_EQ(state.shadowColour, RGB(3, 3, 3));
    // Right of the palette and above it, so the nearest pixel is the top right corner, which is
    // white.
    Move(part<PictureControl>("shadowPalette"), {400, -10});
    EXPECT_EQ(state.shadowColour, clWhite);
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(),
              "Выберите цвет тени: R=255,G=255, B=255, Height= 33");

    Release(part<PictureControl>("shadowPalette"), {400, -10});
    EXPECT_FALSE(window->session.mouseHeld);
    Move(part<PictureControl>("shadowPalette"), {0, 52},
         Qt::NoButton);  // a plain move picks nothing
    EXPECT_EQ(state.shadowColour, clWhite);
}

TEST_F(ColourPicks, RightPressTakesTheDialogColourConfirmedOrNot) {
    // The answers to three dialogs in turn: cancelled, green confirmed, cancelled. A cancelled
    // dialog still hands over the colour it was opened on, so the first press gives red and the
    // third gives green again.
    dialogs.colors = {std::nullopt, RGB(0, 255, 0), std::nullopt};
    for (TColor expected : {clRed, RGB(0, 255, 0), RGB(0, 255, 0)}) {
        Press(part<PictureControl>("shadowPalette"), {30, 40}, Qt::RightButton);
        EXPECT_EQ(state.shadowColour, expected);
        EXPECT_FALSE(window->session.mouseHeld);
        Release(part<PictureControl>("shadowPalette"), {30, 40}, Qt::RightButton);
    }
    // The second dialog opens on red because the first was cancelled, the third on the green
    // confirmed in the second.
    EXPECT_EQ(dialogs.openedOn, (std::vector<TColor>{clRed, clRed, RGB(0, 255, 0)}));
    // Each channel gains 33 * 5 / 2 = 82: red and blue go from 0 to 82, while green would reach
    // 337 and stops at 255.
    EXPECT_EQ(state.carry.layerColour, RGB(82, 255, 82));
}

TEST_F(ColourPicks, LeftPressOnTheFieldDrawsTheFaceAloneEvenWhenSwitchedOff) {
    test::Click(part<SpeedButton>("faceOffButton"));  // face off: a full render draws no face
    // No pure red may be there beforehand, or the count after the press would prove nothing.
    ASSERT_EQ(CountColour(picture(), RGB(255, 0, 0)), 0);
    // Serves as the mark of a render pass: if it is unchanged after the press, the face was drawn
    // without one.
    const int halfLayer = state.carry.halfLayer;
    Press(part<PictureControl>("colourField"), {1, 44});  // pure red
    EXPECT_EQ(state.faceColour, RGB(255, 0, 0));
    EXPECT_GT(CountColour(picture(), RGB(255, 0, 0)), 500);
    EXPECT_EQ(state.carry.halfLayer, halfLayer);  // no render pass ran
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(),
              "Выберите цвет тени: R=255,G=0, B=0, Height= 33");
    Release(part<PictureControl>("colourField"), {1, 44});
    EXPECT_FALSE(window->session.mouseHeld);
    Move(part<PictureControl>("colourField"), {50, 89},
         Qt::NoButton);  // hover renders, picks nothing
    EXPECT_EQ(state.faceColour, RGB(255, 0, 0));
    // The hover render respects the switched-off face again, so the red drawn by the press is
    // gone.
    EXPECT_EQ(CountColour(picture(), RGB(255, 0, 0)), 0);
}

TEST_F(ColourPicks, FieldDragOffTheFieldKeepsEdgeColours) {
    Press(part<PictureControl>("colourField"), {105, 80});
    EXPECT_EQ(state.faceColour, clBlack);
    Move(part<PictureControl>("colourField"), {300, -40});
    EXPECT_EQ(state.faceColour, clWhite);  // the top-right corner, not all bits set
    Move(part<PictureControl>("colourField"), {-10, 50});
    EXPECT_EQ(state.faceColour, RGB(160, 160, 160));  // column 0, though it looks transparent
    Release(part<PictureControl>("colourField"), {-10, 50});
}

TEST_F(ColourPicks, EyedropperTakesThePicturePixelUnderThePointer) {
    state.backdrop->canvas().setBrushColor(RGB(12, 34, 56));
    state.backdrop->canvas().FillRect(QRect(0, 0, 40, 40));
    // Brings the painted patch into the picture, which is where the eyedropper reads.
    window->redraw();
    Press(part<PictureControl>("pictureView"), {10, 10});
    EXPECT_EQ(state.faceColour, RGB(12, 34, 56));
    EXPECT_TRUE(window->session.mouseHeld);
    EXPECT_EQ(window->session.selStartX, 10);
    // The patch alone has 40 * 40 = 1600 pixels, so a higher count means that the face has taken
    // the colour as well.
    EXPECT_GT(CountColour(picture(), RGB(12, 34, 56)), 1600);  // the face too
    EXPECT_EQ(state.carry.shadeB, 56);
    Release(part<PictureControl>("pictureView"), {10, 10});
    EXPECT_FALSE(window->session.mouseHeld);
}

TEST_F(ColourPicks, RightPressOnTheFieldFillsTheBackdropAndTheClipboard) {
    // Noted before the press, because the fill must keep the backdrop's size.
    const QSize size = state.backdrop->size();
    Press(part<PictureControl>("colourField"), {105, 20},
          Qt::RightButton);  // grey 192
    EXPECT_TRUE(window->session.pickingBack);
    EXPECT_EQ(window->session.backColour, RGB(192, 192, 192));
    ASSERT_EQ(state.backdrop->size(), size);
    EXPECT_EQ(CountColour(*state.backdrop, RGB(192, 192, 192)), size.width() * size.height());
    EXPECT_GT(CountColour(picture(), clBlack), 500);  // rendered over the new background
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), size);
    EXPECT_EQ(clip.pixelColor(0, 0), QColor(192, 192, 192));
    EXPECT_EQ(clip.pixelColor(size.width() - 1, size.height() - 1), QColor(192, 192, 192));

    Move(part<PictureControl>("colourField"), {105, 40},
         Qt::RightButton);  // the caption follows, the fill does not
    EXPECT_EQ(window->session.backColour, RGB(128, 128, 128));
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(),
              "Выберите цвет тени: R=128,G=128, B=128, Height= 33");
    EXPECT_EQ(state.backdrop->pixel(0, 0), RGB(192, 192, 192));
    Release(part<PictureControl>("colourField"), {105, 40}, Qt::RightButton);
    EXPECT_FALSE(window->session.pickingBack);
}

}  // namespace
}  // namespace rovedaru

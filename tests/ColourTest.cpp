// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/ColourField.h"
#include "colour/ShadowPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rovedaru {
namespace {

// These tests pin the colour pictures to fixed pixels. The shadow palette is painted from a strip
// that carries its position from one painting to the next, so the tests pass the same strip object
// along and check where it ends. The colour field is built afresh in each test, with exact values
// for its grey bands and a small tolerance for the hues. Picking is checked against pixels read
// straight from that field.
struct PixelCase {
    int x, y;
    TColor expected;
};

TEST(ShadowPalette, FirstPaintingGivesTheStripTable) {
    PaletteStrip s;
    Bitmap palette;
    PaintShadowPalette(s, palette, QSize(297, 53));
    // Ends the test on a wrong size, since the lookups below go as far as column 296 and row 52.
    ASSERT_EQ(palette.size(), QSize(297, 53));
    EXPECT_EQ(s.left, 294);
    // clang-format off
    const PixelCase cases[] = {
        {0, 52, RGB(3, 3, 3)},          {0, 3, RGB(150, 150, 150)},   {0, 2, clWhite},
        {30, 3, clWhite},               {30, 10, clWhite},            {30, 11, RGB(254, 254, 254)},
        {30, 52, RGB(131, 131, 131)},   {270, 35, RGB(254, 54, 154)}, {270, 34, RGB(255, 57, 157)},
        {14, 52, RGB(67, 67, 67)},      {13, 52, RGB(3, 3, 3)},       {294, 52, RGB(103, 3, 53)},
        {295, 52, clWhite},             {296, 40, clWhite},
    };
    // clang-format on
    for (const PixelCase& c : cases)
        EXPECT_EQ(palette.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(ShadowPalette, LaterPaintingsContinueWhereTheLastEnded) {
    PaletteStrip s;
    Bitmap palette;
    PaintShadowPalette(s, palette, QSize(297, 53));
    PaintShadowPalette(s, palette, QSize(297, 53));
    // The second painting moves the position on by another 294, from 294 to 588. The last three
    // columns now show RGB(3, 3, 3), the grey the first painting has at column 0, and the closing
    // colour has moved from column 294 to 293.
    EXPECT_EQ(s.left, 588);
    for (int x : {294, 295, 296}) EXPECT_EQ(palette.pixel(x, 52), RGB(3, 3, 3)) << x;
    EXPECT_EQ(palette.pixel(293, 52), RGB(103, 3, 53));
}

TEST(ColourField, FollowsTheHslRuleAndTheGreyBands) {
    const Bitmap field = MakeColourField();
    ASSERT_EQ(field.size(), QSize(111, 90));
    // clang-format off
    const PixelCase exact[] = {
        {0, 0, RGB(160, 160, 160)}, {0, 89, RGB(160, 160, 160)}, {105, 0, clWhite},
        {110, 13, clWhite},         {105, 14, RGB(192, 192, 192)}, {105, 32, RGB(192, 192, 192)},
        {105, 33, RGB(128, 128, 128)}, {105, 52, RGB(63, 63, 63)}, {105, 70, RGB(63, 63, 63)},
        {105, 71, clBlack},         {50, 89, clBlack},          {102, 89, clBlack},
    };
    // clang-format on
    for (const PixelCase& c : exact)
        EXPECT_EQ(field.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;

    // The HSL field within a few levels per channel.
    const PixelCase near[] = {
        {1, 44, RGB(255, 0, 0)},  {35, 44, RGB(0, 255, 0)},   {52, 44, RGB(0, 255, 255)},
        {69, 44, RGB(0, 0, 255)}, {86, 44, RGB(255, 0, 255)}, {1, 0, RGB(255, 249, 249)},
        {35, 66, RGB(0, 130, 0)},
    };
    // Each channel may be off by 3 on its own. At (1, 0), where 249 is expected for green, 246 to
    // 252 passes.
    for (const PixelCase& c : near) {
        const TColor got = field.pixel(c.x, c.y);
        for (auto channel : {GetRValue, GetGValue, GetBValue})
            EXPECT_LE(std::abs(channel(got) - channel(c.expected)), 3)
                << c.x << "," << c.y << " got " << std::hex << got;
    }
}

TEST(ColourField, PicksAreClampedToThePictureEdges) {
    const Bitmap field = MakeColourField();
    // The field is 111 by 90, so x is held to 0..110 and y to 0..89: (-40, 200) reads (0, 89) and
    // (500, -3) reads (110, 0).
    EXPECT_EQ(PickPixel(field, -40, 200), field.pixel(0, 89));
    EXPECT_EQ(PickPixel(field, 500, -3), field.pixel(110, 0));
    EXPECT_EQ(PickPixel(field, 20, 30), field.pixel(20, 30));
    // An empty bitmap has no edge pixel to clamp to, so the answer is the marker value.
    EXPECT_EQ(PickPixel(Bitmap(), 0, 0), kNoPixel);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/FaceNames.h"
#include "render/FontBuilder.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Checks how lettering sliders and style flags become a LOGFONT, first the rounding of the size
// term alone, then the whole description, then the font installed on a canvas. Each table row
// pairs slider values with the description Expect assembles, and the parameterised test copies the
// row into LetteringSettings, builds the font and compares the two. In the expected values the
// size slider adds to both dimensions: 1.3 times itself, rounded, to the height and itself to the
// width. Size 25 with height 70 and width 5 thus gives 70 + 32 = 102 and 5 + 25 = 30.
TEST(FontBuilder, RoundsSizeTimesOnePointThreeAsTheX87Does) {
    const std::pair<int, int> cases[] = {{0, 0},     {5, 6},     {15, 20},  {25, 32},
                                         {35, 46},   {45, 58},   {95, 123}, {175, 227},
                                         {195, 253}, {200, 260}, {10, 13},  {1, 1}};
    for (auto [size, expected] : cases) EXPECT_EQ(RoundTimes1_3(size), expected) << size;
    // Every other size agrees with the exact product rounded half to even.
    for (int size = 0; size <= 200; ++size) {
        // These three are exact ties that go down to an odd number, against the half-to-even rule:
        // 95 gives 123.5 and is expected as 123, not 124. The table above pins them instead.
        if (size == 95 || size == 175 || size == 195) continue;
        // Working in tenths keeps the reference in integers, so no floating-point error can enter
        // it.
        const int tenfold = size * 13;
        int exact = tenfold / 10;
        const int rest = tenfold % 10;
        // A tie moves up only from an odd quotient: 15 gives 195, so 19 becomes 20, while 25 gives
        // 325 and stays at 32.
        if (rest > 5 || (rest == 5 && exact % 2 == 1)) ++exact;
        EXPECT_EQ(RoundTimes1_3(size), exact) << size;
    }
}

struct Sliders {
    // The rows fill these by position, so reordering the fields would silently change every case.
    int size, height, width, slope;
};

struct FontCase {
    const char* what;
    Sliders sliders;
    int faceEntry;  // of the face list; -1 for none
    bool italic, underline, bold;
    LOGFONT expected;
};

// GoogleTest finds this overload through the parameter's namespace and prints the label when a
// case fails.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.what; }

// Escapement is in tenths of a degree, so a slope of -90 is expected as -900. Fields not set here
// stay as a new LOGFONT has them.
LOGFONT Expect(int height, int width, int escapement, int weight, int italic, int underline,
               const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfWeight = weight;
    lf.lfItalic = std::uint8_t(italic);
    lf.lfUnderline = std::uint8_t(underline);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = 111;
    lf.setFaceName(face);
    return lf;
}

class FontDescription : public testing::TestWithParam<FontCase> {};

TEST_P(FontDescription, IsBuiltFromSlidersAndStyle) {
    const FontCase& c = GetParam();
    LetteringSettings s;
    s.size = c.sliders.size;
    s.height = c.sliders.height;
    s.width = c.sliders.width;
    s.slope = c.sliders.slope;
    // An entry of -1 is expected to yield an empty face name.
    s.face = FaceNameAt(c.faceEntry);
    s.italic = c.italic;
    s.underline = c.underline;
    s.bold = c.bold;
    // A fresh canvas's font supplies the fields the builder keeps.
    const LOGFONT built = BuildTextFont(Font::DefaultDescription(), s);
    EXPECT_EQ(built, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FontDescription,
    testing::Values(
        FontCase{"defaults", {25, 70, 5, 0}, 0, 0, 0, 0, Expect(102, 30, 0, 0, 0, 0, "Arial")},
        FontCase{"size 0", {0, 70, 5, 0}, 0, 0, 0, 0, Expect(70, 5, 0, 0, 0, 0, "Arial")},
        FontCase{"size 5", {5, 70, 5, 0}, 0, 0, 0, 0, Expect(76, 10, 0, 0, 0, 0, "Arial")},
        FontCase{"size 15", {15, 70, 5, 0}, 0, 0, 0, 0, Expect(90, 20, 0, 0, 0, 0, "Arial")},
        FontCase{"size 35", {35, 70, 5, 0}, 0, 0, 0, 0, Expect(116, 40, 0, 0, 0, 0, "Arial")},
        FontCase{"size 45", {45, 70, 5, 0}, 0, 0, 0, 0, Expect(128, 50, 0, 0, 0, 0, "Arial")},
        FontCase{"size 95", {95, 70, 5, 0}, 0, 0, 0, 0, Expect(193, 100, 0, 0, 0, 0, "Arial")},
        FontCase{"size 175", {175, 70, 5, 0}, 0, 0, 0, 0, Expect(297, 180, 0, 0, 0, 0, "Arial")},
        FontCase{"size 195", {195, 70, 5, 0}, 0, 0, 0, 0, Expect(323, 200, 0, 0, 0, 0, "Arial")},
        FontCase{"smallest", {0, 5, 5, 0}, 0, 0, 0, 0, Expect(5, 5, 0, 0, 0, 0, "Arial")},
        FontCase{"largest", {200, 400, 400, 0}, 0, 0, 0, 0, Expect(660, 600, 0, 0, 0, 0, "Arial")},
        FontCase{"bold", {25, 70, 5, 0}, 0, 0, 0, 1, Expect(102, 30, 0, 1000, 0, 0, "Arial")},
        FontCase{"italic and underline", {25, 70, 5, 0}, 0, 1, 1, 0,
                 Expect(102, 30, 0, 0, 1, 1, "Arial")},
        FontCase{"slope down", {25, 70, 5, -90}, 0, 0, 0, 0, Expect(102, 30, -900, 0, 0, 0, "Arial")},
        FontCase{"slope up", {25, 70, 5, 90}, 0, 0, 0, 0, Expect(102, 30, 900, 0, 0, 0, "Arial")},
        FontCase{"last face", {25, 70, 5, 0}, 39, 0, 0, 0,
                 Expect(102, 30, 0, 0, 0, 0, "MUSICALSymbols")},
        FontCase{"no entry selected", {25, 70, 5, 0}, -1, 0, 0, 0,
                 Expect(102, 30, 0, 0, 0, 0, "")}));
// clang-format on

TEST(FontBuilder, FaceListHasFortyNamesThatFitTheFaceField) {
    ASSERT_EQ(FaceNames().size(), 40);
    EXPECT_EQ(FaceNames().front(), "Arial");
    // The bound is strict because LF_FACESIZE includes the terminating null.
    for (const QString& name : FaceNames())
        EXPECT_LT(name.size(), LF_FACESIZE) << name.toStdString();
    // Entries run from 0 to 39, so 40 is the first index past the end.
    EXPECT_EQ(FaceNameAt(40), "");
}

TEST(FontBuilder, ApplyInstallsTheBuiltFontOnTheCanvas) {
    Bitmap picture(10, 10);
    LetteringSettings s;
    s.face.clear();
    ApplyTextFont(picture.canvas(), s);
    EXPECT_EQ(picture.canvas().font()->description().lfHeight, 102);
    EXPECT_EQ(picture.canvas().font()->description().faceName(), "");
    // Even with an empty face name the canvas must end up with a font that can measure text.
    EXPECT_GT(picture.canvas().TextExtent("Hello").width(), 0);
}

}  // namespace
}  // namespace rovedaru

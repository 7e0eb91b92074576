// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "TestImages.h"
#include "render/RenderPass.h"

#include <QPainter>

#include "TestNames.h"

#include <gtest/gtest.h>

#include <cctype>

namespace rovedaru {
namespace {

using test::CountPixels;

// The helpers measure this text with Extent, so their expected positions hold only while s.text is
// still kText.
const QString kText = QStringLiteral("Введите текст");
// Both sides are odd and larger than the text, so centring divides with whole numbers: the helper
// and the pass must drop the same half pixel for their positions to agree.
const QSize kImage(821, 349);

// The start state after the window is created and activated, on a white
// backdrop the size of the picture.
class RenderPassTest : public testing::Test {
protected:
    // The settings not set here keep their defaults, and the tests count on two of them: trail 33
    // gives layers -1 to 33, and intensity 5 gives their greys. The picture is left empty, as the
    // pass itself gives it the backdrop's size.
    void SetUp() override {
        s.direction = TrailDirection::Right;
        s.trailColour = clGray;
        s.text = kText;
        backdrop = std::make_unique<Bitmap>(kImage.width(), kImage.height());
    }

    // Draws one pass and returns its caption. The carry is kept from call to call, so a second
    // Pass sees the layer count the first one left; tests that need a settled halfLayer call it
    // twice. Clearing the trace first leaves only the latest pass in it, which is what the size
    // checks count.
    QString Pass() {
        trace.clear();
        return RenderPass(s, carry, {kImage}, backdrop.get(), picture, &trace);
    }

    // Measures with the font the pass has put on the picture's canvas, so it tells something only
    // after a Pass.
    QSize Extent() { return picture.canvas().TextExtent(kText); }

    // Where the cell of `layer` must stand in a pass with this halfLayer.
    QPoint Expected(int layer, int halfLayer) {
        const QSize e = Extent();
        // The enum's value serves as the sign of the sideways step. Right counts as 1, which is
        // why the default trail moves by the same amount in x and y.
        const int direction = int(s.direction);
        // The product is formed before the division by 100, which cuts toward zero: with trail 33,
        // layer 3 gives 99 / 100 = 0, layer 4 gives 132 / 100 = 1, and layer -1 gives 0 as well.
        // Dividing earlier would lose the offset altogether. The trail comes from the carry, not
        // from the settings, so a change to s.trail counts here only once a pass has taken it.
        return QPoint((kImage.width() - e.width()) / 2 - layer * direction * carry.trail / 100 +
                          halfLayer + s.shiftX + SlopeDX(s.slope),
                      (kImage.height() - e.height()) / 2 - layer * carry.trail / 100 + halfLayer +
                          s.shiftY + SlopeDY(s.slope));
    }

    LetteringSettings s;
    // Lives as long as the test does and is changed by each pass: it brings the last layer number,
    // the trail length and the face's shades over to the next one.
    PassCarry carry;
    std::unique_ptr<Bitmap> backdrop;
    Bitmap picture;
    // One entry for each trail layer in drawing order, starting at layer -1, so layer n is found
    // at index n + 1. The face has no entry.
    std::vector<LayerTrace> trace;
};

// The odd values tell this rounding from the others: 33 / 2 = 16.5 goes down to 16 while 35 / 2 =
// 17.5 goes up to 18. Below zero, -1 gives 0 and -3 gives -2, so neither cutting nor rounding down
// would pass.
TEST(RenderPassRules, HalvingRoundsHalvesToEven) {
    const std::pair<int, int> cases[] = {{0, 0},   {1, 0},   {3, 2},  {5, 2},   {33, 16},
                                         {34, 17}, {35, 18}, {-1, 0}, {-3, -2}, {-5, -2}};
    for (auto [value, half] : cases) EXPECT_EQ(HalveToEven(value), half) << value;
}

// The cases fit adding layer * intensity / 2, without its fraction, to each channel. Grey 128 at
// layer 33 and intensity 5 gains 82 and becomes 210. Above 255 a channel is capped, as in 250 + 6,
// but below zero it wraps: black at layer -1 gets 0 - 2 = 254, nearly white.
TEST(RenderPassRules, LayerColourBrightensCapsAndWraps) {
    struct Case {
        TColor shadow;
        int layer, intensity;
        TColor expected;
        // clang-format off
    } cases[] = {
        {clGray, -1, 5, RGB(126, 126, 126)}, {clGray, 0, 5, clGray},
        {clGray, 1, 5, RGB(130, 130, 130)},  {clGray, 2, 5, RGB(133, 133, 133)},
        {clGray, 33, 5, RGB(210, 210, 210)}, {clBlack, -1, 5, RGB(254, 254, 254)},
        {clBlack, 10, 50, RGB(250, 250, 250)}, {clBlack, 11, 50, clWhite},
        {RGB(10, 100, 250), 3, 4, RGB(16, 106, 255)},
        {kNoPixel, 0, 5, clBlack},  // system index 255: not in the table, black
        {clGray, 7, 0, clGray},
    };
    // clang-format on
    for (const Case& k : cases)
        EXPECT_EQ(LayerColorOf(k.shadow, k.layer, k.intensity), k.expected)
            << std::hex << k.shadow << std::dec << " layer " << k.layer;
}

// A pass centres its trail by half the layer number that the pass before it ended on, so a change
// of trail length reaches the position one pass late. The order of the four passes is the point of
// the test.
TEST_F(RenderPassTest, HalfLayerComesFromThePreviousPass) {
    Pass();
    EXPECT_EQ(carry.halfLayer, 0);
    // The count stands one past the last layer drawn, 33, which is also the number the face is
    // placed by.
    EXPECT_EQ(carry.layer, 34);
    EXPECT_EQ(trace.front().position, Expected(-1, 0));
    Pass();
    EXPECT_EQ(carry.halfLayer, 17);
    EXPECT_EQ(carry.layer, 34);
    EXPECT_EQ(trace.front().position, Expected(-1, 17));
    // A new trail length is used for the layers, the old one for halfLayer.
    s.trail = 0;
    Pass();
    // Still half of the 34 left by the long trail, though this pass itself draws only layers -1
    // and 0 and ends on 1.
    EXPECT_EQ(carry.halfLayer, 17);
    EXPECT_EQ(carry.layer, 1);
    Pass();
    // Now half of 1, which rounds to the even 0.
    EXPECT_EQ(carry.halfLayer, 0);
}

TEST_F(RenderPassTest, DefaultPassDrawsThirtyFiveLayersThenTheFace) {
    Pass();
    // The first pass only settles the carry. This second one is drawn with halfLayer 17, as the
    // face position worked out below expects.
    const QString caption = Pass();
    ASSERT_EQ(trace.size(), 35u);
    EXPECT_EQ(trace.front().layer, -1);
    EXPECT_EQ(trace.back().layer, 33);
    // clang-format off
    const std::pair<int, TColor> colours[] = {{-1, RGB(126, 126, 126)}, {0, RGB(128, 128, 128)},
                                              {1, RGB(130, 130, 130)},  {2, RGB(133, 133, 133)},
                                              {33, RGB(210, 210, 210)}};
    // clang-format on
    for (auto [layer, colour] : colours) EXPECT_EQ(trace[size_t(layer + 1)].color, colour) << layer;
    // The carry keeps the colour of the last trail layer, not that of the face drawn after it.
    EXPECT_EQ(carry.layerColour, RGB(210, 210, 210));
    // Offsets: 0 for layers -1..3, 1 for 4..6, 2 for 7..9, 10 for layer 33.
    const QPoint start = trace.front().position;
    // Both sides of each change of offset are checked, as 3 * 33 / 100 = 0 but 4 * 33 / 100 = 1,
    // and 6 * 33 / 100 = 1 but 7 * 33 / 100 = 2. Rounding to nearest instead of cutting would fail
    // at layer 3.
    const std::pair<int, int> offsets[] = {{3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}, {33, 10}};
    for (auto [layer, offset] : offsets)
        EXPECT_EQ(trace[size_t(layer + 1)].position, start - QPoint(offset, offset)) << layer;
    EXPECT_EQ(carry.layer, 34);
    EXPECT_EQ(caption, QStringLiteral("Выберите цвет тени: R=0,G=0, B=0, Height= 33"));

    // The face stands at offset 11 plus halfLayer 17, in black over the trail:
    // its fully covered pixels are exactly those of the face drawn alone there.
    const QSize e = Extent();
    // Written out by hand, so that the check of Expected on the next statement does not rest on
    // Expected's own arithmetic: 34 * 33 / 100 = 11.
    const QPoint face((kImage.width() - e.width()) / 2 - 11 + 17,
                      (kImage.height() - e.height()) / 2 - 11 + 17);
    EXPECT_EQ(face, Expected(34, 17));
    Bitmap alone(kImage.width(), kImage.height());
    alone.canvas().setBrushStyle(BrushStyle::Clear);
    // Takes the very font the pass chose, so a difference can come only from where or how the face
    // was drawn.
    alone.canvas().setFont(picture.canvas().font());
    alone.canvas().setFontColor(clBlack);
    alone.canvas().TextOut(face.x(), face.y(), kText);
    // Only pure black is compared. The trail's greys start at 126 and the edges of the face blend
    // with what lies under them, so those pixels differ between the two pictures by nature.
    int mismatches = 0;
    for (int y = 0; y < kImage.height(); ++y)
        for (int x = 0; x < kImage.width(); ++x)
            mismatches += (alone.pixel(x, y) == clBlack) != (picture.pixel(x, y) == clBlack);
    EXPECT_EQ(mismatches, 0);
    // Two pictures without a face would also match each other, so the face must be shown to be
    // there.
    EXPECT_GT(CountPixels(picture, clBlack), 500);
    EXPECT_GT(CountPixels(picture, RGB(210, 210, 210)), 0);  // the last trail layer shows
    if (HasFailure()) {
        test::SaveForInspection(picture, "default_pass");
        test::SaveForInspection(alone, "default_face_alone");
    }
}

// Even with no length the loop runs from -1 to 0, giving two layers on the same spot. The second
// pass is needed to show that the layer number 1 left by the first halves to 0.
TEST_F(RenderPassTest, TrailZeroDrawsTwoLayersAtOffsetZero) {
    s.trail = 0;
    Pass();
    Pass();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].position, trace[1].position);
    EXPECT_EQ(carry.layer, 1);
    EXPECT_EQ(carry.halfLayer, 0);
    EXPECT_EQ(trace[0].position, Expected(0, 0));
}

TEST_F(RenderPassTest, NegativeTrailRunsTheOtherWay) {
    s.trail = -50;
    Pass();
    Pass();
    // Layers -1 to 50: the length of the trail sets their number, and its sign only the way they
    // run.
    ASSERT_EQ(trace.size(), 52u);
    const QPoint start = trace.front().position;
    // 1 * -50 / 100 is cut to 0 and not rounded down to -1, so the first visible step comes at
    // layer 2.
    EXPECT_EQ(trace[2].position, start);                 // layer 1: offset 0
    EXPECT_EQ(trace[3].position, start + QPoint(1, 1));  // layer 2: offset -1
    EXPECT_EQ(carry.layer, 51);
    EXPECT_EQ(Expected(51, carry.halfLayer), start + QPoint(25, 25));  // the face, offset -25
    // Half of 51 is 25.5, which goes to the even 26. It is already part of start, so it drops out
    // of the comparison with the face above.
    EXPECT_EQ(carry.halfLayer, 26);
}

// Layer -1 of a black trail wraps to 254 and is drawn first. At trail 33 its offset is cut to 0,
// so layer 0 covers it completely; at trail 100 it is a full -1, and the layer stands out one
// pixel to the right and below.
TEST_F(RenderPassTest, BlackTrailShowsItsWrappedFringeOnlyAtFullLength) {
    s.trailColour = clBlack;
    for (const int trail : {33, 100}) {
        s.trail = trail;
        // The face is left out so that the fringe is covered by nothing but the trail's own
        // layers.
        s.faceOff = true;
        Pass();
        EXPECT_EQ(trace[0].color, RGB(254, 254, 254));
        EXPECT_EQ(trace[1].color, clBlack);
        const int fringe = CountPixels(picture, RGB(254, 254, 254));
        if (trail == 100) {
            EXPECT_EQ(trace[0].position, trace[1].position + QPoint(1, 1));
            EXPECT_GT(fringe, 20);
        } else {
            EXPECT_EQ(trace[0].position, trace[1].position);
            EXPECT_EQ(fringe, 0);
        }
    }
}

TEST_F(RenderPassTest, IntensityFiftyTurnsLayersWhiteFromLayerEleven) {
    s.trailColour = RGB(0, 0, 0);
    s.trail = 100;
    s.intensity = 50;
    Pass();
    // Layers -1 to 100, which is trail + 2.
    ASSERT_EQ(trace.size(), 102u);
    // Layer 10 adds 10 * 50 / 2 = 250, just under the cap. Layer 11 would add 275 and is held at
    // 255, and so are the layers after it.
    EXPECT_EQ(trace[11].color, RGB(250, 250, 250));  // layer 10
    for (size_t i = 12; i < trace.size(); ++i) EXPECT_EQ(trace[i].color, clWhite) << i;
    EXPECT_EQ(carry.intensity, 50);
}

TEST_F(RenderPassTest, FaceOffDrawsTheTrailOnly) {
    s.faceOff = true;
    s.faceColour = RGB(1, 2, 3);
    // A marker value that the face colour does not contain: if the face were drawn, its red, 1,
    // would replace the 9.
    carry.shadeR = 9;
    Pass();
    EXPECT_EQ(trace.size(), 35u);
    EXPECT_EQ(CountPixels(picture, RGB(1, 2, 3)), 0);
    // The shades in the carry are written when the face is drawn, so with the face off the caption
    // goes on telling the earlier ones.
    EXPECT_EQ(carry.shadeR, 9);  // DrawFace did not run
    // The picker's redraw draws the face anyway, where the pass would have.
    DrawFace(s, carry, picture.canvas(), kImage);
    EXPECT_GT(CountPixels(picture, RGB(1, 2, 3)), 500);
    // The direct call does take the face's colour into the carry: 2 is the green of RGB(1, 2, 3).
    EXPECT_EQ(carry.shadeG, 2);
}

TEST_F(RenderPassTest, EmptyTextLeavesTheBackdropAsItWas) {
    // A coloured patch on the white ground makes the comparison tell a copied backdrop from a
    // picture merely cleared to white.
    backdrop->canvas().setBrushColor(RGB(20, 40, 60));
    backdrop->canvas().FillRect(QRect(100, 50, 300, 200));
    s.text.clear();
    Pass();
    EXPECT_EQ(picture.image(), backdrop->image());
    // The layers are counted off by the trail length alone, so an empty text still runs through
    // all 35 and leaves the carry as a pass with text would.
    EXPECT_EQ(trace.size(), 35u);
}

TEST_F(RenderPassTest, PictureIsACopyThatLeavesTheBackdropAlone) {
    Pass();
    // A new Bitmap is white all over, so one pixel drawn into the backdrop instead of the picture
    // would lower this count.
    EXPECT_EQ(CountPixels(*backdrop, clWhite), kImage.width() * kImage.height());
    EXPECT_EQ(picture.size(), kImage);
    EXPECT_EQ(picture.canvas().brushStyle(), BrushStyle::Clear);
    // The picture's canvas keeps the pass's font afterwards. Extent, and the redraw of the face
    // alone, rely on that.
    EXPECT_EQ(picture.canvas().font()->description().lfHeight, 102);
}

TEST_F(RenderPassTest, ShiftsAndSlopeMoveEveryLayer) {
    s.shiftX = -40;
    s.shiftY = 25;
    s.slope = -3;  // every layer 9 to the right and 9 up
    Pass();
    EXPECT_EQ(trace.front().position, Expected(-1, 0));
    // The settings are cleared only after the pass, while the trace keeps the moved positions.
    // Expected now gives the unmoved place, so the difference is the whole move, (-31, 16),
    // checked against plain numbers and not through SlopeDX and SlopeDY again.
    s.slope = 0;
    s.shiftX = s.shiftY = 0;
    EXPECT_EQ(trace.front().position - Expected(-1, 0), QPoint(-40 + 9, 25 - 9));
}

TEST(ShowShade, WritesTheCaptionAndTakesTheSlidersUnderTheSizeTest) {
    PassCarry carry;
    carry.shadeR = 255;
    carry.shadeG = 7;
    carry.shadeB = 0;
    LetteringSettings s;
    s.trail = -42;
    s.intensity = 12;
    // The picture is not wider than 820 - 20 = 800, but its height of 500 is under 800 - 20 = 780.
    // One of the two is enough for the sliders to be taken.
    EXPECT_EQ(ShowShade(carry, s, SlidersTaken(QSize(800, 500), QSize(820, 800))),
              QStringLiteral("Выберите цвет тени: R=255,G=7, B=0, Height= -42"));
    EXPECT_EQ(carry.trail, -42);
    EXPECT_EQ(carry.intensity, 12);
    // Picture neither wider than the window - 20 nor shorter than its height - 20.
    carry.trail = 1;
    (void)ShowShade(carry, s, SlidersTaken(QSize(800, 790), QSize(820, 800)));
    // Width 800 is not over 800 and height 790 is not under 780, so the carry keeps the marker 1
    // although the settings say -42.
    EXPECT_EQ(carry.trail, 1);
    (void)ShowShade(carry, s, SlidersTaken(QSize(801, 790), QSize(820, 800)));
    // One pixel more in width, 801, is enough: the comparison is strict.
    EXPECT_EQ(carry.trail, -42);
}

}  // namespace
}  // namespace rovedaru

namespace rovedaru {
namespace {

// The effects' settings of a case: each off by default.
struct Effects {
    // Several constants below fill these fields by position, so a field put in between or moved
    // would silently give their numbers another meaning. New ones belong at the end, with a
    // default that draws nothing.
    int outline = 0;
    TColor outlineColour = clBlack;
    OutlineAround outlineAround = OutlineAround::Lettering;
    // clNone stands for no ramp, as black or any other real colour would be a valid end for the
    // trail.
    TColor trailEndColour = clNone;
    int fade = 0;
    int spacing = 0;
    int shadowBlur = 0;
    int glow = 0;
    OutlineAround glowAround = OutlineAround::Lettering;
    TColor faceGradientColour = clNone;
    int arc = 0;
    // In percent of the face's size, so off is 100 here and not 0.
    int trailScale = 100;
};

// The batched pass against drawing one layer after the other.
struct DrawingCase {
    // Names the case in the test's name, in failure messages and in the files of saved pictures,
    // so it must differ from case to case.
    const char* what;
    int trail, intensity, slope;
    TColor shadow;
    // With mono the backdrop is turned to two colours before the pass.
    bool mono, faceOff;
    Effects effects = {};
};

// Every effect on: an outline around the lettering, a ramp to blue that
// fades, and spacing.
constexpr Effects kAllEffects{6, RGB(250, 200, 0), OutlineAround::Lettering, RGB(0, 0, 255), 60,
                              10};
constexpr Effects kFaceOutline{3, RGB(250, 200, 0), OutlineAround::Face, clNone, 0, -4};
// A long trail hides most of the outline under it, and one that fades out
// all the way has layers with no opacity at all.
constexpr Effects kOutlineOnly{6, RGB(250, 200, 0)};
// The trail end stays clNone, so the layers lose opacity without changing toward another colour.
constexpr Effects kFadeAway{4, RGB(250, 200, 0), OutlineAround::Lettering, clNone, 100, 0};
// The soft ones: a shadow, a glow around the lettering or the face, and a
// face in a gradient, alone and over every other effect.
constexpr Effects kShadow{.shadowBlur = 12};
constexpr Effects kGlowAroundFace{.glow = 8, .glowAround = OutlineAround::Face};
constexpr Effects kGradient{.faceGradientColour = RGB(0, 90, 255)};
// Filled by position down to the face's gradient. The arc and the trail's scale are left at their
// defaults, so the soft effects are tried here on straight, parallel lettering.
constexpr Effects kEverySoftEffect{
    6, RGB(250, 200, 0),         OutlineAround::Lettering, RGB(0, 0, 255), 60, 10, 12,
    8, OutlineAround::Lettering, RGB(0, 90, 255)};
// Bent, each glyph turned its own way, alone and with every effect.
constexpr Effects kArc{.arc = 180};
// The fields are named because the soft effects between spacing and arc are skipped. Named fields
// must keep the order of the struct.
constexpr Effects kArcAndAllEffects{.outline = 6,
                                    .outlineColour = RGB(250, 200, 0),
                                    .outlineAround = OutlineAround::Lettering,
                                    .trailEndColour = RGB(0, 0, 255),
                                    .fade = 60,
                                    .spacing = 10,
                                    .arc = -240};
// A trail in perspective: alone, and with every effect.
constexpr Effects kPerspective{.trailScale = 50};
constexpr Effects kPerspectiveAll{.outline = 6,
                                  .outlineColour = RGB(250, 200, 0),
                                  .outlineAround = OutlineAround::Lettering,
                                  .trailEndColour = RGB(0, 0, 255),
                                  .fade = 60,
                                  .spacing = 10,
                                  .trailScale = 30};

// GoogleTest finds this by the argument's type and prints the case by its name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.what; }

class BatchedDrawing : public testing::TestWithParam<DrawingCase> {};

// The plain way of drawing serves as the measure for the batched one. Settings, backdrop and carry
// are built anew for each of the two, so nothing the first drawing leaves behind can reach the
// second.
TEST_P(BatchedDrawing, GivesTheLayerByLayerPicture) {
    const DrawingCase& k = GetParam();
    Bitmap pictures[2];
    for (int i = 0; i < 2; ++i) {
        LetteringSettings s;
        s.direction = TrailDirection::Right;
        s.trailColour = k.shadow;
        s.faceColour = RGB(200, 30, 60);
        s.slope = k.slope;
        s.text = kText;
        s.faceOff = k.faceOff;
        s.trail = k.trail;
        s.intensity = k.intensity;
        s.outline = k.effects.outline;
        s.outlineColour = k.effects.outlineColour;
        s.outlineAround = k.effects.outlineAround;
        s.trailEndColour = k.effects.trailEndColour;
        s.fade = k.effects.fade;
        s.spacing = k.effects.spacing;
        s.shadowBlur = k.effects.shadowBlur;
        s.glow = k.effects.glow;
        s.glowAround = k.effects.glowAround;
        s.faceGradientColour = k.effects.faceGradientColour;
        s.arc = k.effects.arc;
        s.trailScale = k.effects.trailScale;
        Bitmap backdrop(kImage.width(), kImage.height());
        backdrop.canvas().setBrushColor(RGB(40, 160, 90));
        // Colours the left 300 columns and leaves the rest white, so the lettering crosses from
        // one ground to the other and blended edges and faded layers are compared over both.
        backdrop.canvas().FillRect(QRect(0, 0, 300, 349));
        if (k.mono) backdrop.setPixelFormat(PixelFormat::Mono);
        PassCarry carry;
        const PassDrawing drawing = i == 0 ? PassDrawing::Batched : PassDrawing::LayerByLayer;
        // The second pass starts from the carry of the first, so the compared pictures are drawn
        // with a settled halfLayer and into a bitmap that already holds a picture.
        for (int pass = 0; pass < 2; ++pass)
            (void)RenderPass(s, carry, {kImage}, &backdrop, pictures[i], nullptr, drawing);
    }
    // Compared without any tolerance: a single channel off by one fails, which also rules out
    // batching that rounds a blend differently.
    EXPECT_EQ(pictures[0].image(), pictures[1].image());
    if (HasFailure()) {
        test::SaveForInspection(pictures[0], QString("batched_%1").arg(k.what).replace(' ', '_'));
        test::SaveForInspection(pictures[1], QString("layered_%1").arg(k.what).replace(' ', '_'));
    }
}

// After its name each case gives trail, intensity, slope, trail colour, two colours or not, face
// off or not, and the effects. Effects are paired with long, negative and sloped trails because
// those change which layers overlap and which parts of them stay visible.
INSTANTIATE_TEST_SUITE_P(
    Settings, BatchedDrawing,
    testing::Values(
        DrawingCase{"default", 33, 5, 0, clGray, false, false},
        DrawingCase{"trail 0", 0, 5, 0, clGray, false, false},
        DrawingCase{"trail -33", -33, 5, 0, clGray, false, false},
        DrawingCase{"trail 100 slope 45", 100, 5, 45, clGray, false, false},
        DrawingCase{"trail -100 slope -90", -100, 5, -90, clGray, false, false},
        DrawingCase{"intensity 0", 33, 0, 0, RGB(0, 0, 128), false, false},
        DrawingCase{"intensity 50", 100, 50, 0, RGB(128, 0, 0), false, false},
        DrawingCase{"black trail fringe", 100, 5, 0, clBlack, false, false},
        DrawingCase{"two colours", 33, 5, 30, clGray, true, false},
        DrawingCase{"face off", 33, 5, 0, clGray, false, true},
        DrawingCase{"every effect", 33, 5, 0, clGray, false, false, kAllEffects},
        DrawingCase{"every effect slope 45 trail -100", -100, 5, 45, clGray, false, false,
                    kAllEffects},
        DrawingCase{"every effect two colours", 33, 5, 0, clGray, true, false, kAllEffects},
        DrawingCase{"every effect face off", 33, 5, 0, clGray, false, true, kAllEffects},
        DrawingCase{"outline around the face", 33, 5, 20, clGray, false, false, kFaceOutline},
        DrawingCase{"outline around the face trail 100", 100, 5, 0, clGray, false, false,
                    kFaceOutline},
        DrawingCase{"outline trail 100", 100, 5, 0, clGray, false, false, kOutlineOnly},
        DrawingCase{"outline trail -70 slope 60", -70, 5, 60, clGray, false, false, kOutlineOnly},
        DrawingCase{"every effect trail 37 slope -30", 37, 5, -30, clGray, false, false,
                    kAllEffects},
        DrawingCase{"fading away trail 100", 100, 5, 10, clGray, false, false, kFadeAway},
        DrawingCase{"soft shadow", 33, 5, 0, clGray, false, false, kShadow},
        DrawingCase{"glow around the face", 60, 5, 20, clGray, false, false, kGlowAroundFace},
        DrawingCase{"gradient face", 33, 5, -20, clGray, false, false, kGradient},
        DrawingCase{"every soft effect", 50, 5, 10, clGray, false, false, kEverySoftEffect},
        DrawingCase{"every soft effect two colours", 50, 5, 10, clGray, true, false,
                    kEverySoftEffect},
        DrawingCase{"every soft effect face off", 50, 5, 10, clGray, false, true, kEverySoftEffect},
        DrawingCase{"arc 180", 33, 5, 0, clGray, false, false, kArc},
        DrawingCase{"arc -240 every effect slope 30", 50, 5, 30, clGray, false, false,
                    kArcAndAllEffects},
        DrawingCase{"trail scale 50", 100, 5, 0, clGray, false, false, kPerspective},
        DrawingCase{"trail scale 30 every effect trail -70 slope 30", -70, 5, 30, clGray, false,
                    false, kPerspectiveAll},
        DrawingCase{"trail scale 30 every effect two colours", 60, 5, 0, clGray, true, false,
                    kPerspectiveAll}),
    [](const testing::TestParamInfo<DrawingCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the case's
        // text, with its spaces and minus signs, cannot be used as it is.
        return test::TestName(info.param.what);
    });

TEST(TextOutput, MaskMatchesTheToolkitsPathFilling) {
    // The mask laid at a whole-pixel offset must cover as filling the outline
    // there does: antialiasing is translation-invariant for whole pixels.
    LOGFONT lf;
    lf.lfHeight = 102;
    lf.lfWidth = 30;
    // In tenths of a degree, counter-clockwise.
    lf.lfEscapement = 280;
    lf.setFaceName("Liberation Sans");
    const auto font = Font::Create(lf);
    Bitmap ours(600, 400), painted(600, 400);
    ours.canvas().setBrushStyle(BrushStyle::Clear);
    ours.canvas().setFont(font);
    ours.canvas().setFontColor(RGB(10, 20, 200));
    // The point is a whole pixel in both directions, as the comparison needs, and the painter
    // below moves its origin to the same one.
    ours.canvas().TextOut(123, 277, kText);
    {
        // The block ends the painter before the image is compared.
        QPainter p(&painted.image());
        p.setRenderHint(QPainter::Antialiasing);
        // Moving comes before turning, so the text turns about its own starting point and not
        // about the corner of the image.
        p.translate(123, 277);
        // The painter counts clockwise with y pointing down, so the font's 280 tenths become -28
        // degrees.
        p.rotate(-28);
        p.fillPath(font->TextPath(kText), QColor(10, 20, 200));
    }
    // Turned glyphs are each placed to a sixteenth of a pixel, and glyphs
    // that overlap add up: coverage moves a little on edge pixels only.
    EXPECT_TRUE(test::ImagesMatch(
        ours, painted, {.tolerance = 0, .allowedPixels = 600 * 400 / 50, .ceiling = 64}));
}

}  // namespace
}  // namespace rovedaru

namespace rovedaru {
namespace {

// A trail in perspective, planned on a picture of kImage, each layer then
// drawn alone in black on white to find its ink.
class PerspectiveTrail : public testing::Test {
protected:
    void SetUp() override {
        s.direction = TrailDirection::Right;
        s.text = kText;
        // Gives layers -1 to 40, the forty-two that the bounds on the steps are chosen for.
        s.trail = 40;
    }

    // Each plan starts from a fresh carry, so halfLayer is the same in all of them and plans of
    // different scale can be compared place by place. Planning also sets up the font and layout on
    // the picture's canvas, which InkOf reads, so a Plan must come first.
    LetteringPlan Plan(int trailScale) {
        s.trailScale = trailScale;
        PassCarry carry;
        return PlanLettering(s, carry, {kImage}, picture.canvas());
    }

    // Returns the smallest rectangle around all pixels that are not pure white, faint edges
    // included, or an empty one if nothing was drawn. The layer is taken by value, so making it
    // black does not change the plan.
    QRect InkOf(Canvas::TextLayer layer) {
        Bitmap alone(kImage.width(), kImage.height());
        Canvas& c = alone.canvas();
        c.setFont(picture.canvas().font());
        // The layout must go along with the font, or the glyphs could be placed otherwise than the
        // plan meant.
        c.setTextLayout(picture.canvas().textLayout());
        c.setBrushStyle(BrushStyle::Clear);
        layer.color = clBlack;
        c.TextOutLayers(s.text, {layer});
        // Starts as a null rectangle, which adds nothing when united with the first pixel found.
        QRect ink;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (alone.pixel(x, y) != clWhite) ink |= QRect(x, y, 1, 1);
        return ink;
    }

    LetteringSettings s;
    Bitmap picture{kImage.width(), kImage.height()};
};

TEST_F(PerspectiveTrail, FarLayerIsHalfTheFaceAtFiftyAndKeepsTheParallelMiddle) {
    const LetteringPlan parallel = Plan(100);
    // Measured before the next Plan, while the canvas is still as the parallel plan left it. The
    // front of the trail is its far end, the back is the layer beside the face.
    const QRect parallelFar = InkOf(parallel.trail.front());
    const LetteringPlan plan = Plan(50);
    ASSERT_TRUE(plan.face);
    EXPECT_EQ(plan.trail.front().scale, 0.5);
    const QRect face = InkOf(*plan.face), far = InkOf(plan.trail.front());
    // Stops here if the far layer left no ink, since its size and middle would then mean nothing.
    ASSERT_FALSE(far.isEmpty());
    // The two pixels allow for glyph edges that fall between whole pixels, at both ends of the
    // text.
    EXPECT_NEAR(far.width(), face.width() / 2.0, 2.0);
    EXPECT_NEAR(far.height(), face.height() / 2.0, 2.0);
    // Shrunk about its own middle, inside the parallel copy it stands for.
    EXPECT_LE((QPointF(far.center()) - QPointF(parallelFar.center())).manhattanLength(), 2.0);
    EXPECT_TRUE(parallelFar.contains(far));
    // Beside the face the scale is still 1, so perspective must leave that layer exactly where the
    // parallel trail has it.
    EXPECT_EQ(InkOf(plan.trail.back()), InkOf(parallel.trail.back()));
}

TEST_F(PerspectiveTrail, LayersShrinkStepByStepTowardTheFarEnd) {
    const LetteringPlan plan = Plan(30);
    // From the layer beside the face back to the far end.
    QRect nearer = InkOf(*plan.face);
    // The face's own scale, against which the first layer of the walk is compared.
    double scale = 1.0;
    int steps = 0;
    for (auto l = plan.trail.rbegin(); l != plan.trail.rend(); ++l) {
        const QRect ink = InkOf(*l);
        EXPECT_LE(l->scale, scale);
        EXPECT_LE(ink.width(), nearer.width()) << l->scale;
        EXPECT_LE(ink.height(), nearer.height()) << l->scale;
        // Counts a step only where the scale really drops; neighbouring layers that share a scale,
        // and so a mask, add nothing.
        steps += l->scale < scale;
        scale = l->scale;
        nearer = ink;
    }
    EXPECT_DOUBLE_EQ(plan.trail.back().scale, 1.0);
    EXPECT_DOUBLE_EQ(plan.trail.front().scale, 0.3);
    // A few masks serve the forty-two layers, but more than a couple.
    EXPECT_GE(steps, 8);
    // The upper bound keeps the number of differently sized masks limited however long the trail
    // is.
    EXPECT_LE(steps, kTrailScaleSteps);
}

TEST(TrailLayerScale, RunsFromTheFaceToTheFarEndInEvenSteps) {
    // At full size there are no steps, so the scale must come out as 1 without a division by their
    // number.
    EXPECT_EQ(TrailLayerScale(100, -1, 10, 0), 1.0);
    EXPECT_EQ(TrailLayerScale(50, 10, 10, 5), 1.0);
    EXPECT_EQ(TrailLayerScale(50, -1, 10, 5), 0.5);
    // Layer 5 lies five layers back from layer 10, and layer -1 lies eleven back. With one step
    // per layer it has lost 5 / 11 of the half that is to go, which leaves about 0.773.
    EXPECT_DOUBLE_EQ(TrailLayerScale(50, 5, 10, 11), 1.0 - 0.5 * 5 / 11);
    EXPECT_EQ(TrailScaleSteps(100, 40, 500), 0);
    EXPECT_EQ(TrailScaleSteps(50, 40, 20), 5);  // one step for two pixels
    // From layer 3 back to layer -1 there are four gaps. The 250 pixels to lose would allow far
    // more steps, so here the layers set the limit.
    EXPECT_EQ(TrailScaleSteps(50, 3, 500), 4);  // one per layer
    // Both the 1800 pixels to lose and the 101 gaps between layers would allow more, so the fixed
    // upper limit decides.
    EXPECT_EQ(TrailScaleSteps(10, 100, 2000), kTrailScaleSteps);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Keyframes: the easings against their curves, the settings at a time, the
// times placed, and the file form read and written back.
#include "render/Keyframes.h"
#include "render/LetteringEffects.h"
#include "render/Preset.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rovedaru {
namespace {

// The curve's progress at time t found another way than Eased does: the
// Bézier sampled densely along its parameter and the two samples around t
// joined by a straight line.
double CurveAt(double x1, double y1, double x2, double y2, double t) {
    // One coordinate of a cubic Bézier whose ends are 0 and 1: the term of the first end vanishes
    // and that of the last is s cubed.
    auto at = [](double p1, double p2, double s) {
        return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
    };
    constexpr int kSteps = 200000;
    double px = 0, py = 0;
    for (int i = 1; i <= kSteps; ++i) {
        const double s = double(i) / kSteps, x = at(x1, x2, s), y = at(y1, y2, s);
        // Stops at the first sample at or past t and takes y in proportion between it and the one
        // before. With control points (0,0) and (1,1), x equals y and the result is t. The x > px
        // test avoids dividing by zero when two samples share an x.
        if (x >= t) return x > px ? py + (y - py) * (t - px) / (x - px) : y;
        px = x, py = y;
    }
    // The last sample has x exactly 1, so this serves a t beyond it.
    return 1;
}

// The word is both parsed and compared with what EasingWord gives back, so it has to be in the
// form EasingWord writes, without spaces.
struct EasingCase {
    const char* word;
    double x1, y1, x2, y2;
};

// GoogleTest finds this by the argument's namespace and shows the word, not the bytes of the
// struct, when it prints a parameter.
void PrintTo(const EasingCase& c, std::ostream* os) { *os << c.word; }

// The last row has y values outside 0..1, which are allowed: a curve may overshoot, while x has to
// stay within 0..1.
const EasingCase kCurves[] = {
    {"linear", 0, 0, 1, 1},
    {"in", 0.42, 0, 1, 1},
    {"out", 0, 0, 0.58, 1},
    {"in-out", 0.42, 0, 0.58, 1},
    {"cubic-bezier(0.1,0.7,1,0.1)", 0.1, 0.7, 1, 0.1},
    {"cubic-bezier(0.3,-0.5,0.7,1.5)", 0.3, -0.5, 0.7, 1.5},
};

class EasingCurves : public testing::TestWithParam<EasingCase> {};
TEST_P(EasingCurves, FollowTheirCubicBezierAtAQuarterAHalfAndThreeQuarters) {
    const EasingCase& c = GetParam();
    const std::optional<Easing> ease = ParseEasing(QString::fromLatin1(c.word));
    ASSERT_TRUE(ease);
    EXPECT_EQ(EasingWord(*ease), c.word);
    // The ends are compared exactly, not within a tolerance, so that a segment starts and finishes
    // on its keyframes' own values.
    EXPECT_EQ(Eased(*ease, 0), 0);
    EXPECT_EQ(Eased(*ease, 1), 1);
    for (double t : {0.25, 0.5, 0.75})
        EXPECT_NEAR(Eased(*ease, t), CurveAt(c.x1, c.y1, c.x2, c.y2, t), 1e-6) << t;
}
// Makes a separate test of each row, numbered from 0 in the table's order.
INSTANTIATE_TEST_SUITE_P(Keyframes, EasingCurves, testing::ValuesIn(kCurves));

TEST(Keyframes, NamedEasingsHaveTheirKnownValues) {
    // Values the curves are known by; in-out is symmetric about its middle.
    EXPECT_NEAR(Eased(*ParseEasing("in"), 0.5), 0.3153, 1e-4);
    // This curve is "in" turned about the middle, so the two values add up to 1: 0.3153 + 0.6847.
    EXPECT_NEAR(Eased(*ParseEasing("out"), 0.5), 0.6847, 1e-4);
    EXPECT_NEAR(Eased(*ParseEasing("in-out"), 0.5), 0.5, 1e-9);
    EXPECT_NEAR(Eased(*ParseEasing("in-out"), 0.25) + Eased(*ParseEasing("in-out"), 0.75), 1, 1e-9);
    EXPECT_EQ(Eased(*ParseEasing("linear"), 0.3), 0.3);
    const Easing hold = *ParseEasing("hold");
    EXPECT_EQ(Eased(hold, 0.25), 0);
    EXPECT_EQ(Eased(hold, 0.999), 0);
    EXPECT_EQ(Eased(hold, 1), 1);
    EXPECT_EQ(EasingWord(hold), "hold");
    // Spaces around the numbers are accepted, and a curve written out equals the named easing with
    // the same control points.
    EXPECT_EQ(*ParseEasing("cubic-bezier( 0.42 , 0, 1,1)"), *ParseEasing("in"));
    // In order: no text, an unknown name, an x above 1, an x below 0, three numbers, no closing
    // bracket, a letter for a number, and an infinite y.
    for (const char* bad :
         {"", "ease", "cubic-bezier(1.1,0,1,1)", "cubic-bezier(0,0,-0.1,1)", "cubic-bezier(0,0,1)",
          "cubic-bezier(0,0,1,1", "cubic-bezier(a,0,1,1)", "cubic-bezier(0,inf,1,1)"})
        EXPECT_FALSE(ParseEasing(QString::fromLatin1(bad))) << bad;
}

TEST(Keyframes, TimesAreSecondsOrAPartOfTheWhole) {
    EXPECT_EQ(ParseKeyTime("1.5"), (KeyTime{1.5, false}));
    EXPECT_EQ(ParseKeyTime("1.5s"), (KeyTime{1.5, false}));
    EXPECT_EQ(ParseKeyTime("50%"), (KeyTime{50, true}));
    EXPECT_EQ(ParseKeyTime("100%"), (KeyTime{100, true}));
    // Refused here are a missing number, a negative time, a part above 100%, an unknown unit,
    // values that are not finite and a space before the unit.
    for (const char* bad : {"", "s", "%", "-1", "101%", "1.5m", "nan", "inf", "1 s"})
        EXPECT_FALSE(ParseKeyTime(QString::fromLatin1(bad))) << bad;
    // Seconds are written with their unit, although they are also read without it.
    EXPECT_EQ(KeyTimeWord({1.5, false}), "1.5s");
    EXPECT_EQ(KeyTimeWord({33.3, true}), "33.3%");
}

// The trail tells the keyframes apart. Without a time given, placing the keyframe is left to
// Timed.
WrittenKeyframe Look(int trail, std::optional<KeyTime> at = {}, const char* ease = "linear") {
    WrittenKeyframe k;
    k.settings.trail = trail;
    k.at = at;
    k.ease = *ParseEasing(QString::fromLatin1(ease));
    return k;
}

TEST(Keyframes, KeyframesWithoutATimeAreSpreadBetweenTheirNeighbours) {
    // Over 4 seconds, the untimed first and last keyframes take 0 and 4, and 75% is 3. The two
    // between 0 and 3 are spread evenly, at 1 and 2.
    const std::vector<Keyframe> k =
        Timed({Look(0), Look(10), Look(20), Look(30, KeyTime{75, true}), Look(40)}, 4);
    ASSERT_EQ(k.size(), 5u);
    const double at[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(k[size_t(i)].at, at[i]) << i;
    // A single frame has no time to place keyframes in.
    for (const Keyframe& one : Timed({Look(0), Look(10, KeyTime{50, true}), Look(20)}, 0))
        EXPECT_EQ(one.at, 0);
}

TEST(Keyframes, TimesOutOfOrderOrPastTheEndAreRefusedByTheirKeyframe) {
    struct Case {
        std::vector<WrittenKeyframe> written;
        // Counted from 0, and it names the refused keyframe. In the third case that is the one at
        // 100%, not the one after it that is left without room.
        std::size_t index;
        const char* reason;
    } cases[] = {
        {{Look(0), Look(1, KeyTime{2}), Look(2, KeyTime{1})},
         2,
         "1s is not later than the keyframe before it (at 2s)"},
        {{Look(0), Look(1, KeyTime{0})}, 1, "0s is not later than the keyframe before it (at 0s)"},
        {{Look(0), Look(1, KeyTime{100, true}), Look(2)},
         1,
         "100% leaves no time for the keyframes after it"},
        {{Look(0), Look(1, KeyTime{5})}, 1, "5s is past the end of the animation (3s)"},
    };
    // Each case is timed over 3 seconds, the length that the last reason quotes.
    for (const Case& c : cases) {
        try {
            (void)Timed(c.written, 3);
            ADD_FAILURE() << c.reason;
        } catch (const KeyTimeError& e) {
            EXPECT_EQ(e.index(), c.index) << c.reason;
            EXPECT_EQ(e.reason().toStdString(), c.reason);
        }
    }
}

TEST(Keyframes, SettingsAtATimeEaseNumbersAndColoursAndSwitchTheRest) {
    std::vector<Keyframe> k(3);
    k[1].at = 1, k[2].at = 3;
    k[0].settings.trail = 0, k[1].settings.trail = 40, k[2].settings.trail = 0;
    k[1].settings.faceColour = RGB(255, 0, 0);
    k[1].settings.text = QStringLiteral("one");
    // This copies the trail of 40 as well, so the trail has to be set back to 0 after it.
    k[2].settings = k[1].settings;
    k[2].settings.trail = 0;
    k[2].settings.bold = true;
    // A keyframe's easing governs the stretch that leads up to it: "in" runs from 0 to 1 second,
    // and hold from 1 to 3.
    k[2].ease = *ParseEasing("hold");
    k[1].ease = *ParseEasing("in");

    // A time before the first keyframe gives the first look unchanged, as a time past the last
    // gives the last look further down.
    EXPECT_EQ(SettingsAt(k, -1), k[0].settings);
    EXPECT_EQ(SettingsAt(k, 0), k[0].settings);
    const LetteringSettings half = SettingsAt(k, 0.5);
    // The eased progress is 0.3153, so 40 gives 12.6, rounded to 13.
    EXPECT_EQ(half.trail, std::lround(40 * Eased(*ParseEasing("in"), 0.5)));  // 13
    EXPECT_EQ(half.faceColour, MixOklab(clBlack, RGB(255, 0, 0), Eased(*ParseEasing("in"), 0.5)));
    EXPECT_EQ(half.text, "one");  // switched at the segment's midpoint in time
    // The switch goes by time and not by eased progress, which is still about 0.32 at the
    // midpoint.
    EXPECT_EQ(SettingsAt(k, 0.49).text, LetteringSettings().text);
    EXPECT_EQ(SettingsAt(k, 1), k[1].settings);
    // Held: the look before until the keyframe's time.
    EXPECT_EQ(SettingsAt(k, 2.99), k[1].settings);
    EXPECT_EQ(SettingsAt(k, 3), k[2].settings);
    EXPECT_EQ(SettingsAt(k, 9), k[2].settings);
    EXPECT_EQ(SettingsAt({k[0]}, 1), k[0].settings);
}

TEST(Keyframes, AFileIsReadAndWrittenBackTheSame) {
    const QByteArray file =
        "# a look that moves\n"
        "text = \"Hi\"\n"
        "trail = 0\n"
        "\n"
        "[keyframe at = 1s]\n"
        "trail = 60\n"
        "face-colour = #ff0000\n"
        "[keyframe]\n"
        "bold = true\n"
        "[ keyframe ease=cubic-bezier(0.1, 0.7, 1, 0.1)  at=75% ]\n"
        "text = \"Bye\"  # the last words\n"
        "[keyframe ease = hold]\n"
        "slope = 30\n";
    const std::vector<WrittenKeyframe> written = ParseKeyframes(file);
    // The settings before the first section header are a keyframe of their own, so four headers
    // give five keyframes.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0].settings.text, "Hi");
    EXPECT_EQ(written[1].at, (KeyTime{1}));
    // Lines are counted from 1, with the comment and the blank line included.
    EXPECT_EQ(written[1].line, 5);
    EXPECT_EQ(written[2].settings.trail, 60);  // each keyframe changes the one before
    EXPECT_TRUE(written[2].settings.bold);
    EXPECT_EQ(written[3].at, (KeyTime{75, true}));
    EXPECT_EQ(EasingWord(written[3].ease), "cubic-bezier(0.1,0.7,1,0.1)");
    EXPECT_EQ(written[4].ease, *ParseEasing("hold"));
    EXPECT_EQ(written[4].settings.text, "Bye");
    EXPECT_EQ(written[4].settings.slope, 30);

    // The third keyframe has no time and stands between 1s and 75% of 4 seconds, which is 3, so it
    // lands at 2.
    const std::vector<Keyframe> timed = Timed(written, 4);
    EXPECT_DOUBLE_EQ(timed[2].at, 2);
    EXPECT_DOUBLE_EQ(timed[3].at, 3);
    EXPECT_DOUBLE_EQ(timed[4].at, 4);
    const QByteArray again = WriteKeyframes(timed);
    // Times are written back in seconds, so 75% has become 3s, and a section lists only the
    // settings that differ from the keyframe before it.
    EXPECT_TRUE(
        again.endsWith("\n\n[keyframe at = 3s ease = cubic-bezier(0.1,0.7,1,0.1)]\n"
                       "text = \"Bye\"\n\n[keyframe at = 4s ease = hold]\nslope = 30\n"))
        << again.toStdString();
    // The timed keyframes are compared, not the written ones, whose times have changed form.
    EXPECT_EQ(Timed(ParseKeyframes(again), 4), timed) << again.toStdString();
    // A preset is a file of one keyframe, and reads as it always did.
    const LetteringSettings s = written[4].settings;
    ASSERT_EQ(ParseKeyframes(WritePreset(s)).size(), 1u);
    EXPECT_EQ(ParseKeyframes(WritePreset(s)).front().settings, s);
}

TEST(Keyframes, ABadSectionIsToldWithItsLine) {
    struct Case {
        const char* file;
        // The line at fault, which is not always the header's: in the last case it is that of the
        // setting inside the section.
        int line;
        const char* reason;
    } cases[] = {
        {"trail = 1\n[keyframe at = soon]\n", 2,
         "at: \"soon\" is not a time (seconds as 1.5s, or a part of the whole as 50%)"},
        {"[keyframe ease = bounce]\n", 1,
         "ease: \"bounce\" is not linear, in, out, in-out, hold or cubic-bezier(x1,y1,x2,y2) "
         "with x1 and x2 in 0..1"},
        {"\n\n[keyframe at = 1 at = 2]\n", 3, "at is given twice"},
        {"[keyframe speed = 2]\n", 1, "\"speed\" is not at or ease"},
        {"[keyframe at 1]\n", 1, "\"at 1\" is not \"at = TIME\" or \"ease = EASING\""},
        {"[frame]\n", 1, "\"[keyframe at = TIME ease = EASING]\" was expected"},
        {"[keyframe\n", 1, "\"[keyframe at = TIME ease = EASING]\" was expected"},
        {"[keyframe]\nslope = 91\n", 2, "slope: 91 is out of range (-90..90)"},
    };
    for (const Case& c : cases) {
        try {
            (void)ParseKeyframes(c.file);
            // Reached when nothing was thrown; without it, a bad section that was accepted would
            // pass unnoticed.
            ADD_FAILURE() << c.file;
        } catch (const PresetError& e) {
            EXPECT_EQ(e.line(), c.line) << c.file;
            EXPECT_EQ(e.reason().toStdString(), c.reason) << c.file;
        }
    }
}

}  // namespace
}  // namespace rovedaru

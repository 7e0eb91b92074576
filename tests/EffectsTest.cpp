// SPDX-License-Identifier: GPL-3.0-or-later
// What each effect adds to the lettering: the outline's ring, the trail's
// colour ramp and fade, letter spacing, and characters from other faces.
#include "platform/TextMask.h"
#include "render/LetteringEffects.h"
#include "render/LetteringSettings.h"
#include "render/RenderPass.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rovedaru {
namespace {

const QSize kPicture(420, 200);

LetteringSettings Plain() {
    LetteringSettings s;
    s.text = QStringLiteral("Ab");
    s.face = QStringLiteral("Liberation Sans");
    s.size = 60;
    s.trail = 0;
    return s;
}

Bitmap White() { return Bitmap(kPicture.width(), kPicture.height()); }

// Whether a pixel of `picture` within `radius` of (x, y) differs from white.
bool InkWithin(const Bitmap& picture, int x, int y, double radius) {
    const int r = int(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= radius * radius && picture.pixel(x + dx, y + dy) != clWhite &&
                picture.pixel(x + dx, y + dy) != kNoPixel)
                return true;
    return false;
}

TEST(Outline, IsTheOutlineColourUpToItsWidthFromTheEdgesAndNothingBeyond) {
    const LetteringSettings plain = Plain();
    const Bitmap without = RenderSettings(plain, White());
    for (OutlineAround around : {OutlineAround::Lettering, OutlineAround::Face}) {
        SCOPED_TRACE(int(around));
        LetteringSettings s = plain;
        s.outline = 5;
        s.outlineColour = RGB(255, 0, 0);
        s.outlineAround = around;
        const Bitmap with = RenderSettings(s, White());
        int ring = 0;
        for (int y = 0; y < kPicture.height(); ++y) {
            for (int x = 0; x < kPicture.width(); ++x) {
                if (without.pixel(x, y) != clWhite) continue;  // the lettering's own pixels
                if (InkWithin(without, x, y, 3.5)) {
                    ASSERT_EQ(with.pixel(x, y), RGB(255, 0, 0)) << x << "," << y;
                    ++ring;
                } else if (!InkWithin(without, x, y, 6.5)) {
                    ASSERT_EQ(with.pixel(x, y), clWhite) << x << "," << y;
                }
            }
        }
        EXPECT_GT(ring, 1000);
    }
    LetteringSettings none = plain;
    none.outlineColour = RGB(255, 0, 0);
    EXPECT_EQ(RenderSettings(none, White()).image(), without.image()) << "width 0 draws nothing";
}

TEST(Outline, AroundTheFaceGoesOverTheTrailAndAroundTheLetteringUnderIt) {
    LetteringSettings s = Plain();
    s.trail = 100;
    s.trailColour = RGB(0, 0, 200);
    s.intensity = 0;
    s.outline = 3;
    s.outlineColour = RGB(255, 0, 0);
    const Bitmap without = [&] {
        LetteringSettings plain = s;
        plain.outline = 0;
        return RenderSettings(plain, White());
    }();
    int overTrail = 0, underTrail = 0;
    for (OutlineAround around : {OutlineAround::Face, OutlineAround::Lettering}) {
        s.outlineAround = around;
        const Bitmap with = RenderSettings(s, White());
        for (int y = 0; y < kPicture.height(); ++y)
            for (int x = 0; x < kPicture.width(); ++x)
                if (without.pixel(x, y) == RGB(0, 0, 200) && with.pixel(x, y) == RGB(255, 0, 0))
                    ++(around == OutlineAround::Face ? overTrail : underTrail);
    }
    EXPECT_GT(overTrail, 500);
    EXPECT_EQ(underTrail, 0);
}

TEST(TrailColours, RunFromTheTrailColourBesideTheFaceToTheEndColourInOklab) {
    EXPECT_EQ(MixOklab(RGB(10, 200, 30), RGB(250, 0, 90), 0), RGB(10, 200, 30));
    EXPECT_EQ(MixOklab(RGB(10, 200, 30), RGB(250, 0, 90), 1), RGB(250, 0, 90));
    // Halfway from black to white in OKLab is a lightness of one half, which
    // sRGB writes as 99; a mix of the stored values would give 128.
    const TColor middle = MixOklab(clBlack, clWhite, 0.5);
    EXPECT_NEAR(GetRValue(middle), 99, 1);
    EXPECT_EQ(GetRValue(middle), GetGValue(middle));
    EXPECT_EQ(GetRValue(middle), GetBValue(middle));

    LetteringSettings s = Plain();
    s.direction = TrailDirection::Right;
    s.trailColour = RGB(200, 30, 60);
    s.trail = 40;
    s.intensity = 5;
    s.trailEndColour = RGB(0, 90, 255);
    const Bitmap backdrop(kPicture.width(), kPicture.height());
    PassCarry carry;
    std::vector<LayerTrace> trace;
    Bitmap picture;
    (void)RenderPass(s, carry, {kPicture}, &backdrop, picture, &trace);
    ASSERT_EQ(trace.size(), 42u);
    EXPECT_EQ(trace.back().color, RGB(200, 30, 60)) << "the layer beside the face";
    EXPECT_EQ(trace.front().color, RGB(0, 90, 255)) << "the far end";
}

TEST(TrailColours, FadeLeavesTheFarEndItsShareOfOpacity) {
    EXPECT_EQ(TrailOpacity(0, -1, 100), 255);
    EXPECT_EQ(TrailOpacity(60, 100, 100), 255);
    EXPECT_EQ(TrailOpacity(100, -1, 100), 0);
    // At four output pixels per picture pixel each layer of a full trail is
    // four pixels from the next: the far end shows alone along the edges.
    const auto farEndAlone = [](int fade) {
        LetteringSettings s = Plain();
        s.trail = 100;
        s.fade = fade;
        s.faceOff = true;
        const Bitmap lettering = RenderSettings(
            s, Bitmap(kPicture.width(), kPicture.height(), PixelFormat::Transparent), 4);
        int count = 0;
        const QImage& image = lettering.image();
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                count += std::abs(qAlpha(line[x]) - 102) <= 1;  // 40 % of 255
        }
        return count;
    };
    const int faded = farEndAlone(60);
    EXPECT_GT(faded, 2000);
    EXPECT_LT(farEndAlone(0), faded / 4) << "without the fade only edges are that faint";
}

struct SpacingCase {
    const char* text;
    int spacing, slope;
};

class Spacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(Spacing, WidensTheInkBoxByTheGapsBetweenTheCharacters) {
    const SpacingCase& k = GetParam();
    LetteringSettings s = Plain();
    s.text = QString::fromUtf8(k.text);
    s.slope = k.slope;
    const QRect before = LetteringInkBox(s, kPicture);
    s.spacing = k.spacing;
    const QRect after = LetteringInkBox(s, kPicture);
    const int gaps = int(s.text.toUcs4().size()) - 1;
    if (k.slope == 0) {
        EXPECT_EQ(after.width() - before.width(), gaps * k.spacing);
        EXPECT_EQ(after.height(), before.height());
    } else {
        // Along the base line: at 90 degrees the lettering runs upward.
        EXPECT_EQ(after.height() - before.height(), gaps * k.spacing);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Spacing,
                         testing::Values(SpacingCase{"Введите текст", 10, 0},
                                         SpacingCase{"Ab", 200, 0}, SpacingCase{"WAVE", -4, 0},
                                         SpacingCase{"Ab", 0, 0}, SpacingCase{"AbcD", 7, 90}));

// The mask of `text` in the lettering's font at the default settings.
std::shared_ptr<const TextMask> MaskOf(const QString& text) {
    LOGFONT lf;
    lf.lfHeight = 100;
    lf.setFaceName(QStringLiteral("Liberation Sans"));
    return TextMask::Get(*Font::Create(lf), text, true);
}

bool SameMask(const TextMask& a, const TextMask& b) {
    if (a.bounds() != b.bounds() || a.inkBox() != b.inkBox()) return false;
    for (int y = 0; y < a.bounds().height(); ++y)
        for (int x = 0; x < a.bounds().width(); ++x)
            if (a.coverage(x, y) != b.coverage(x, y)) return false;
    return true;
}

TEST(GlyphFallback, ACharacterTheFaceLacksComesFromAFaceThatHasIt) {
    // Two characters no installed face has: both the missing-glyph box.
    const auto box = MaskOf(QString::fromUcs4(U"\U000F0000"));
    ASSERT_FALSE(box->inkBox().isEmpty());
    EXPECT_TRUE(SameMask(*box, *MaskOf(QString::fromUcs4(U"\U000F0001"))));
    // The check mark is not in Liberation Sans, but in DejaVu Sans.
    const auto check = MaskOf(QStringLiteral("✓"));
    EXPECT_FALSE(SameMask(*check, *box));
    EXPECT_FALSE(check->inkBox().isEmpty());
    // Drawn at the font's own height: about as tall as a capital.
    EXPECT_GT(check->inkBox().height(), MaskOf(QStringLiteral("H"))->inkBox().height() / 2);
    EXPECT_LT(check->inkBox().height(), MaskOf(QStringLiteral("H"))->inkBox().height() * 3 / 2);
    // The face's own characters measure as before.
    LOGFONT lf;
    lf.lfHeight = 100;
    lf.setFaceName(QStringLiteral("Liberation Sans"));
    const auto font = Font::Create(lf);
    EXPECT_EQ(font->TextExtent(QStringLiteral("A✓B")).width(),
              font->TextExtent(QStringLiteral("A")).width() +
                  font->TextExtent(QStringLiteral("✓")).width() +
                  font->TextExtent(QStringLiteral("B")).width());
}

}  // namespace
}  // namespace rovedaru

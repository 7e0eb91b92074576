// SPDX-License-Identifier: GPL-3.0-or-later
// The soft shadow, the glow and the gradient face: what each lays down, and
// the blur they rest on.
#include "platform/Blur.h"
#include "render/LetteringEffects.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace rovedaru {
namespace {

const QSize kPicture(360, 240);

// A tall "I" alone, no trail: its stem is a plain bar.
LetteringSettings Stem() {
    LetteringSettings s;
    s.text = QStringLiteral("I");
    s.face = QStringLiteral("Liberation Sans");
    s.size = 120;
    s.trail = 0;
    return s;
}

Bitmap White() { return Bitmap(kPicture.width(), kPicture.height()); }

long TotalCoverage(const QImage& coverage) {
    long total = 0;
    for (int y = 0; y < coverage.height(); ++y)
        for (int x = 0; x < coverage.width(); ++x) total += coverage.constScanLine(y)[x];
    return total;
}

TEST(Blur, SpreadsABarEvenlyToBothSidesAndKeepsItsCoverage) {
    QImage bar(200, 120, QImage::Format_Alpha8);
    bar.fill(0);
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < 110; ++x) bar.scanLine(y)[x] = 255;
    const long before = TotalCoverage(bar);
    for (double sigma : {1.0, 4.0, 12.5}) {
        SCOPED_TRACE(sigma);
        QImage blurred = bar.copy();
        BlurCoverage(blurred, sigma);
        // Mirror images of each other about the bar's middle, both ways.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 100; ++x) {
                ASSERT_EQ(blurred.constScanLine(y)[x], blurred.constScanLine(y)[199 - x]) << x;
                ASSERT_EQ(blurred.constScanLine(y)[x], blurred.constScanLine(119 - y)[x]) << y;
            }
        EXPECT_NEAR(double(TotalCoverage(blurred)) / double(before), 1.0, 0.01);
        // The edge softens both ways, as far as three deviations and no further.
        const int inside = blurred.constScanLine(60)[90];
        const int outside = blurred.constScanLine(60)[89];
        EXPECT_GT(outside, 0);
        EXPECT_LT(inside, 255);
        EXPECT_EQ(blurred.constScanLine(60)[90 - int(std::ceil(3 * sigma)) - 2], 0);
    }
}

TEST(Blur, ASpreadMakesTheInnerPartSolid) {
    QImage ramp(256, 1, QImage::Format_Alpha8);
    for (int x = 0; x < 256; ++x) ramp.scanLine(0)[x] = uchar(x);
    QImage half = ramp.copy();
    SpreadCoverage(half, 50);
    EXPECT_EQ(half.constScanLine(0)[64], 128);
    EXPECT_EQ(half.constScanLine(0)[128], 255);
    QImage all = ramp.copy();
    SpreadCoverage(all, 100);
    EXPECT_EQ(all.constScanLine(0)[0], 0);
    EXPECT_EQ(all.constScanLine(0)[1], 255);
}

// The first and last columns (or rows) where the picture is not white,
// along row (or column) `at`.
std::pair<int, int> InkSpan(const Bitmap& picture, int at, bool across) {
    const int n = across ? picture.width() : picture.height();
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        const TColor c = across ? picture.pixel(i, at) : picture.pixel(at, i);
        if (c == clWhite) continue;
        if (first < 0) first = i;
        last = i;
    }
    return {first, last};
}

TEST(SoftShadow, LiesUnderTheLetteringWhereTheOffsetMovesItAsFarAsItsBlur) {
    LetteringSettings s = Stem();
    const Bitmap plain = RenderSettings(s, White());
    const int row = kPicture.height() / 2;
    const auto [stemLeft, stemRight] = InkSpan(plain, row, true);
    ASSERT_GE(stemLeft, 0);
    s.shadowBlur = 16;  // a deviation of 8
    s.shadowColour = RGB(0, 0, 255);
    s.shadowOpacity = 100;
    s.shadowY = 0;
    int last = 0;
    for (int x : {30, 40}) {
        SCOPED_TRACE(x);
        s.shadowX = x;
        const Bitmap shadowed = RenderSettings(s, White());
        // The lettering covers it where it is solid.
        for (int i = stemLeft; i <= stemRight; ++i)
            if (plain.pixel(i, row) == clBlack) {
                EXPECT_EQ(shadowed.pixel(i, row), clBlack) << i;
            }
        // In the shadow colour, darkest where the stem moved by the offset
        // lies, and gone three deviations beyond it.
        const int middle = (stemLeft + stemRight) / 2 + x;
        EXPECT_LT(GetRValue(shadowed.pixel(middle, row)), 60);
        EXPECT_EQ(GetBValue(shadowed.pixel(middle, row)), 255);
        const auto [left, right] = InkSpan(shadowed, row, true);
        EXPECT_LE(right, stemRight + x + 3 * 8 + 1);
        EXPECT_GE(right, stemRight + x + 8);
        if (last) {
            EXPECT_EQ(right - last, 10);
        }
        last = right;
    }
}

TEST(Glow, ReachesFurtherTheWiderItIs) {
    LetteringSettings s = Stem();
    const int row = kPicture.height() / 2;
    const auto [stemLeft, stemRight] = InkSpan(RenderSettings(s, White()), row, true);
    s.glowColour = RGB(255, 0, 0);
    int before = stemRight - stemLeft;
    for (int glow : {4, 12, 30}) {
        SCOPED_TRACE(glow);
        s.glow = glow;
        const auto [left, right] = InkSpan(RenderSettings(s, White()), row, true);
        const int width = right - left;
        EXPECT_GT(width, before);
        // Evenly on both sides, and about as far as it is wide.
        EXPECT_NEAR(stemLeft - left, right - stemRight, 1);
        EXPECT_NEAR(stemLeft - left, glow, glow / 2 + 2);
        before = width;
    }
}

TEST(Glow, AroundTheFaceLiesOverTheTrail) {
    LetteringSettings s = Stem();
    s.trail = 60;
    s.intensity = 0;  // every layer in the trail colour
    s.trailColour = RGB(0, 128, 0);
    const Bitmap plain = RenderSettings(s, White());
    s.glow = 10;
    s.glowSpread = 100;
    s.glowColour = RGB(255, 0, 0);
    s.glowAround = OutlineAround::Face;
    const Bitmap face = RenderSettings(s, White());
    s.glowAround = OutlineAround::Lettering;
    const Bitmap lettering = RenderSettings(s, White());
    // The trail's pixels next to the face turn red with the face's glow and
    // stay green under the lettering's.
    int overTrail = 0, underTrail = 0;
    for (int y = 0; y < kPicture.height(); ++y)
        for (int x = 0; x < kPicture.width(); ++x) {
            if (plain.pixel(x, y) != RGB(0, 128, 0)) continue;
            overTrail += face.pixel(x, y) == RGB(255, 0, 0);
            underTrail += lettering.pixel(x, y) == RGB(255, 0, 0);
        }
    EXPECT_GT(overTrail, 100);
    EXPECT_EQ(underTrail, 0);
}

TEST(FaceGradient, RunsFromTheFaceColourToItsOwnThroughTheOklabMiddle) {
    LetteringSettings s = Stem();
    s.faceColour = RGB(255, 0, 0);
    s.faceGradientColour = RGB(0, 0, 255);
    s.faceGradientAngle = 270;  // top to bottom
    const Bitmap picture = RenderSettings(s, White());
    const int column = [&] {
        const auto [left, right] = InkSpan(picture, kPicture.height() / 2, true);
        return (left + right) / 2;
    }();
    const auto [top, bottom] = InkSpan(picture, column, false);
    ASSERT_GT(bottom - top, 60);
    const auto near = [](TColor a, TColor b) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 16 &&
               std::abs(GetGValue(a) - GetGValue(b)) <= 16 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 16;
    };
    // Down the stem, each pixel is the colour its place along the ink gives:
    // the face colour at the top, the other at the bottom.
    for (int y = top + 1; y < bottom; y += 7) {
        const double t = (y + 0.5 - top) / double(bottom + 1 - top);
        EXPECT_PRED2(near, picture.pixel(column, y), MixOklab(RGB(255, 0, 0), RGB(0, 0, 255), t))
            << y;
    }
    EXPECT_PRED2(near, picture.pixel(column, top + 1), RGB(255, 0, 0));
    EXPECT_PRED2(near, picture.pixel(column, bottom - 1), RGB(0, 0, 255));
    // Across the stem the colour does not change.
    const int y = (top + bottom) / 2;
    EXPECT_EQ(picture.pixel(column - 3, y), picture.pixel(column + 3, y));
}

}  // namespace
}  // namespace rovedaru

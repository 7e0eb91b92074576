// SPDX-License-Identifier: GPL-3.0-or-later
// The pass at a device pixel ratio: the same lettering on a finer grid, not
// the logical picture enlarged.
#include "ImageCompare.h"
#include "render/LetteringSettings.h"
#include "render/RenderPass.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <QImage>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Each 2 x 2 block of a picture drawn at ratio 2 averaged into one pixel.
QImage ReduceByTwo(const QImage& picture) {
    const QImage in = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(in.width() / 2, in.height() / 2, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(in.constScanLine(2 * y));
        const auto* b = reinterpret_cast<const QRgb*>(in.constScanLine(2 * y + 1));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p[] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            auto mean = [&](int (*channel)(QRgb)) {
                return (channel(p[0]) + channel(p[1]) + channel(p[2]) + channel(p[3]) + 2) / 4;
            };
            line[x] = qRgb(mean(qRed), mean(qGreen), mean(qBlue));
        }
    }
    return out;
}

// How many 2 x 2 blocks hold more than one colour: an enlargement has none.
int MixedBlocks(const QImage& picture) {
    int mixed = 0;
    for (int y = 0; y + 1 < picture.height(); y += 2)
        for (int x = 0; x + 1 < picture.width(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            mixed += picture.pixel(x + 1, y) != p || picture.pixel(x, y + 1) != p ||
                     picture.pixel(x + 1, y + 1) != p;
        }
    return mixed;
}

struct ScaleCase {
    const char* what;
    LetteringSettings settings;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

LetteringSettings With(void (*change)(LetteringSettings&)) {
    LetteringSettings s;
    change(s);
    return s;
}

const ScaleCase kCases[] = {
    {"start", LetteringSettings()},
    {"long trail left", With([](LetteringSettings& s) {
         s.trail = 90;
         s.direction = TrailDirection::Left;
         s.intensity = 2;
     })},
    {"sloped bold", With([](LetteringSettings& s) {
         s.slope = 20;
         s.bold = true;
         s.text = QStringLiteral("Slope");
     })},
    {"short word large", With([](LetteringSettings& s) {
         s.text = QStringLiteral("Ab");
         s.size = 60;
         s.trail = -40;
     })},
};

class ScaledPass : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledPass, ReducedByTwoIsTheLogicalPictureNotItsEnlargement) {
    const LetteringSettings& s = GetParam().settings;
    const Bitmap backdrop(640, 300);
    const QImage logical = RenderSettings(s, backdrop).image();
    const Bitmap doubled = RenderSettings(s, backdrop, 2.0);
    ASSERT_EQ(doubled.size(), QSize(1280, 600));

    // NOTE: the two grids are the same lettering but not the same raster:
    // the font is hinted and its advances rounded at each size, the trail's
    // offsets are truncated on each grid and centring halves round on each.
    // Glyph edges may therefore move by up to about a logical pixel, which
    // shows as a large difference only on the thin band of edge pixels. The
    // tolerance takes the antialiasing of an edge moved by a fraction of a
    // pixel; the pixel cap, a tenth of the ink box, the edges moved more.
    // Bold sloped lettering has the most edge: measured, about 4 % of its
    // ink box differs beyond the tolerance and the mean difference is near
    // 16, against 6 to 7 for upright lettering. The same lettering moved by
    // three pixels has a mean difference over 40.
    const QImage reduced = ReduceByTwo(doubled.image());
    const QRect ink = LetteringInkBox(s, backdrop.size());
    const qint64 inkArea = qint64(ink.width()) * ink.height();
    EXPECT_TRUE(test::ImagesMatch(
        reduced, logical,
        {.tolerance = 96, .allowedPixels = inkArea / 10, .name = QStringLiteral("reduced")}));
    // On the whole the two are close: the mean difference stays small.
    qint64 total = 0;
    for (int y = 0; y < logical.height(); ++y)
        for (int x = 0; x < logical.width(); ++x) {
            const QRgb a = reduced.pixel(x, y), b = logical.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(double(total) / (3.0 * double(inkArea)), 20.0) << "mean difference over the ink";

    // Not the logical picture enlarged: edges step inside the 2 x 2 blocks.
    EXPECT_GT(MixedBlocks(doubled.image()), 200);
    EXPECT_EQ(MixedBlocks(logical.scaled(logical.size() * 2)), 0);
}
INSTANTIATE_TEST_SUITE_P(Scale, ScaledPass, testing::ValuesIn(kCases));

TEST(ScaledPassRules, RatioOneIsTheLogicalPassItself) {
    const LetteringSettings s;
    const Bitmap backdrop(500, 200);
    EXPECT_TRUE(test::ImagesMatch(RenderSettings(s, backdrop, 1.0).image(),
                                  RenderSettings(s, backdrop).image()));
    EXPECT_EQ(LetteringInkBox(s, backdrop.size(), 1.0), LetteringInkBox(s, backdrop.size()));
}

TEST(ScaledPassRules, FractionalRatiosScaleTheSizeAndTheInk) {
    const LetteringSettings s;
    const Bitmap backdrop(500, 200);
    const QRect ink = LetteringInkBox(s, backdrop.size());
    for (double ratio : {1.25, 1.5, 3.0}) {
        const Bitmap drawn = RenderSettings(s, backdrop, ratio);
        EXPECT_EQ(drawn.size(), ScaledSize(backdrop.size(), ratio)) << ratio;
        const QRect scaled = LetteringInkBox(s, backdrop.size(), ratio);
        // The same lettering: its box scales with the ratio, to a couple of
        // logical pixels of rounding at each end.
        EXPECT_NEAR(scaled.left() / ratio, ink.left(), 3) << ratio;
        EXPECT_NEAR(scaled.right() / ratio, ink.right(), 3) << ratio;
        EXPECT_NEAR(scaled.top() / ratio, ink.top(), 3) << ratio;
        EXPECT_NEAR(scaled.bottom() / ratio, ink.bottom(), 3) << ratio;
    }
}

TEST(ScaledPassRules, TheTrailStepsOnTheFinerGrid) {
    // A trail of 33 moves a layer a third of a logical pixel: at ratio 1
    // a step every three layers, at ratio 2 one every one or two.
    LetteringSettings s;
    s.direction = TrailDirection::Right;
    s.shiftX = s.shiftY = s.slope = 0;
    PassCarry carry;
    carry.trail = 33;
    carry.layer = 7;
    EXPECT_EQ(TextPosition(s, carry, QSize(100, 100), QSize(0, 0)), QPoint(48, 48));
    EXPECT_EQ(TextPosition(s, carry, QSize(200, 200), QSize(0, 0), 2.0), QPoint(96, 96));
    carry.layer = 2;
    EXPECT_EQ(TextPosition(s, carry, QSize(100, 100), QSize(0, 0)), QPoint(50, 50));
    EXPECT_EQ(TextPosition(s, carry, QSize(200, 200), QSize(0, 0), 2.0), QPoint(99, 99));
    // The other offsets are scaled and rounded: the shift and the slope's.
    carry.layer = 0;
    s.shiftX = 3;
    s.shiftY = -5;
    EXPECT_EQ(TextPosition(s, carry, QSize(150, 150), QSize(0, 0), 1.5), QPoint(80, 67));
    s.shiftY = 0;
    s.slope = -1;  // 3 to the right, 3 up
    EXPECT_EQ(TextPosition(s, carry, QSize(150, 150), QSize(0, 0), 1.5), QPoint(84, 70));
}

}  // namespace
}  // namespace rovedaru

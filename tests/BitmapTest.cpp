// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestImages.h"
#include "platform/Bitmap.h"
#include "platform/Compositor.h"

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

using test::CountPixels;
using test::InkBox;

TEST(Bitmap, IsWhiteOnceBothSidesAreSet) {
    Bitmap b;
    // One side alone leaves the bitmap empty. Once the other is set, all 7 x 5 = 35 pixels must be
    // white.
    b.setHeight(5);
    EXPECT_TRUE(b.isEmpty());
    b.setWidth(7);
    ASSERT_EQ(b.width(), 7);
    ASSERT_EQ(b.height(), 5);
    EXPECT_EQ(CountPixels(b, clWhite), 35);
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Device);
}

TEST(Bitmap, ResizeKeepsTopLeftAndWhitensTheAddedArea) {
    Bitmap b(4, 4);
    b.canvas().setBrushColor(clRed);
    b.canvas().FillRect(QRect(0, 0, 4, 4));
    // Wider and lower at once: columns 0 to 3 keep their red, columns 4 and 5 are new, and row 3
    // is cut off.
    b.setSize(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(b.pixel(x, y), x < 4 ? clRed : clWhite) << x << "," << y;
    b.setSize(6, 5);
    EXPECT_EQ(b.pixel(0, 4), clWhite);
}

TEST(Bitmap, CopiesAreIndependentAndGetAFreshCanvas) {
    Bitmap a(3, 3);
    a.canvas().setBrushStyle(BrushStyle::Clear);
    Bitmap b = a;
    b.canvas().setBrushColor(clBlack);
    b.canvas().FillRect(QRect(0, 0, 3, 3));
    EXPECT_EQ(a.pixel(1, 1), clWhite);
    EXPECT_EQ(b.pixel(1, 1), clBlack);
    Bitmap c;
    c = a;
    // Assignment doesn't carry the brush over: c has the Solid style of a fresh canvas, while a
    // keeps its Clear one.
    EXPECT_EQ(c.canvas().brushStyle(), BrushStyle::Solid);
    EXPECT_EQ(a.canvas().brushStyle(), BrushStyle::Clear);
}

// A pass assigns its backdrop and draws lettering; the next pass assigns the
// same backdrop again and copies back only what the lettering covered. Any
// other write, or a changed backdrop, brings back the whole copy.
TEST(Bitmap, AssigningTheSameBackdropAgainGivesTheBackdrop) {
    // Only the top 100 rows are coloured and the rest stay white, so a restore from the wrong rows
    // would show.
    Bitmap backdrop(300, 200);
    backdrop.canvas().setBrushColor(RGB(10, 200, 30));
    backdrop.canvas().FillRect(QRect(0, 0, 300, 100));
    auto drawOn = [](Bitmap& picture) {
        picture.canvas().setBrushStyle(BrushStyle::Clear);
        picture.canvas().setFontColor(RGB(200, 0, 0));
        picture.canvas().TextOut(40, 60, QStringLiteral("Lettering"));
    };
    Bitmap picture;
    picture.assignBackdrop(backdrop);
    drawOn(picture);
    // Without this check the comparison after the next assignment would also pass if nothing had
    // been drawn.
    ASSERT_NE(picture.image(), backdrop.image());
    picture.assignBackdrop(backdrop);
    EXPECT_EQ(picture.image(), backdrop.image());

    // A write the drawing did not note.
    drawOn(picture);
    // Writing through image() bypasses the canvas, and the bottom right corner is far from the
    // text, so copying back only the lettering's area would leave this pixel behind.
    picture.image().setPixel(299, 199, qRgb(1, 2, 3));
    picture.assignBackdrop(backdrop);
    EXPECT_EQ(picture.image(), backdrop.image());
    // The same with the order turned round: the canvas drawing that follows must not make the
    // earlier direct write forgotten.
    picture.image().setPixel(0, 199, qRgb(1, 2, 3));
    drawOn(picture);
    picture.assignBackdrop(backdrop);
    EXPECT_EQ(picture.image(), backdrop.image());

    // A backdrop changed since.
    drawOn(picture);
    // The brush is still RGB(10, 200, 30), so this colours rows 150 to 199, which were white. The
    // picture must take them over even though it was last assigned from this very object.
    backdrop.canvas().FillRect(QRect(0, 150, 300, 50));
    picture.assignBackdrop(backdrop);
    EXPECT_EQ(picture.image(), backdrop.image());
}

TEST(Bitmap, PixelReadOutsideGivesAllBitsSet) {
    Bitmap b(2, 2);
    EXPECT_EQ(b.pixel(-1, 0), kNoPixel);
    EXPECT_EQ(b.pixel(2, 0), kNoPixel);
    EXPECT_EQ(b.canvas().Pixels(0, 2), kNoPixel);
    EXPECT_EQ(b.canvas().Pixels(1, 1), clWhite);
}

TEST(Bitmap, TwoColourConversionKeepsOnlyExactWhite) {
    Bitmap b(3, 1);
    // One step below white in a single channel is enough to become black; the conversion goes by
    // equality with white, not by nearness.
    b.image().setPixel(0, 0, qRgb(254, 255, 255));
    b.image().setPixel(1, 0, qRgb(10, 200, 30));
    b.setPixelFormat(PixelFormat::Mono);
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Mono);
    EXPECT_EQ(b.pixel(0, 0), clBlack);
    EXPECT_EQ(b.pixel(1, 0), clBlack);
    EXPECT_EQ(b.pixel(2, 0), clWhite);
    Bitmap copy = b;
    EXPECT_EQ(copy.pixelFormat(), PixelFormat::Mono);
    b.setSize(4, 2);  // stays two-colour, added area white
    EXPECT_EQ(b.pixel(3, 1), clWhite);
    b.setPixelFormat(PixelFormat::Device);
    EXPECT_EQ(b.pixel(0, 0), clBlack);
    EXPECT_EQ(b.pixel(2, 0), clWhite);
}

TEST(Bitmap, TransparentStartsAndGrowsClear) {
    Bitmap b(5, 4, PixelFormat::Transparent);
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Transparent);
    EXPECT_EQ(b.image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(b.image().hasAlphaChannel());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.image().pixel(x, y), 0u) << x << "," << y;
    b.canvas().setBrushColor(clRed);
    b.canvas().FillRect(QRect(0, 0, 5, 4));
    // The old 5 x 4 area stays opaque red, 0xFFFF0000, and the new columns and rows are 0, fully
    // clear, where an opaque bitmap would be filled with white.
    b.setSize(7, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(b.image().pixel(x, y), x < 5 && y < 4 ? 0xFFFF0000u : 0u) << x << "," << y;
    // The format is chosen while there are no pixels yet and must still hold when setSize makes
    // them.
    Bitmap grown;
    grown.setPixelFormat(PixelFormat::Transparent);
    grown.setSize(2, 2);
    EXPECT_EQ(grown.image().pixel(1, 1), 0u);
    const Bitmap copy = b;
    EXPECT_EQ(copy.pixelFormat(), PixelFormat::Transparent);
    EXPECT_EQ(copy.image(), b.image());
}

TEST(Bitmap, TransparentPixelsReadAsTheirStraightColour) {
    Bitmap b(4, 1, PixelFormat::Transparent);
    b.image().setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    b.image().setPixel(1, 0, qRgba(10, 20, 30, 255));
    // Premultiplying at alpha 128 loses precision: red 200 is stored as 100 and comes back as 199.
    // The expected colour therefore takes the same round trip instead of naming 200, 100, 50.
    const QRgb half = qUnpremultiply(qPremultiply(qRgba(200, 100, 50, 128)));
    EXPECT_EQ(b.pixel(0, 0), RGB(qRed(half), qGreen(half), qBlue(half)));
    EXPECT_EQ(b.pixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.pixel(2, 0), clBlack);  // untouched
    EXPECT_EQ(b.pixel(4, 0), kNoPixel);
}

TEST(Bitmap, TransparentConvertsOverWhiteAndFromOpaque) {
    Bitmap b(3, 1, PixelFormat::Transparent);
    b.image().setPixel(0, 0, qRgba(0, 0, 0, 255));
    b.image().setPixel(1, 0, qPremultiply(qRgba(0, 0, 0, 128)));
    // Copied before b is converted, so that the two-colour conversion below starts from
    // transparent pixels too.
    Bitmap mono = b;
    b.setPixelFormat(PixelFormat::Device);
    EXPECT_EQ(b.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(b.pixel(0, 0), clBlack);
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
    EXPECT_EQ(b.pixel(1, 0), RGB(127, 127, 127));
    EXPECT_EQ(b.pixel(2, 0), clWhite);
    b.setPixelFormat(PixelFormat::Transparent);
    // Flattening onto white can't be undone, so the grey and the white stay opaque with alpha 255.
    EXPECT_EQ(b.image().pixel(1, 0), qRgb(127, 127, 127));
    EXPECT_EQ(b.image().pixel(2, 0), qRgb(255, 255, 255));
    mono.setPixelFormat(PixelFormat::Mono);
    EXPECT_EQ(mono.pixel(0, 0), clBlack);
    EXPECT_EQ(mono.pixel(1, 0), clBlack);
    EXPECT_EQ(mono.pixel(2, 0), clWhite);
    mono.setPixelFormat(PixelFormat::Transparent);
    EXPECT_EQ(mono.image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mono.image().pixel(2, 0), qRgb(255, 255, 255));
}

TEST(Compositor, PremultipliedBlendMatchesThePlainBlendOnOpaquePixels) {
    // Channels of unlike values, so that a carry between the shared lanes shows.
    auto spread = [](std::uint32_t v) {
        return 0xFF000000u | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF);
    };
    long wrong = 0;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; c += 3)
            for (std::uint32_t d = 0; d < 256; ++d)
                wrong += BlendPremultiplied(spread(d), spread(c), a) !=
                         BlendPixel(spread(d), spread(c), a);
    EXPECT_EQ(wrong, 0);
}

TEST(Compositor, PremultipliedBlendTakesTheCoverageAsAlpha) {
    const std::uint32_t red = 0xFFFF0000u;
    EXPECT_EQ(BlendPremultiplied(0, red, 0), 0u);
    EXPECT_EQ(BlendPremultiplied(0, red, 255), red);
    // Full red at coverage 128 becomes 128 in both alpha and red, because colours are stored
    // premultiplied.
    EXPECT_EQ(BlendPremultiplied(0, red, 128), 0x80800000u);
    // Over a half-transparent green: alpha and colour both add up.
    const std::uint32_t green = 0x80008000u;
    // The green keeps 127/255 of its 128, about 64 (0x40), in alpha and in green. Red adds 128 to
    // alpha, giving 0xC0, and 0x80 of its own.
    EXPECT_EQ(BlendPremultiplied(green, red, 128), 0xC0804000u);
    // Channels never exceed alpha, whatever comes in which order.
    std::uint32_t p = 0;
    std::uint32_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t colour = 0xFF000000u | (seed >> 8);
        p = BlendPremultiplied(p, colour, (seed >> 3) & 0xFF);
        const std::uint32_t alpha = p >> 24;
        ASSERT_LE((p >> 16) & 0xFF, alpha);
        ASSERT_LE((p >> 8) & 0xFF, alpha);
        ASSERT_LE(p & 0xFF, alpha);
        // Repeated blending drives alpha towards 255, so the pixel is cleared whenever the low 12
        // bits are zero, once in 4096 steps, to cover low alphas as well.
        if ((seed & 0xFFF) == 0) p = 0;
    }
}

TEST(Canvas, TextOnTransparentIsOpaqueInsideAndPartlyTransparentAtTheEdges) {
    LOGFONT lf;
    lf.lfHeight = 60;
    lf.lfEscapement = 300;
    lf.setFaceName("DejaVu Sans");
    Bitmap b(300, 200, PixelFormat::Transparent);
    b.canvas().setBrushStyle(BrushStyle::Clear);
    b.canvas().setFont(Font::Create(lf));
    b.canvas().setFontColor(RGB(0, 0, 255));
    b.canvas().TextOut(20, 150, "Wow");
    int opaque = 0, partial = 0, clear = 0, wrongColour = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb p = b.image().pixel(x, y);
            const int alpha = qAlpha(p);
            opaque += alpha == 255;
            partial += alpha > 0 && alpha < 255;
            clear += p == 0;
            // Premultiplied blue: no red or green, blue equal to alpha.
            wrongColour += qRed(p) != 0 || qGreen(p) != 0 || qBlue(p) != alpha;
        }
    EXPECT_GT(opaque, 500);
    EXPECT_GT(partial, 100);
    // Each pixel must fall in one class. One with alpha 0 but some colour left is counted in none,
    // so the sum would fall short.
    EXPECT_EQ(opaque + partial + clear, 300 * 200);
    EXPECT_EQ(wrongColour, 0);
}

TEST(Canvas, FillRectCoversLeftTopInclusiveRightBottomExclusive) {
    Bitmap b(10, 10);
    b.canvas().setBrushColor(clBlack);
    // A QRect made from two points includes both, so this one spans columns 2 to 5 and rows 3 to
    // 7, 4 x 5 pixels, and the ink must span just that.
    b.canvas().FillRect(QRect(QPoint(2, 3), QPoint(5, 7)));
    EXPECT_EQ(InkBox(b), QRect(QPoint(2, 3), QPoint(5, 7)));
    b.canvas().FillRect(QRect(-5, -5, 100, 100));  // clipped to the bitmap
    EXPECT_EQ(CountPixels(b, clBlack), 100);
}

TEST(Canvas, ClearBrushLeavesTheCellAloneSolidBrushFillsIt) {
    LOGFONT lf;
    lf.lfHeight = 40;
    lf.setFaceName("Liberation Sans");
    for (const BrushStyle style : {BrushStyle::Clear, BrushStyle::Solid}) {
        Bitmap b(200, 80);
        Canvas& c = b.canvas();
        c.setFont(Font::Create(lf));
        if (style == BrushStyle::Solid)
            c.setBrushColor(RGB(0, 0, 255));
        else
            c.setBrushStyle(style);
        c.setFontColor(clBlack);
        c.TextOut(10, 20, "iii");
        const QSize cell = c.TextExtent("iii");
        const int blue = CountPixels(b, RGB(0, 0, 255));
        if (style == BrushStyle::Clear) {
            EXPECT_EQ(blue, 0);
            // More white than lies outside the cell means that the cell itself kept some.
            EXPECT_GT(CountPixels(b, clWhite), 200 * 80 - cell.width() * cell.height());
        } else {
            EXPECT_GT(blue, cell.width() * cell.height() / 2);
            // The filled cell starts at the point given to TextOut and has the size TextExtent
            // reports.
            EXPECT_EQ(InkBox(b), QRect(QPoint(10, 20), cell));
        }
    }
}

TEST(Canvas, TwoColourBitmapGetsTheNearerOfBlackAndWhiteWithoutAntialiasing) {
    LOGFONT lf;
    lf.lfHeight = 60;
    lf.lfEscapement = 300;
    lf.setFaceName("DejaVu Sans");
    Bitmap b(300, 200, PixelFormat::Mono);
    b.canvas().setBrushStyle(BrushStyle::Clear);
    b.canvas().setFont(Font::Create(lf));
    b.canvas().setFontColor(RGB(100, 100, 100));
    b.canvas().TextOut(20, 150, "Wow");
    const int black = CountPixels(b, clBlack);
    EXPECT_GT(black, 200);
    // Black and white must add up to the whole bitmap: no in-between edge pixel may exist.
    EXPECT_EQ(black + CountPixels(b, clWhite), 300 * 200);
    b.canvas().setFontColor(RGB(200, 200, 200));  // nearer white: draws white
    b.canvas().TextOut(20, 150, "Wow");
    // The white text has to land on every pixel the black one covered, so none may be left.
    EXPECT_EQ(CountPixels(b, clBlack), 0);
}

}  // namespace
}  // namespace rovedaru

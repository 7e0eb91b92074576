#include "Bitmap.h"
#include "TestImages.h"

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

using test::CountPixels;
using test::InkBox;

TEST(Bitmap, IsWhiteOnceBothSidesAreSet) {
    Bitmap b;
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
    EXPECT_EQ(c.canvas().brushStyle(), BrushStyle::Solid);
    EXPECT_EQ(a.canvas().brushStyle(), BrushStyle::Clear);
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

TEST(Canvas, FillRectCoversLeftTopInclusiveRightBottomExclusive) {
    Bitmap b(10, 10);
    b.canvas().setBrushColor(clBlack);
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
            EXPECT_GT(CountPixels(b, clWhite), 200 * 80 - cell.width() * cell.height());
        } else {
            EXPECT_GT(blue, cell.width() * cell.height() / 2);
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
    EXPECT_EQ(black + CountPixels(b, clWhite), 300 * 200);
    b.canvas().setFontColor(RGB(200, 200, 200));  // nearer white: draws white
    b.canvas().TextOut(20, 150, "Wow");
    EXPECT_EQ(CountPixels(b, clBlack), 0);
}

}  // namespace
}  // namespace rovedaru

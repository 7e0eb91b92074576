#include "ShadowPalette.h"

#include "RenderPass.h"

namespace rovedaru {

namespace {

constexpr TColor kStripColors[] = {
    RGB(0, 0, 0),     RGB(64, 64, 64), RGB(128, 128, 128), RGB(0, 0, 128), RGB(0, 0, 64),
    RGB(0, 128, 128), RGB(0, 64, 64),  RGB(128, 0, 128),   RGB(64, 0, 64),  RGB(128, 0, 0),
    RGB(64, 0, 0),    RGB(128, 128, 0), RGB(64, 64, 0),    RGB(0, 128, 0),  RGB(0, 64, 0),
    RGB(0, 32, 0),    RGB(128, 64, 0), RGB(98, 42, 0),     RGB(64, 32, 0),  RGB(200, 0, 100),
    RGB(100, 0, 50),
};

}  // namespace

void PaintPaletteStrip(RenderState& s, Bitmap& picture) {
    const int h = picture.height();
    Canvas& canvas = picture.canvas();
    for (int i = 1; i <= 50; ++i) {
        canvas.setBrushColor(RGB(MinInt(GetRValue(s.StripColor) + 3 * i, 255),
                                 MinInt(GetGValue(s.StripColor) + 3 * i, 255),
                                 MinInt(GetBValue(s.StripColor) + 3 * i, 255)));
        canvas.FillRect(QRect(s.StripLeft, h - i, 15, 1));
    }
    s.StripLeft += 14;
}

void PaintShadowPalette(RenderState& s, Bitmap& picture, QSize control) {
    if (picture.isEmpty()) picture = Bitmap(control.width(), control.height());
    for (TColor colour : kStripColors) {
        s.StripColor = colour;
        PaintPaletteStrip(s, picture);
    }
}

}  // namespace rovedaru

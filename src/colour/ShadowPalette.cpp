// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/ShadowPalette.h"

namespace rovedaru {

namespace {

// Paints gradient strips side by side in this table's order, with the caller's PaletteStrip
// carrying the position from strip to strip and from call to call. Starting at left 0, the 21
// strips end at column 294, and left is then 294 as well.
constexpr TColor kStripColors[] = {
    RGB(0, 0, 0),     RGB(64, 64, 64),  RGB(128, 128, 128), RGB(0, 0, 128), RGB(0, 0, 64),
    RGB(0, 128, 128), RGB(0, 64, 64),   RGB(128, 0, 128),   RGB(64, 0, 64), RGB(128, 0, 0),
    RGB(64, 0, 0),    RGB(128, 128, 0), RGB(64, 64, 0),     RGB(0, 128, 0), RGB(0, 64, 0),
    RGB(0, 32, 0),    RGB(128, 64, 0),  RGB(98, 42, 0),     RGB(64, 32, 0), RGB(200, 0, 100),
    RGB(100, 0, 50),
};

}  // namespace

void PaintPaletteStrip(PaletteStrip& strip, Bitmap& picture) {
    const int h = picture.height();
    Canvas& canvas = picture.canvas();
    for (int i = 1; i <= 50; ++i) {
        canvas.setBrushColor(Lighten(strip.color, 3 * i));
        canvas.FillRect(QRect(strip.left, h - i, 15, 1));
    }
    strip.left += 14;
}

void PaintShadowPalette(PaletteStrip& strip, Bitmap& picture, QSize control) {
    // A picture that already has pixels is kept and painted over from strip.left on.
    if (picture.isEmpty()) picture = Bitmap(control.width(), control.height());
    for (TColor colour : kStripColors) {
        strip.color = colour;
        PaintPaletteStrip(strip, picture);
    }
}

}  // namespace rovedaru

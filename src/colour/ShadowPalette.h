// SPDX-License-Identifier: GPL-3.0-or-later
// The gradient palette the trail colour is picked from.
#pragma once

#include "platform/Bitmap.h"

namespace rovedaru {

// Where the next strip is painted and in which base colour. `left` only
// grows: every painting of the palette continues where the last one ended.
struct PaletteStrip {
    TColor color = 0;
    int left = 0;
};

// Paints the 21 strips, each from its base colour at the bottom to a light
// tint at the top, continuing at strip.left. An empty picture first becomes a
// white bitmap of the control's size.
void PaintShadowPalette(PaletteStrip& strip, Bitmap& picture, QSize control);

// One strip in strip.color: row H - i (i = 1..50) gets the colour lightened
// by 3i over the 15 columns from strip.left; then left += 14, so the next
// strip paints over this one's last column.
void PaintPaletteStrip(PaletteStrip& strip, Bitmap& picture);

}  // namespace rovedaru

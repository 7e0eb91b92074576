// The gradient palette the trail colour is picked from.
#pragma once

#include "Bitmap.h"
#include "RenderState.h"

namespace rovedaru {

// Paints the 21 strips, each from its base colour at the bottom to a light
// tint at the top, continuing at StripLeft. An empty picture first becomes a
// white bitmap of the control's size.
void PaintShadowPalette(RenderState& state, Bitmap& picture, QSize control);

// One strip in StripColor: row H - i (i = 1..50) gets each channel + 3i,
// capped at 255, over the 15 columns from StripLeft; then StripLeft += 14, so
// the next strip paints over this one's last column.
void PaintPaletteStrip(RenderState& state, Bitmap& picture);

}  // namespace rovedaru

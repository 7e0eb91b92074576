// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed colour field the face and background colours are picked from.
#pragma once

#include "platform/Bitmap.h"

namespace rovedaru {

// 111 x 90: column 0 grey 160; columns 1..102 hue (x - 1) * 360 / 102 at full
// saturation and lightness (89 - y) / 90; columns 103..110 five grey bands.
[[nodiscard]] Bitmap MakeColourField();

// The field or palette as a screen of `ratio` device pixels per logical
// pixel shows it: each device pixel takes the colour of the logical pixel
// its centre lies in, so what is seen under the pointer is what a pick
// gives, with edges on the device grid. Its size is ScaledSize's.
[[nodiscard]] Bitmap AtDevicePixels(const Bitmap& picture, double ratio);

// A pick never reads outside its picture: the point is clamped to the
// nearest edge pixel. An empty picture gives kNoPixel.
[[nodiscard]] TColor PickPixel(const Bitmap& picture, int x, int y);

}  // namespace rovedaru

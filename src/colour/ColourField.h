// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed colour field the face and background colours are picked from.
#pragma once

#include "Bitmap.h"

namespace rovedaru {

// 111 x 90: column 0 grey 160; columns 1..102 hue (x - 1) * 360 / 102 at full
// saturation and lightness (89 - y) / 90; columns 103..110 five grey bands.
[[nodiscard]] Bitmap MakeColourField();

// A pick never reads outside its picture: the point is clamped to the
// nearest edge pixel. An empty picture gives kNoPixel.
[[nodiscard]] TColor PickPixel(const Bitmap& picture, int x, int y);

}  // namespace rovedaru

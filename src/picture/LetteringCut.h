// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting the lettering alone out of its transparent picture.
#pragma once

#include "platform/Bitmap.h"

#include <QRect>

namespace rovedaru {

// The margin left around the lettering's ink when no frame is selected.
constexpr int kLetteringMargin = 8;

// The bounding box of every pixel that is not fully transparent; empty when
// there is none.
[[nodiscard]] QRect InkBox(const Bitmap& lettering);

// The part `rect` of a transparent picture, as a new transparent bitmap of
// the rectangle's size; transparent where the rectangle reaches beyond.
[[nodiscard]] Bitmap CutOutLettering(const Bitmap& lettering, QRect rect);

}  // namespace rovedaru

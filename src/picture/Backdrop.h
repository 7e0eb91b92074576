// SPDX-License-Identifier: GPL-3.0-or-later
// The working background and the bitmaps the picture commands make.
#pragma once

#include "platform/Bitmap.h"

#include <QRect>

#include <memory>

namespace rovedaru {

// A new white backdrop in the display format, the size of the picture area.
[[nodiscard]] std::unique_ptr<Bitmap> MakeBlankBackdrop(QSize area);

// The picture as now shown, text included, becomes the backdrop: its pixels
// (0, 0)-(w, h) for the picture control's size w x h. With fresh a new
// display-format bitmap takes the backdrop's place; without, the existing one
// is resized and overwritten and keeps its format (two colours stay two).
void CaptureBackdrop(std::unique_ptr<Bitmap>& backdrop, const Bitmap& picture, QSize control,
                     bool fresh);

// Copies `source` pixels of `from` into `to` at `at`, pixel for pixel. Parts
// of the rectangle outside `from` leave `to` as it was; a two-colour target
// gets the nearer of black and white.
void CopyRect(Bitmap& to, QPoint at, const Bitmap& from, QRect source);

// Draws `source` scaled into `target` of `to`, each pixel taking the nearest
// source pixel. On a two-colour bitmap exactly white lands white and every
// other colour black, as in the two-colour conversion.
void StretchDraw(Bitmap& to, QRect target, const Bitmap& source);

// A new display-format bitmap of the rectangle's size holding that part of
// the picture; white where the rectangle reaches beyond the picture.
[[nodiscard]] Bitmap CopyOut(const Bitmap& picture, QRect rect);

}  // namespace rovedaru

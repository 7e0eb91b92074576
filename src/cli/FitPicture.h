// SPDX-License-Identifier: GPL-3.0-or-later
// A picture shrunk to fit within a size, as a thumbnail is.
#pragma once

#include "platform/Bitmap.h"

#include <QSize>

namespace rovedaru::cli {

// `picture` scaled down, its proportions kept, until it fits within `bound`,
// by the average of the pixels each new one covers; a transparent picture
// stays transparent, a two-colour one comes out in greys. One that fits
// already comes back as it is.
[[nodiscard]] Bitmap FitPicture(const Bitmap& picture, QSize bound);

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Writing PNG files through libpng.
#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>

namespace rovedaru {

// One non-interlaced image at 96 dpi with libpng's default compression: 8-bit
// RGB for a display-format bitmap, 8-bit RGBA with straight alpha when the
// bitmap's image has an alpha channel, 1-bit greyscale (white 1, black 0) for
// a two-colour one. Non-empty `settings`, a preset's text, go in a compressed
// iTXt chunk of keyword kPngSettingsKeyword before the pixels, without any
// null character. A libpng
// failure raises PlatformError "Cannot write the PNG picture".
[[nodiscard]] QByteArray EncodePng(const Bitmap& picture, const QByteArray& settings = {});

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Writing JPEG files through libjpeg.
#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>

namespace rovedaru {

// A baseline, single-scan colour JFIF at quality 85 with libjpeg's defaults
// otherwise, from the bitmap as 24-bit RGB. A libjpeg failure raises
// PlatformError "JPEG error #N" with libjpeg's message code.
[[nodiscard]] QByteArray EncodeJpeg(const Bitmap& bitmap, int quality = 85);

}  // namespace rovedaru

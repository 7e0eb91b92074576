// SPDX-License-Identifier: GPL-3.0-or-later
// The picture on the clipboard, decoded as a loaded file is.
#pragma once

#include "platform/Bitmap.h"

namespace rovedaru {

// The picture the clipboard holds, in the display format as the readers give
// it: image/png through DecodePng, else image/bmp through DecodeBmp, else the
// image Qt makes of what is offered, its alpha laid over white. Raises the
// reader's error for bad data, the size error past the readers' limits, and
// "There is no picture on the clipboard." when it holds none.
[[nodiscard]] Bitmap PictureFromClipboard();

}  // namespace rovedaru

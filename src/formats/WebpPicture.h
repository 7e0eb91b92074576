// SPDX-License-Identifier: GPL-3.0-or-later
// The picture the still and the animated WebP writers hand to libwebp.
#pragma once

#include <QImage>

#include <cstdint>

#include <webp/encode.h>

namespace rovedaru {

// Sets `view` up as a view of `argb` (Format_ARGB32), false where libwebp
// refuses. QRgb and libwebp's ARGB are the same 32-bit words, so no pixel is
// copied; the encoder may write into them. WebPPictureFree on the view frees
// what an encoder allocated for it, not the pixels.
[[nodiscard]] inline bool ViewOfArgb(QImage& argb, WebPPicture& view) {
    if (!WebPPictureInit(&view)) return false;
    view.use_argb = 1;
    view.width = argb.width();
    view.height = argb.height();
    view.argb = reinterpret_cast<std::uint32_t*>(argb.bits());
    view.argb_stride = int(argb.bytesPerLine() / 4);
    return true;
}

}  // namespace rovedaru

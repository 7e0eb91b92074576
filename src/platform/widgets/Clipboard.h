// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard, for pictures.
#pragma once

#include "platform/Bitmap.h"

namespace rovedaru {

// Replaces what the clipboard holds by a copy of the bitmap; on X11 Qt offers
// it to other programs in the usual image types.
void PutOnClipboard(const Bitmap& bitmap);

// Replaces what the clipboard holds by a text.
void PutTextOnClipboard(const QString& text);

// Offers a picture with transparency: the PNG bytes as image/png, which
// drawing programs paste with its alpha, and the image itself for Qt programs;
// the types Qt makes of it that have no alpha (BMP, JPEG) hold it over white;
// with `svg`, the same as shapes too, as image/svg+xml for vector programs.
void PutPngOnClipboard(const QByteArray& png, const QImage& image, const QByteArray& svg = {});

// What the clipboard offers as a picture: its image/png and image/bmp data,
// and only when it has neither, the image Qt makes of what it holds (null
// when nothing is a picture).
struct ClipboardPicture {
    QByteArray png;
    QByteArray bmp;
    QImage image;
};
[[nodiscard]] ClipboardPicture PictureOnClipboard();

}  // namespace rovedaru

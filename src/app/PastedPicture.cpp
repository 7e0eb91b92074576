// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PastedPicture.h"

#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"
#include "platform/widgets/Clipboard.h"

#include <QCoreApplication>
#include <QPainter>

namespace rovedaru {

// Takes the first form on offer that is not empty and stops there, so a PNG that fails to decode
// raises its error instead of falling back to the BMP or the image Qt made.
Bitmap PictureFromClipboard() {
    const ClipboardPicture offered = PictureOnClipboard();
    if (!offered.png.isEmpty()) return DecodePng(offered.png);
    if (!offered.bmp.isEmpty()) return DecodeBmp(offered.bmp);
    const QImage& image = offered.image;
    if (image.isNull())
        throw PlatformError(QCoreApplication::translate("rovedaru::PastedPicture",
                                                        "There is no picture on the clipboard."));
    // Qt has decoded it already; the limits still keep the window's copies small enough.
    CheckPictureSize(image.width(), image.height());
    // RGB32 keeps no alpha, so the white must be laid down before the draw: transparent pixels
    // leave it showing and half-transparent ones blend with it.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    return Bitmap(opaque);
}

}  // namespace rovedaru

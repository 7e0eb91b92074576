// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FitPicture.h"

#include <QPainter>

namespace rovedaru::cli {

Bitmap FitPicture(const Bitmap& picture, QSize bound) {
    if (picture.width() <= bound.width() && picture.height() <= bound.height()) return picture;
    // A very flat picture would lose a side: 1000x2 within 100x100 scales to 100x0, which
    // expandedTo makes 100x1.
    const QSize size = picture.size().scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const bool transparent = picture.pixelFormat() == PixelFormat::Transparent;
    // A two-colour image is one bit a pixel: averaged in colour.
    const QImage source = picture.pixelFormat() == PixelFormat::Mono
                              ? picture.image().convertToFormat(QImage::Format_RGB32)
                              : picture.image();
    // The proportions are already in `size`, so they are ignored here; keeping them again could
    // miss that exact size.
    const QImage shrunk = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!transparent) return Bitmap(shrunk);
    // Source mode copies the alpha as it is instead of blending it with what the new bitmap holds.
    Bitmap out(size.width(), size.height(), PixelFormat::Transparent);
    QPainter painter(&out.image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, shrunk);
    return out;
}

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Backdrop.h"

#include <QPainter>

namespace rovedaru {

std::unique_ptr<Bitmap> MakeBlankBackdrop(QSize area) {
    auto backdrop = std::make_unique<Bitmap>();
    backdrop->setHeight(area.height());
    backdrop->setWidth(area.width());
    return backdrop;
}

// `picture` must not be the bitmap that target owns, because that one is replaced or overwritten
// before the copy reads from `picture`.
void CaptureBackdrop(std::unique_ptr<Bitmap>& target, const Bitmap& picture, QSize control,
                     bool fresh) {
    if (fresh || !target) target = std::make_unique<Bitmap>();
    // The new size first, which whitens everything the copy does not reach.
    Bitmap& backdrop = *target;
    backdrop.setHeight(control.height());
    backdrop.setWidth(control.width());
    backdrop.canvas().setBrushColor(clWhite);
    backdrop.canvas().FillRect(QRect(QPoint(0, 0), control));
    CopyRect(backdrop, QPoint(0, 0), picture, QRect(QPoint(0, 0), control));
}

void CopyRect(Bitmap& to, QPoint at, const Bitmap& from, QRect source) {
    const QRect available = source & QRect(QPoint(0, 0), from.size());
    if (available.isEmpty() || to.isEmpty()) return;
    // When the source starts left of or above the picture, the copy moves in by the same amount: a
    // source at x = -5 puts the first existing column 5 pixels right of `at`.
    const QPoint target = at + (available.topLeft() - source.topLeft());
    if (to.pixelFormat() == PixelFormat::Mono) {
        QImage& image = to.image();
        for (int y = 0; y < available.height(); ++y)
            for (int x = 0; x < available.width(); ++x) {
                const QPoint p = target + QPoint(x, y);
                // Setting single pixels does not clip as a painter does, so points outside the
                // target are skipped here.
                if (!image.valid(p)) continue;
                image.setPixel(p,
                               NearerWhite(from.pixel(available.left() + x, available.top() + y)));
            }
        return;
    }
    QPainter p(&to.image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(target, from.image().convertToFormat(QImage::Format_RGB32), available);
}

void StretchDraw(Bitmap& to, QRect target, const Bitmap& source) {
    if (to.isEmpty() || source.isEmpty() || target.isEmpty()) return;
    // The scaling is done on a colour copy, which also carries over the pixels around `target`.
    // Converting the copy back to the format of `to` applies the two-colour rule once, at the end.
    Bitmap colour = to;
    colour.setPixelFormat(PixelFormat::Device);
    {
        // The inner block ends the painter before the image under it is converted.
        QPainter p(&colour.image());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, source.image().convertToFormat(QImage::Format_RGB32));
    }
    colour.setPixelFormat(to.pixelFormat());
    to.image() = colour.image();
}

Bitmap CopyOut(const Bitmap& picture, QRect rect) {
    Bitmap out(rect.width(), rect.height());
    CopyRect(out, QPoint(0, 0), picture, rect);
    return out;
}

}  // namespace rovedaru

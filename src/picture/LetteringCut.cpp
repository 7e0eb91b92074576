// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/LetteringCut.h"

#include <QPainter>

#include <algorithm>

namespace rovedaru {

QRect InkBox(const Bitmap& lettering) {
    const QImage& image = lettering.image();
    // The bounds start inverted, so the first inked pixel sets all four: a lone pixel at (3, 5)
    // gives left = right = 3 and top = bottom = 5, a 1 x 1 box.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Still -1 only if no pixel had any alpha.
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

Bitmap CutOutLettering(const Bitmap& lettering, QRect rect) {
    Bitmap out(rect.width(), rect.height(), PixelFormat::Transparent);
    QPainter p(&out.image());
    // Source mode copies colour and alpha as they are instead of blending them over the new
    // bitmap.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), lettering.image(), rect);
    return out;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/ColourField.h"

#include <algorithm>
#include <cmath>

namespace rovedaru {

// Builds the colour field pixel by pixel, scales a picture to device pixels by looking up one
// source pixel for each, and reads a single colour back. Scaling blends nothing, so it brings in
// no colour that the source picture lacks.
Bitmap MakeColourField() {
    constexpr int kWidth = 111, kHeight = 90;
    Bitmap field(kWidth, kHeight);
    QImage& image = field.image();
    struct Band {
        int lastRow, level;
    };
    // Each lastRow is inclusive: row 13 gets 255 and row 14 gets 192. The last one must reach
    // kHeight - 1, since the search below uses its result without a check for no match.
    constexpr Band kGreys[] = {{13, 255}, {32, 192}, {51, 128}, {70, 63}, {89, 0}};
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        line[0] = qRgb(160, 160, 160);
        const double lightness = (89 - y) / 90.0;
        for (int x = 1; x <= 102; ++x) {
            const double hue = (x - 1) * 360.0 / 102.0;
            line[x] = QColor::fromHslF(float(hue / 360.0), 1.0f, float(lightness)).rgb();
        }
        const int level = std::find_if(std::begin(kGreys), std::end(kGreys), [y](const Band& b) {
                              return y <= b.lastRow;
                          })->level;
        for (int x = 103; x < kWidth; ++x) line[x] = qRgb(level, level, level);
    }
    return field;
}

Bitmap AtDevicePixels(const Bitmap& picture, double ratio) {
    const int w = int(std::lround(picture.width() * ratio));
    const int h = int(std::lround(picture.height() * ratio));
    Bitmap shown(w, h);
    if (picture.isEmpty() || shown.isEmpty()) return shown;
    // One 32-bit format lets the rows be read as QRgb whatever format the picture has.
    const QImage source = picture.image().convertToFormat(QImage::Format_RGB32);
    QImage& image = shown.image();
    const auto logical = [ratio](int device, int size) {
        // At ratio 1.5 a width of 111 becomes 167 device columns; the last, 166, maps to 166.5 /
        // 1.5 = 111, which the clamp brings back to 110.
        return std::clamp(int(std::floor((device + 0.5) / ratio)), 0, size - 1);
    };
    for (int y = 0; y < h; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(source.constScanLine(logical(y, picture.height())));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = from[logical(x, picture.width())];
    }
    return shown;
}

TColor PickPixel(const Bitmap& picture, int x, int y) {
    if (picture.isEmpty()) return kNoPixel;
    return picture.pixel(std::clamp(x, 0, picture.width() - 1),
                         std::clamp(y, 0, picture.height() - 1));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColourField.h"

#include <algorithm>

namespace rovedaru {

Bitmap MakeColourField() {
    constexpr int kWidth = 111, kHeight = 90;
    Bitmap field(kWidth, kHeight);
    QImage& image = field.image();
    struct Band {
        int lastRow, level;
    };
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

TColor PickPixel(const Bitmap& picture, int x, int y) {
    if (picture.isEmpty()) return kNoPixel;
    return picture.pixel(std::clamp(x, 0, picture.width() - 1),
                         std::clamp(y, 0, picture.height() - 1));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for pixel tests: ink boxes, and images written out on failure.
#pragma once

#include "platform/Bitmap.h"

#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace rovedaru::test {

// The bounding box of every pixel that differs from `background`.
inline QRect InkBox(const Bitmap& bitmap, TColor background = clWhite) {
    QRect box;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

inline int CountPixels(const Bitmap& bitmap, TColor color) {
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) count += bitmap.pixel(x, y) == color;
    return count;
}

// Any picture with straight alpha laid over white, rounded as the readers
// round it.
inline QImage OverWhite(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
        }
    return out;
}

// Writes the image next to the test output so that a person can look at it.
inline QString SaveForInspection(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(ROVEDARU_TEST_OUTPUT));
    const QString path = QStringLiteral(ROVEDARU_TEST_OUTPUT "/") + name + ".png";
    image.save(path);
    return path;
}

inline QString SaveForInspection(const Bitmap& bitmap, const QString& name) {
    return SaveForInspection(bitmap.image(), name);
}

}  // namespace rovedaru::test

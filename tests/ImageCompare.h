// SPDX-License-Identifier: GPL-3.0-or-later
// Golden-image checks: one picture against another within a tolerance.
//
//     EXPECT_TRUE(test::ImagesMatch(decoded, reference, {.tolerance = 2}));
//
// A pixel's difference is the largest of its red, green and blue differences
// (or their sum, with sumChannels). Pixels whose difference is above
// `tolerance` count as differing; the check fails when more than
// `allowedPixels` differ, when any pixel's difference is above `ceiling`, or
// when the sizes differ. Alpha is not compared.
//
// On failure the actual and expected images, and a difference image, are
// written as PNG files under the test output and named in the message.
#pragma once

#include "TestImages.h"
#include "TestNames.h"
#include "platform/Bitmap.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace rovedaru::test {

struct ImageTolerance {
    int tolerance = 0;         // a pixel may differ this much without counting
    qint64 allowedPixels = 0;  // how many pixels may differ by more
    int ceiling = INT_MAX;     // no pixel may differ by more, however many are allowed
    bool sumChannels = false;  // a pixel's difference is the sum of its channels', alpha too
    bool opaqueOnly = false;   // only where the expected picture is fully opaque
    QString name = {};         // added to the test's name for the files written on failure
};

namespace detail {

inline std::string Describe(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

inline std::string Describe(QPoint p) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "(" + string.
    std::string text = "(";
    text += std::to_string(p.x());
    text += ", ";
    text += std::to_string(p.y());
    return text + ")";
}

inline std::string Describe(QRgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", c & 0xFFFFFFu);
    return text;
}

// The current test's name, made fit for a file name, and the caller's addition.
inline QString FileStem(const QString& name) {
    std::string stem;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        stem = std::string(info->test_suite_name()) + "." + info->name();
    if (!name.isEmpty()) {
        if (!stem.empty()) stem += '-';
        stem += name.toStdString();
    }
    return QString::fromStdString(TestName(stem.empty() ? std::string("images") : stem));
}

// Writes the pictures for inspection; returns the paths for the message.
inline std::string SaveAll(const QString& stem, const QImage& actual, const QImage& expected,
                           const QImage& difference) {
    std::string paths = "\n  wrote " + SaveForInspection(actual, stem + "-actual").toStdString() +
                        "\n        " +
                        SaveForInspection(expected, stem + "-expected").toStdString();
    if (!difference.isNull())
        paths += "\n        " + SaveForInspection(difference, stem + "-difference").toStdString();
    return paths;
}

}  // namespace detail

inline ::testing::AssertionResult ImagesMatch(const QImage& actual, const QImage& expected,
                                              const ImageTolerance& t = {}) {
    const QString stem = detail::FileStem(t.name);
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "sizes differ: actual " << detail::Describe(actual.size()) << ", expected "
               << detail::Describe(expected.size())
               << detail::SaveAll(stem, actual, expected, QImage());

    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    // The expected picture dimmed where alike; yellow: within the tolerance;
    // red: beyond it; dark blue: not compared (see opaqueOnly).
    QImage difference(e.size(), QImage::Format_RGB32);
    difference.fill(qRgb(0, 0, 96));

    const int scale = t.sumChannels ? 1020 : 255;
    qint64 compared = 0, differing = 0;
    int worst = -1;
    QPoint worstAt, firstAt(-1, -1);
    for (int y = 0; y < e.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineE = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        auto* lineD = reinterpret_cast<QRgb*>(difference.scanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            const QRgb p = lineA[x], q = lineE[x];
            if (t.opaqueOnly && qAlpha(q) != 255) continue;
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q)), da = std::abs(qAlpha(p) - qAlpha(q));
            const int d = t.sumChannels ? dr + dg + db + da : std::max({dr, dg, db, da});
            ++compared;
            if (d > worst) {
                worst = d;
                worstAt = QPoint(x, y);
            }
            if (d > t.tolerance) {
                if (differing++ == 0) firstAt = QPoint(x, y);
                lineD[x] = qRgb(160 + 95 * d / scale, 0, 0);
            } else if (d > 0) {
                lineD[x] = qRgb(160, 160, 0);
            } else {
                const int grey = qGray(q) / 4;
                lineD[x] = qRgb(grey, grey, grey);
            }
        }
    }

    std::ostringstream summary;
    summary << differing << " of " << compared << " pixels compared differ by more than "
            << t.tolerance << (t.sumChannels ? " (channels summed)" : "") << ", " << t.allowedPixels
            << " allowed";
    if (worst >= 0) {
        summary << "; worst " << worst;
        if (t.ceiling != INT_MAX) summary << " (at most " << t.ceiling << " allowed)";
        summary << " at " << detail::Describe(worstAt) << ": actual "
                << detail::Describe(a.pixel(worstAt)) << ", expected "
                << detail::Describe(e.pixel(worstAt));
    }
    if (differing > 0) summary << "; first beyond the tolerance at " << detail::Describe(firstAt);
    summary << "; both " << detail::Describe(e.size());

    if (differing <= t.allowedPixels && worst <= t.ceiling)
        return ::testing::AssertionSuccess() << summary.str();
    return ::testing::AssertionFailure() << "images differ: " << summary.str()
                                         << detail::SaveAll(stem, actual, expected, difference);
}

inline ::testing::AssertionResult ImagesMatch(const Bitmap& actual, const QImage& expected,
                                              const ImageTolerance& t = {}) {
    return ImagesMatch(actual.image(), expected, t);
}

inline ::testing::AssertionResult ImagesMatch(const Bitmap& actual, const Bitmap& expected,
                                              const ImageTolerance& t = {}) {
    return ImagesMatch(actual.image(), expected.image(), t);
}

}  // namespace rovedaru::test

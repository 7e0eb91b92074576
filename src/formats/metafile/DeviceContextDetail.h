// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers that the device context's source files share. The EMF records use
// two of them to judge a transform and a raster operation as the context does.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <cmath>

namespace rovedaru::metafile {

// Beyond this distance from the image, coordinates are nonsense.
constexpr double kFarAway = 1e9;

[[nodiscard]] inline bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// Unlike QRectF::contains, a line's empty bounds count as inside.
[[nodiscard]] inline bool Within(const QRectF& outer, const QRectF& r) {
    return Finite(r) && r.left() >= outer.left() && r.right() <= outer.right() &&
           r.top() >= outer.top() && r.bottom() <= outer.bottom();
}

[[nodiscard]] inline bool Usable(const QTransform& t) {
    for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v) || std::abs(v) > kFarAway) return false;
    return true;
}

[[nodiscard]] inline QPainterPath RectPath(const QRectF& r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

// A ternary raster operation reads the source when its result depends on it.
[[nodiscard]] inline bool UsesSource(quint32 rop) {
    const quint32 index = rop >> 16 & 0xFF;
    return ((index >> 2 ^ index) & 0x33) != 0;
}

}  // namespace rovedaru::metafile

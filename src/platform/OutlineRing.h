// SPDX-License-Identifier: GPL-3.0-or-later
// The ring an outline adds around a shape, for the raster masks and the
// vector writers alike.
#pragma once

#include <QPainterPath>

namespace rovedaru {

// The ring an outline of `width` pixels adds around `path`: a stroke twice
// the width along every edge, with round joins and caps; laid over the path
// itself, it grows the path by the width all round.
[[nodiscard]] QPainterPath OutlineRing(const QPainterPath& path, int width);

}  // namespace rovedaru

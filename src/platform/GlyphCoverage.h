// SPDX-License-Identifier: GPL-3.0-or-later
// The coverage of single glyphs, each rasterised once per shape, turn and
// sub-pixel phase and kept: a text's mask is laid together from its glyphs,
// so a new angle, size or letter costs the glyphs it lacks, made on several
// threads, and not the whole line.
#pragma once

#include "platform/Font.h"

#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rovedaru {

struct GlyphCoverage {
    // Relative to the glyph's whole-pixel place: the outline's bounds out to
    // whole pixels, which hold every pixel its edges reach.
    QRect rect;
    std::vector<std::uint8_t> alpha;  // rect.width() bytes a row
    [[nodiscard]] const std::uint8_t* row(int y) const {
        return alpha.data() + std::size_t(y) * std::size_t(rect.width());
    }
};

// A glyph to rasterise: its shape, turned as the text is, moved right and
// down by phase / kPhases of a pixel from its whole-pixel place.
struct GlyphRaster {
    GlyphShape shape;
    QPoint phase;
    static constexpr int kPhases = 16;
};

// The coverage of each glyph asked for, in order. Those not made before are
// rasterised with the same antialiased fill that paints a whole text (or an
// aliased one), so a glyph alone gets the coverage it gets in a line wherever
// no other glyph reaches its pixels. Kept up to kGlyphCacheBytes, least
// recently used out first. The caller holds the font layer's lock.
[[nodiscard]] std::vector<std::shared_ptr<const GlyphCoverage>> GlyphCoverages(
    const std::vector<GlyphRaster>& glyphs, bool antialiased);
constexpr std::size_t kGlyphCacheBytes = std::size_t(48) << 20;

// The bounds of a glyph's outline, phase 0, in pixels; kept per shape.
[[nodiscard]] QRectF GlyphBounds(const GlyphShape& shape);

// The coverage of `path` within `clip` (whole pixels, in the path's frame),
// painted as a whole text is: where glyphs share pixels, their sum is only
// near the coverage of their union, and this gives it exactly.
[[nodiscard]] GlyphCoverage CoverageWithin(const QPainterPath& path, const QRect& clip,
                                           bool antialiased);

// Forgets every kept glyph; for measuring passes that find none made.
void ClearGlyphCache();

}  // namespace rovedaru

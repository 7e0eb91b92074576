// SPDX-License-Identifier: GPL-3.0-or-later
// The coverage of single glyphs, each rasterised once per shape, turn,
// sub-pixel phase and outline and kept: a text's mask is laid together from
// its glyphs, so a new angle, size or letter costs the glyphs it lacks, made
// on several threads, and not the whole line.
#pragma once

#include "platform/Font.h"
#include "platform/UnclearedBytes.h"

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
    // whole pixels and one more, which hold every pixel its edges reach.
    QRect rect;
    UnclearedBytes alpha;  // rect.width() bytes a row
    // What was painted, in the same frame: the glyph, then its ring.
    QPainterPath path, ring;
    [[nodiscard]] const std::uint8_t* row(int y) const {
        return alpha.data() + std::size_t(y) * std::size_t(rect.width());
    }
};

// A glyph to rasterise: its shape, turned as the text is, moved right and
// down by phase / kPhases of a pixel from its whole-pixel place, and grown
// by `outline` pixels all round (OutlineRing) when above 0.
struct GlyphRaster {
    GlyphShape shape;
    QPoint phase;
    int outline = 0;
    // The turn in `shape`, and the shape's transform before it: a glyph's
    // ring is made once, level, and turned with the glyph to each angle.
    QTransform turn, level;
    static constexpr int kPhases = 16;
};

// The coverage of each glyph asked for, in order. Those not made before are
// rasterised with the same fill that paints a whole text, antialiased or
// not, so a glyph alone gets the coverage it gets in a line wherever no
// other glyph reaches its pixels. Kept up to kGlyphCacheBytes, least
// recently used out first. The caller holds the font layer's lock.
[[nodiscard]] std::vector<std::shared_ptr<const GlyphCoverage>> GlyphCoverages(
    const std::vector<GlyphRaster>& glyphs, bool antialiased);
constexpr std::size_t kGlyphCacheBytes = std::size_t(32) << 20;

// Pixels that the edges of several glyphs reach: there the sum of their
// coverages is only near the coverage of their union, which is painted
// from all of them together, as a whole text paints them.
struct SharedPixels {
    std::vector<GlyphRaster> glyphs;
    std::vector<std::shared_ptr<const GlyphCoverage>> made;  // as GlyphCoverages made them
    std::vector<QPoint> at;  // each glyph's place relative to the first's
    QRect clip;              // the pixels, relative to the first glyph's place
};
// The coverage of each within its clip, kept and made as glyphs are.
[[nodiscard]] std::vector<std::shared_ptr<const GlyphCoverage>> SharedCoverages(
    const std::vector<SharedPixels>& shared, bool antialiased);

// The bounds of a glyph's outline, phase 0, in pixels; kept per shape.
[[nodiscard]] QRectF GlyphBounds(const GlyphShape& shape);

// Forgets every kept glyph; for measuring passes that find none made.
void ClearGlyphCache();
// Keeps the newest glyphs within `bytes`, for a program gone idle, and
// forgets the level rings kept for turning.
void TrimGlyphCache(std::size_t bytes);
// Lets go the canvases kept to paint glyphs on, for a program gone idle.
void ReleaseGlyphCanvases();
// What the kept glyphs hold.
[[nodiscard]] std::size_t GlyphCacheBytes();

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// A logical font created from its description, sized as GDI sizes TrueType
// faces so that text measures and lines up as the program expects.
#pragma once

#include "platform/LogFont.h"
#include "platform/TextLayout.h"

#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rovedaru {

class FontFace;

// The font layer's caches and FreeType faces are shared by all threads: every
// entry point that reaches them holds this lock, so passes may run on several
// threads at once.
[[nodiscard]] std::recursive_mutex& FontLayerMutex();

struct TextMetric {
    int tmHeight = 0;  // cell height: ascent + descent, internal leading included
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
};

// A text as its glyphs: each distinct glyph's outline once, and where the
// text puts each; together they are TextPath.
struct TextGlyphs {
    // In pixels, the glyph's origin at (0, 0) on the base line, y downward.
    std::vector<QPainterPath> shapes;
    struct Placed {
        int shape = 0;
        QPointF at;  // the glyph's origin in TextPath's frame
    };
    std::vector<Placed> glyphs;
    QRectF underline;  // empty without one
};

// Sizing rules (units = usWinAscent + usWinDescent, upem from the head table):
// - lfHeight > 0 is the cell height: ppem = round(upem * lfHeight / units), one
//   less when round(units * ppem / upem) exceeds lfHeight; the em scale is
//   round(ppem * 65536 / upem) in 16.16, and ascent and descent are the win
//   metrics under that scale, each rounded. The cell can be one pixel off lfHeight.
// - lfHeight < 0 is the em height itself; 0 asks for a 16-pixel cell.
// - lfWidth > 0 scales x by lfWidth / (average width under the em scale), held
//   in 16.16 and truncated, so the average character width is lfWidth exactly;
//   each glyph advances the hinted advance at ppem times that ratio, rounded
//   to 1/64 pixel and then up to a whole pixel.
// - lfEscapement turns base line and glyphs counter-clockwise about the top-left
//   corner of the first cell; extents are measured along the base line.
// - lfWeight above 550 takes the family's bold (or heavier) style, or emboldens
//   the outlines when it has none; italic likewise takes the italic style or
//   slants the outlines.
class Font {
public:
    // CreateFontIndirect: never fails; with no usable face at all the font
    // measures zero width and draws nothing.
    [[nodiscard]] static std::shared_ptr<const Font> Create(const LOGFONT& lf);
    // The font a fresh canvas holds.
    [[nodiscard]] static std::shared_ptr<const Font> Default();
    [[nodiscard]] static LOGFONT DefaultDescription();

    // GetObject: the description the font was created from.
    [[nodiscard]] const LOGFONT& description() const { return lf_; }
    [[nodiscard]] const TextMetric& metrics() const { return tm_; }
    [[nodiscard]] QString family() const { return family_; }
    [[nodiscard]] double escapementDegrees() const { return lf_.lfEscapement / 10.0; }

    // Width along the base line and the cell height; an empty text is 0 wide.
    // A text of several lines measures its block: the widest line across,
    // and from the first cell's top to the last cell's bottom.
    [[nodiscard]] QSize TextExtent(const QString& text, const TextLayout& layout = {}) const;
    // The text's outline in its own unrotated frame: origin at the top-left of
    // the first cell, base line at y = ascent. Underline included.
    [[nodiscard]] QPainterPath TextPath(const QString& text, const TextLayout& layout = {}) const;
    // The same outline glyph by glyph, for writers that keep each shape once.
    [[nodiscard]] TextGlyphs Glyphs(const QString& text, const TextLayout& layout = {}) const;

private:
    Font() = default;
    // Calls `glyph` with each glyph's face, index, synthetic bold and its
    // placing transform (font units to TextPath's frame); returns the width.
    using GlyphSink =
        std::function<void(FontFace& face, unsigned glyph, bool embolden, const QTransform& place)>;
    int layOut(const QString& text, int extra, const GlyphSink& glyph) const;
    [[nodiscard]] QRectF underlineOf(int width) const;

    // A face that draws a character this font's face lacks, at this font's
    // em height, width ratio and style.
    struct Stand {
        std::shared_ptr<FontFace> face;
        double scaleX = 0, scaleY = 0;
        bool embolden = false, slant = false;
    };
    // The stand-in for `ch`, or null when no installed face has it.
    const Stand* standFor(char32_t ch) const;

    LOGFONT lf_;
    TextMetric tm_;
    QString family_;
    std::shared_ptr<FontFace> face_;
    int ppem_ = 0;
    double scaleY_ = 0;  // pixels per font unit
    double scaleX_ = 0;
    std::int64_t widthRatio_ = 65536;  // 16.16
    bool embolden_ = false;
    bool slant_ = false;
    // Stand-ins found so far, by character; guarded by the font layer's lock.
    mutable std::unordered_map<char32_t, std::optional<Stand>> stands_;
};

}  // namespace rovedaru

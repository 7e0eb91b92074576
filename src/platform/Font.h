// SPDX-License-Identifier: GPL-3.0-or-later
// A logical font created from its description, sized as GDI sizes TrueType
// faces so that text measures and lines up as the program expects.
#pragma once

#include "platform/LogFont.h"
#include "platform/TextLayout.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace rovedaru {

class FontFace;
struct ColourGlyph;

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

// A glyph drawn in its own colours (an emoji): its premultiplied picture and
// the transform from the picture's pixels to TextPath's frame.
struct TextPicture {
    QImage image;
    QTransform place;
};

// A text as its glyphs: each distinct glyph's outline once, and where the
// text puts each; together they are TextPath. Glyphs in colour come as
// pictures.
struct TextGlyphs {
    // In pixels, the glyph's origin at (0, 0) on the base line, y downward.
    std::vector<QPainterPath> shapes;
    // Where each shape comes from, in the same order, for writers that set
    // the face's own glyphs: the face's file and index in it, its units per
    // em, the glyph, whether it is emboldened, and the transform from its
    // font units to pixels (GlyphShape's). A shape of no glyph (the bent
    // underlines) has no file, nor has a glyph of a face with glyphs in
    // colour, which writers would take for pictures.
    struct Source {
        QString file;
        int index = 0;
        int unitsPerEm = 0;
        unsigned glyph = 0;
        bool embolden = false;
        QTransform shape;
    };
    std::vector<Source> sources;
    struct Placed {
        int shape = 0;
        QPointF at;  // the glyph's origin in TextPath's frame
        // The characters of `text` that the glyph's cluster stands for:
        // `characters` of them from `character`; a cluster's glyphs share
        // them. None (-1) for the bent underlines.
        int character = -1;
        int characters = 0;
    };
    std::vector<Placed> glyphs;
    // One per straight line, none without underline; those of bent lines
    // are a shape among the glyphs, placed at (0, 0).
    std::vector<QRectF> underlines;
    std::vector<TextPicture> pictures;
    // The text the glyphs stand for, its lines apart by line feeds.
    std::u32string text;
};

// One glyph's outline at a size and style, wherever a text puts it: the
// glyph of a face, and the transform from its font units to pixels without
// the translation.
struct GlyphShape {
    FontFace* face = nullptr;
    unsigned glyph = 0;
    bool embolden = false;
    QTransform shape;
    bool operator==(const GlyphShape&) const = default;
    // The outline in pixels, the glyph's origin at (0, 0).
    [[nodiscard]] QPainterPath path() const;
};

// A text's outline glyphs as shapes and places, without the outlines
// themselves: what a caller that keeps glyphs of its own needs. Glyphs in
// colour are left out; TextPictures has them.
struct PlacedShapes {
    struct Placed {
        GlyphShape shape;
        QPointF at;  // the glyph's origin in TextPath's frame
        // On a bent line, the shape's transform before the arc's turn and
        // that turn, without translations: shape.shape is level * bend. On
        // a straight line level is shape.shape and bend the identity.
        QTransform level, bend;
        // The first character of the glyph's cluster, counted along the
        // text's lines as LinesOf splits them, each line feed one.
        int character = -1;
    };
    std::vector<Placed> glyphs;
    std::vector<QRectF> underlines;  // of straight lines
    QPainterPath bentUnderlines;     // of bent lines, as outlines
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
// - A layout's arc bends each line along a circle's arc before the turn; the
//   frame's origin is then the top-left corner of the bent cells' bounds.
// - lfWeight above 550 takes the family's bold (or heavier) style, or emboldens
//   the outlines when it has none; italic likewise takes the italic style or
//   slants the outlines.
class Font {
public:
    // CreateFontIndirect: never fails; with no usable face at all the font
    // measures zero width and draws nothing.
    [[nodiscard]] static std::shared_ptr<const Font> Create(const LOGFONT& lf);
    // The font a fresh canvas holds.
    [[nodiscard]] static const std::shared_ptr<const Font>& Default();
    [[nodiscard]] static LOGFONT DefaultDescription();
    // For measuring a pass at a size, an angle or a text not drawn before:
    // forgets the fonts kept for reuse and the texts laid out in them. The
    // faces they use stay open and font matches stay found, as they would
    // for such a pass in use.
    static void ClearCaches();

    // GetObject: the description the font was created from.
    [[nodiscard]] const LOGFONT& description() const { return lf_; }
    [[nodiscard]] const TextMetric& metrics() const { return tm_; }
    [[nodiscard]] QString family() const { return family_; }
    [[nodiscard]] double escapementDegrees() const { return lf_.lfEscapement / 10.0; }

    // Width along the base line and the cell height; an empty text is 0 wide.
    // A text of several lines measures its block: the widest line across,
    // and from the first cell's top to the last cell's bottom. Bent lines
    // measure the bounds of their bent cells, so that a text centred by its
    // extent is centred as it is drawn.
    [[nodiscard]] QSize TextExtent(const QString& text, const TextLayout& layout = {}) const;
    // The text's outline in its own unrotated frame: origin at the top-left of
    // the first cell, base line at y = ascent. Underline included; glyphs in
    // colour are not outlines and come from TextPictures.
    // The text is set as a line of glyphs each at its own advance, as the
    // platform sets simple scripts. A line of a complex script, of both
    // directions, or with kerning asked for is shaped instead: split into
    // runs of one direction, script and face, each shaped by HarfBuzz and
    // put in the order FriBidi gives. A line feed starts a new line.
    [[nodiscard]] QPainterPath TextPath(const QString& text, const TextLayout& layout = {}) const;
    // The glyphs in their own colours, in TextPath's frame.
    [[nodiscard]] std::vector<TextPicture> TextPictures(const QString& text,
                                                        const TextLayout& layout = {}) const;
    // The same outline glyph by glyph, for writers that keep each shape once.
    [[nodiscard]] TextGlyphs Glyphs(const QString& text, const TextLayout& layout = {}) const;
    // The same as shapes and places.
    [[nodiscard]] PlacedShapes Shapes(const QString& text, const TextLayout& layout = {}) const;

private:
    Font() = default;

    // One glyph of the laid-out text.
    struct Laid {
        FontFace* face = nullptr;
        unsigned glyph = 0;
        bool embolden = false;
        QTransform place;                      // font units to the straight line's frame
        const ColourGlyph* picture = nullptr;  // set for a glyph in colour
        // Where the middle of the glyph's cluster lies along its line,
        // which the arc puts the glyph by.
        double middle = 0;
        // The arc's move of the glyph after `place`: the identity on a
        // straight line.
        QTransform bend;
        // The first character of the glyph's cluster: of its line while the
        // line is set, then of the text.
        int character = -1;
        [[nodiscard]] QTransform placed() const { return place * bend; }
    };
    struct Run {
        std::vector<Laid> glyphs;
        std::vector<QRectF> underlines;
        QPainterPath bentUnderlines;
        int width = 0;  // the widest line; below 0 when a single line runs backwards
        int height = 0;
    };
    // The laid-out text, kept for the texts asked for last.
    [[nodiscard]] std::shared_ptr<const Run> layOut(const QString& text,
                                                    const TextLayout& layout) const;
    // One line, its pen starting at 0; returns the pen's end.
    int layOutLine(const std::u32string& line, const TextLayout& layout,
                   std::vector<Laid>& out) const;
    // Characters [from, to) glyph by glyph, each at its own hinted advance.
    int setPlain(const std::u32string& line, size_t from, size_t to, int extra, int penX,
                 std::vector<Laid>& out) const;
    // Characters [from, to), one direction, script and face, shaped.
    int setShaped(const std::u32string& line, size_t from, size_t to, bool rtl, unsigned script,
                  FontFace* face, const TextLayout& layout, int penX, std::vector<Laid>& out) const;
    [[nodiscard]] QRectF underlineOf(int width) const;
    // Bends the glyphs [from, to) of a line `width` wide, whose straight
    // cell's top-left corner is at `cell`, along an arc of `arc` degrees;
    // returns the bounds of the bent cell and adds the bent underline to
    // the run's.
    QRectF bendLine(Run& run, size_t from, size_t to, int width, QPointF cell, int arc) const;

    // A face that draws a character this font's face lacks, at this font's
    // em height, width ratio and style.
    struct Stand {
        std::shared_ptr<FontFace> face;
        double scaleX = 0, scaleY = 0;
        bool embolden = false, slant = false;
    };
    // The stand-in for `ch`, or null when no installed face has it; with
    // `colour` only a face of colour glyphs.
    const Stand* standFor(char32_t ch, bool colour = false) const;
    // How glyphs of `face` are scaled and styled in this font.
    [[nodiscard]] Stand styleOf(FontFace* face) const;
    // The whole-pixel advance of a glyph at this font's size and width.
    [[nodiscard]] int advanceOf(FontFace& face, unsigned glyph) const;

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
    mutable std::unordered_map<char32_t, std::optional<Stand>> colourStands_;
    mutable std::list<std::tuple<QString, TextLayout, std::shared_ptr<const Run>>> runs_;
};

}  // namespace rovedaru

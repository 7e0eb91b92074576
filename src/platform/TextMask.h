// SPDX-License-Identifier: GPL-3.0-or-later
// The coverage of one text in one font, rasterised once and laid down at any
// whole-pixel offset in any colour: a render pass draws the same text many
// times over and only colour and place change.
#pragma once

#include "platform/Font.h"
#include "platform/UnclearedBytes.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rovedaru {

// Shared, so that work put off (a layer group's) can keep the masks it
// lays.
class TextMask : public std::enable_shared_from_this<TextMask> {
public:
    // A run of one mask row: columns [x0, x1) all fully covered, or all
    // partly covered.
    struct Run {
        int x0, x1;
        bool solid;
        bool operator==(const Run&) const = default;
    };

    // The mask of `text` turned by the font's escapement about the reference
    // point. Antialiased, or aliased (coverage 0 or 255) for two-colour
    // pictures. Masks are cached, so asking again for the same text, font and
    // mode costs a lookup. The cache holds kCacheBytes at the most, least
    // recently used out first, but always the kCacheKept most recent masks:
    // the window's pass and its display pass at the screen's ratio use two,
    // and they must not push each other out however large they are.
    // The text is set as `layout` sets it (Font::TextPath). With `outline`
    // above 0 the mask is the text grown by that many pixels all round, with
    // round joins: the coverage of an outline that far from its edges.
    // A pass that lays the mask only over `needed` (relative to the reference
    // point, as bounds()) may be given a mask of that part alone: a long line
    // at a large size has bounds many times the picture, and painting it all
    // cost seconds. Without `needed` the mask holds the whole text.
    // Glyphs in colour (emoji) count with their silhouettes. With
    // `ownColours` they are left out of the coverage and come as a picture
    // in their own colours instead, to lay over the rest (colours()).
    // At a `scale` other than 1 the text, its spacing and its pictures are
    // scaled by it about the reference point, before the turn; an outline
    // stays `outline` pixels wide.
    [[nodiscard]] static std::shared_ptr<const TextMask> Get(
        const Font& font, const QString& text, bool antialiased, const TextLayout& layout = {},
        int outline = 0, const QRect& needed = QRect(), bool ownColours = false,
        double scale = 1.0);
    // The same mask painted as one whole text and kept nowhere: the
    // reference that masks laid together from glyphs are checked against.
    [[nodiscard]] static std::shared_ptr<const TextMask> Painted(const Font& font,
                                                                 const QString& text,
                                                                 bool antialiased,
                                                                 const TextLayout& layout = {},
                                                                 int outline = 0);
    static constexpr std::size_t kCacheBytes = std::size_t(64) << 20;
    static constexpr std::size_t kCacheKept = 2;
    // Masks are painted on a canvas kept for the next one, as large as the
    // largest recent mask: a slider that makes a new mask at every step then
    // costs no fresh memory. A program gone idle gives it back with this,
    // and with it the masks beyond the kCacheKept newest and the glyphs
    // beyond kIdleGlyphBytes of the newest, which a held slider made.
    static void ReleaseCanvas();
    static constexpr std::size_t kIdleGlyphBytes = std::size_t(8) << 20;
    // For measuring the first pass of a text: forgets every cached mask, and
    // with them the visible rows worked out under them. Masks still in use
    // live on with their users; the canvas is kept, as it is in use.
    static void ClearCache();

    TextMask() = default;

    // The memory the mask holds, its visible rows included.
    [[nodiscard]] std::size_t bytes() const;

    // Where the mask lies relative to the reference point: the whole text's
    // bounds, or the part of them a pass asked for.
    [[nodiscard]] const QRect& bounds() const { return bounds_; }
    // Whether the mask holds every pixel of the text within `part`.
    [[nodiscard]] bool holds(const QRect& part) const;
    // The box of the pixels with any coverage within bounds(), relative to
    // the reference point; empty when the text draws nothing there.
    [[nodiscard]] const QRect& inkBox() const { return ink_; }
    // The glyphs in their own colours, premultiplied, and where the
    // picture's top-left pixel lies relative to the reference point; null
    // unless asked for and the text has such glyphs.
    [[nodiscard]] const QImage& colours() const { return colours_; }
    [[nodiscard]] QPoint coloursAt() const { return coloursAt_; }
    [[nodiscard]] std::uint8_t coverage(int x, int y) const {
        const std::vector<Run>& r = runs_[size_t(y)];
        if (r.empty() || x < r.front().x0 || x >= r.back().x1) return 0;
        return row(y)[x];
    }
    // The coverage of row y, indexed by column; it holds the columns from the
    // row's first run to its last.
    [[nodiscard]] const std::uint8_t* row(int y) const { return alpha_.data() + rowAt_[size_t(y)]; }
    [[nodiscard]] const std::vector<Run>& runs(int y) const { return runs_[size_t(y)]; }

    // Per row, the parts of the runs that stay visible under a copy of this
    // same mask placed (dx, dy) further on, in front: that copy's fully
    // covered columns hide them. With `cover`, what a copy of that mask with
    // its top-left pixel at `coverAt` (relative to this mask's) covers fully
    // is hidden as well: it is drawn later, over this. Worked out once per
    // displacement; a trail uses only a few.
    // `drawn` lists the rows that keep any run, in order: under a long
    // trail most rows of an outline keep none.
    using Rows = std::vector<std::vector<Run>>;
    struct Visible {
        Rows rows;
        std::vector<int> drawn;
    };
    // With `underSame` a copy at this very place is drawn over this one as
    // well, before the one (dx, dy) further on: what it covers fully is
    // hidden too.
    // The rows and unions below a mask keeps come to kVisibleBytes at the
    // most: past that it lets them all go and works them out again as they
    // are asked for; those in use live on with their users.
    [[nodiscard]] std::shared_ptr<const Visible> visibleUnder(int dx, int dy,
                                                              const TextMask* cover = nullptr,
                                                              QPoint coverAt = {},
                                                              bool underSame = false) const;
    static constexpr std::size_t kVisibleBytes = kCacheBytes / 2;

    // The pixels this mask covers fully at any of `places` (reference
    // points), as a mask of solid runs alone whose bounds are relative to
    // the first place: what a whole trail of copies hides of anything drawn
    // under it. Worked out once per set of places, relative to the first,
    // and kept with this mask.
    [[nodiscard]] std::shared_ptr<const TextMask> solidUnion(
        const std::vector<QPoint>& places) const;
    // The same once these places are asked for a third time, and none
    // before: a trail drawn once or twice, as a slider's step draws it (its
    // key's press and release), costs more to unite than the union saves it.
    [[nodiscard]] std::shared_ptr<const TextMask> solidUnionAskedAgain(
        const std::vector<QPoint>& places) const;

private:
    // What Get was asked for.
    struct Request {
        const Font& font;
        const QString& text;
        bool antialiased;
        const TextLayout& layout;
        QTransform turn;  // the scale, then the escapement's turn
        double scale;
        int outline;
        bool ownColours;
        const std::vector<TextPicture>& pictures;
    };
    // The mask laid together from the text's glyphs, each made once and
    // kept; false, and nothing done, where the text is drawn as a whole.
    bool layGlyphs(const Request& request, const QRect& needed);
    // The mask of the whole text painted at once.
    void paintWhole(const Request& request, const QRect& needed);
    [[nodiscard]] static QPainterPath framesOf(const Request& request);
    void drawColours(const Request& request, const QPainterPath& frames);
    // The runs and coverage of bounds_ from a canvas of its size, whose
    // pixel (x, y) has its coverage at canvas[y * stride + x * step] and its
    // other bytes just before; the canvas is made zero again in `columns`,
    // outside which it is zero.
    void takeRows(std::uint8_t* canvas, std::size_t stride, std::size_t step,
                  const std::vector<std::pair<int, int>>& columns);

    QRect whole_;  // the whole text's bounds, of which bounds_ is all or part
    QRect bounds_;
    QRect ink_;
    QImage colours_;
    QPoint coloursAt_;
    UnclearedBytes alpha_;               // each row's columns from its first run to its last
    std::vector<std::ptrdiff_t> rowAt_;  // where column 0 of each row would lie in alpha_
    Rows runs_;
    // Tells masks apart where visible rows name the mask that hides them.
    const std::uint64_t serial_ = NextSerial();
    [[nodiscard]] static std::uint64_t NextSerial();
    // Rows once made stay where they are: a pass on another thread may add
    // more. Keyed by the displacement, the cover's serial (0 for none) and
    // its place.
    struct VisibleKey {
        int dx, dy;
        std::uint64_t cover;
        int coverX, coverY;
        bool underSame;
        bool operator==(const VisibleKey&) const = default;
    };
    // An outline under a trail has rows of its own for every layer: they
    // are looked up by hash.
    struct VisibleHash {
        std::size_t operator()(const VisibleKey& k) const {
            std::uint64_t h = k.cover * 0x9E3779B97F4A7C15u;
            for (const int v : {k.dx, k.dy, k.coverX, k.coverY, int(k.underSame)})
                h = (h ^ std::uint32_t(v)) * 0x100000001B3u;
            return std::size_t(h ^ (h >> 29));
        }
    };
    mutable std::unordered_map<VisibleKey, std::shared_ptr<const Visible>, VisibleHash> visible_;
    mutable std::vector<std::pair<std::vector<QPoint>, std::shared_ptr<TextMask>>> unions_;
    mutable std::size_t visibleBytes_ = 0;
    // The places of the last few unions asked for but not yet worked out,
    // relative to the first, and how often they were asked.
    mutable std::vector<std::pair<std::vector<QPoint>, int>> asked_;
    // visibleUnder with visibleMutex_ held.
    [[nodiscard]] std::shared_ptr<const Visible> visibleLocked(int dx, int dy,
                                                               const TextMask* cover,
                                                               QPoint coverAt,
                                                               bool underSame) const;
    // With visibleMutex_ held: the union of the places relative to the
    // first, if kept, and the union worked out and kept.
    [[nodiscard]] std::shared_ptr<const TextMask> keptUnion(const std::vector<QPoint>& key) const;
    [[nodiscard]] std::shared_ptr<const TextMask> unite(std::vector<QPoint> key) const;
    // Makes room for `bytes` more within kVisibleBytes.
    void keepWithin(std::size_t bytes) const;
    mutable std::mutex visibleMutex_;
};

// Where a glyph's picture is stamped to grow its silhouette by `outline`
// pixels: at its place, and around a circle of that radius and one of half
// of it, which leaves no gap for the rounded shapes of emoji.
[[nodiscard]] std::vector<QPointF> SilhouetteStamps(int outline);

// Widens a row's column span [first, second) to take in [from, to) as well;
// an empty span (first >= second) becomes [from, to).
inline void WidenSpan(std::pair<int, int>& span, int from, int to) {
    if (from >= to) return;
    if (span.first >= span.second) {
        span = {from, to};
    } else {
        span = {std::min(span.first, from), std::max(span.second, to)};
    }
}

// The blend of a colour over a pixel by a coverage, per channel
// (c * a + d * (255 - a)) / 255 rounded as the raster engine rounds.
[[nodiscard]] inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t color,
                                              std::uint32_t a) {
    if (a == 255) return color;
    const std::uint32_t ia = 255 - a;
    auto channel = [&](int shift) {
        std::uint32_t t = ((color >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * ia;
        t = (t + (t >> 8) + 0x80) >> 8;
        return t << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// An opaque colour 0xFFRRGGBB over a premultiplied pixel by a coverage: the
// coverage becomes the colour's alpha, and each of the four channels is
// (c * a + d * (255 - a)) / 255 rounded as BlendPixel rounds, so that a pixel
// opaque before blends exactly as BlendPixel blends it. Two channels share
// each multiplication; a lane holds at most 255 * 255 + 255 + 128 < 2^16, so
// nothing carries into the next.
[[nodiscard]] inline std::uint32_t BlendPremultiplied(std::uint32_t dst, std::uint32_t color,
                                                      std::uint32_t a) {
    if (a == 255) return color;
    const std::uint32_t ia = 255 - a;
    auto lanes = [&](std::uint32_t c, std::uint32_t d) {
        std::uint32_t t = (c & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
        return ((t + ((t >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    };
    return lanes(color, dst) | (lanes(color >> 8, dst >> 8) << 8);
}

}  // namespace rovedaru

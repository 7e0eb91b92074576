// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Font.h"

#include "platform/FontFace.h"
#include "platform/FontMatcher.h"

#include <QPolygonF>
#include <QTransform>

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <numbers>

namespace rovedaru {

namespace {

// Nearest integer of a / b for b > 0, halves away from zero, as GDI's
// fixed-point multiplies give.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// The slant of a synthetic italic: x moves a quarter of the height.
constexpr double kSyntheticSlant = 0.25;

// A render pass creates its font anew each time; the last few are kept so
// that creation costs a lookup when nothing changed. Guarded by the font
// layer's lock.
std::list<std::shared_ptr<const Font>>& RecentFonts() {
    static std::list<std::shared_ptr<const Font>> recent;
    return recent;
}

}  // namespace

std::recursive_mutex& FontLayerMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::shared_ptr<const Font> Font::Create(const LOGFONT& lf) {
    const std::lock_guard lock(FontLayerMutex());
    auto& recent = RecentFonts();
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (std::memcmp(&(*it)->lf_, &lf, sizeof lf) == 0) {
            recent.splice(recent.begin(), recent, it);
            return recent.front();
        }
    }

    std::shared_ptr<Font> font(new Font);
    font->lf_ = lf;
    const FontMatch match = MatchFont(lf.faceName(), lf.lfWeight > 550, lf.lfItalic != 0);
    font->family_ = match.family;
    font->embolden_ = match.syntheticBold;
    font->slant_ = match.syntheticItalic;
    font->face_ = FontFace::Open(match.file, match.index);

    if (const auto& face = font->face_) {
        const std::int64_t upem = face->unitsPerEm();
        const std::int64_t units = face->winAscent() + face->winDescent();
        std::int64_t ppem;
        if (lf.lfHeight > 0) {
            ppem = RoundDiv(upem * lf.lfHeight, units);
            if (RoundDiv(units * ppem, upem) > lf.lfHeight) --ppem;
        } else if (lf.lfHeight < 0) {
            ppem = -std::int64_t(lf.lfHeight);
        } else {
            ppem = RoundDiv(upem * 16, units);
        }
        ppem = std::max<std::int64_t>(ppem, 1);
        const std::int64_t em = RoundDiv(ppem * 65536, upem);
        font->ppem_ = int(ppem);
        font->scaleY_ = double(em) / 65536.0;
        font->tm_.tmAscent = int(RoundDiv(face->winAscent() * em, 65536));
        font->tm_.tmDescent = int(RoundDiv(face->winDescent() * em, 65536));
        font->tm_.tmHeight = font->tm_.tmAscent + font->tm_.tmDescent;
        const std::int64_t avg =
            std::max<std::int64_t>(1, RoundDiv(face->avgCharWidth() * em, 65536));
        if (lf.lfWidth != 0) {
            font->widthRatio_ = std::int64_t(std::abs(lf.lfWidth)) * 65536 / avg;
            font->tm_.tmAveCharWidth = std::abs(lf.lfWidth);
        } else {
            font->tm_.tmAveCharWidth = int(avg);
        }
        font->scaleX_ = font->scaleY_ * double(font->widthRatio_) / 65536.0;
    }

    recent.push_front(font);
    if (recent.size() > 32) recent.pop_back();
    return font;
}

void Font::ClearCaches() {
    const std::lock_guard lock(FontLayerMutex());
    // The fonts go out of Create's reach but are held, their texts
    // forgotten, until the next clearing: the faces they use stay open.
    static std::list<std::shared_ptr<const Font>> held;
    for (const auto& font : RecentFonts()) font->runs_.clear();
    held.swap(RecentFonts());
    RecentFonts().clear();
}

LOGFONT Font::DefaultDescription() {
    LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.setFaceName(QStringLiteral("MS Sans Serif"));
    return lf;
}

const std::shared_ptr<const Font>& Font::Default() {
    static const std::shared_ptr<const Font> font = Create(DefaultDescription());
    return font;
}

namespace {

// Scripts whose characters stand on their own: set glyph by glyph at their
// advances, as the platform sets them, unless kerning is asked for.
// A transform without its translation.
QTransform TurnOnly(const QTransform& t) {
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
}

bool SimpleScript(hb_script_t script) {
    switch (script) {
        case HB_SCRIPT_LATIN:
        case HB_SCRIPT_CYRILLIC:
        case HB_SCRIPT_GREEK:
        case HB_SCRIPT_ARMENIAN:
        case HB_SCRIPT_GEORGIAN:
        case HB_SCRIPT_CHEROKEE:
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
        case HB_SCRIPT_BOPOMOFO:
        case HB_SCRIPT_HANGUL:
        case HB_SCRIPT_COMMON:
        case HB_SCRIPT_INHERITED:
        case HB_SCRIPT_UNKNOWN: return true;
        default: return false;
    }
}

// Below the Hebrew block every character is of a simple script and left to
// right: a line of them alone needs neither bidi nor shaping.
constexpr char32_t kFirstComplex = 0x590;

bool Mark(char32_t ch) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), ch)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: return false;
    }
}

// Joiners, variation selectors, emoji modifiers and tags belong to the
// character before them: they are shaped in its face, which has them or
// hides them.
bool Joins(char32_t ch) {
    return ch == 0x200C || ch == 0x200D || (ch >= 0xFE00 && ch <= 0xFE0F) ||
           (ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0020 && ch <= 0xE007F) ||
           (ch >= 0xE0100 && ch <= 0xE01EF);
}

// Pictographs drawn as emoji where a face of colour glyphs has them, and any
// character asked for as emoji by the variation selector after it.
bool EmojiAt(const std::u32string& line, size_t i) {
    const char32_t ch = line[i];
    if (i + 1 < line.size() && line[i + 1] == 0xFE0F) return true;
    return ch >= 0x1F1E6 && ch <= 0x1FAFF;
}

std::vector<std::u32string> LinesOf(const QString& text) {
    std::vector<std::u32string> lines(1);
    for (char32_t ch : text.toUcs4()) {
        if (ch == U'\n') {
            // A line feed ends a line, with the carriage return before it.
            if (!lines.back().empty() && lines.back().back() == U'\r') lines.back().pop_back();
            lines.emplace_back();
        } else {
            lines.back() += ch;
        }
    }
    return lines;
}

}  // namespace

Font::Stand Font::styleOf(FontFace* face) const {
    if (face == face_.get()) return Stand{face_, scaleX_, scaleY_, embolden_, slant_};
    for (const auto* stands : {&stands_, &colourStands_})
        for (const auto& [ch, stand] : *stands)
            if (stand && stand->face.get() == face) return *stand;
    return Stand{face_, scaleX_, scaleY_, embolden_, slant_};
}

int Font::advanceOf(FontFace& face, unsigned glyph) const {
    // The scaled advance is held in 26.6 first, so a product less than
    // half a 64th above a whole pixel does not round up to the next.
    const std::int64_t advance = face.hintedAdvance(glyph, ppem_);
    const std::int64_t advance26 = RoundDiv(advance * widthRatio_, 1024);
    return int((advance26 + 63) / 64);
}

int Font::setPlain(const std::u32string& line, size_t from, size_t to, int extra, int penX,
                   std::vector<Laid>& out) const {
    const QTransform slant(1, 0, kSyntheticSlant, 1, 0, 0);
    for (size_t i = from; i < to; ++i) {
        const char32_t ch = line[i];
        FontFace* face = face_.get();
        unsigned glyph = face->glyphIndex(ch);
        double scaleX = scaleX_, scaleY = scaleY_;
        bool embolden = embolden_, slanted = slant_;
        // A character the face lacks comes from a face that has it; only
        // one that no installed face has stays the missing-glyph box.
        if (glyph == 0 && ch >= 0x20) {
            if (const Stand* stand = standFor(ch)) {
                face = stand->face.get();
                glyph = face->glyphIndex(ch);
                scaleX = stand->scaleX;
                scaleY = stand->scaleY;
                embolden = stand->embolden;
                slanted = stand->slant;
            }
        }
        // Font units have y growing upward; the cell's y grows downward.
        const QTransform place(scaleX, 0, 0, -scaleY, penX, tm_.tmAscent);
        const int advance = advanceOf(*face, glyph);
        out.push_back({face, glyph, embolden, slanted ? slant * place : place, nullptr,
                       penX + advance / 2.0, QTransform(), int(i)});
        penX += advance + extra;
    }
    return penX;
}

int Font::setShaped(const std::u32string& line, size_t from, size_t to, bool rtl, unsigned script,
                    FontFace* face, const TextLayout& layout, int penX,
                    std::vector<Laid>& out) const {
    hb_font_t* shaper = face->shaper();
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(line.data()),
                        int(line.size()), unsigned(from), int(to - from));
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_t(script));
    hb_buffer_set_language(buffer, hb_language_get_default());
    // A simple script shaped only for its direction or its face keeps its
    // glyphs apart, as without kerning.
    static const hb_feature_t kApart[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                          {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                          {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
    const bool apart = !layout.kerning && SimpleScript(hb_script_t(script)) && !face->hasColour();
    hb_shape(shaper, buffer, apart ? kApart : nullptr, apart ? 3 : 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const Stand style = styleOf(face);
    const QTransform slant(1, 0, kSyntheticSlant, 1, 0, 0);
    const int ppem = int(std::lround(style.scaleY * face->unitsPerEm()));
    double pen = penX;
    // Where the pen stood at the cluster's first glyph, and that glyph.
    double clusterPen = pen;
    size_t clusterFirst = out.size();
    for (unsigned g = 0; g < count; ++g) {
        if (g == 0 || info[g].cluster != info[g - 1].cluster) {
            clusterPen = pen;
            clusterFirst = out.size();
        }
        const unsigned glyph = info[g].codepoint;
        const QTransform place(style.scaleX, 0, 0, -style.scaleY,
                               pen + pos[g].x_offset * style.scaleX,
                               tm_.tmAscent - pos[g].y_offset * style.scaleY);
        out.push_back({face, glyph, style.embolden, style.slant ? slant * place : place,
                       face->colourGlyph(glyph, ppem), 0, QTransform(), int(info[g].cluster)});
        // Outlines keep their hinted advances, as glyphs set apart do, with
        // what the shaper adds or takes for kerning and joining.
        const hb_position_t nominal = hb_font_get_glyph_h_advance(shaper, glyph);
        if (face->picturesOnly())
            pen += pos[g].x_advance * style.scaleX;
        else if (pos[g].x_advance != 0)
            pen += advanceOf(*face, glyph) + (pos[g].x_advance - nominal) * style.scaleX;
        // The extra spacing follows each character: after a cluster's last
        // glyph. A cluster's glyphs share the middle of its advance, so that
        // a bent line keeps its marks on their letters.
        if (g + 1 == count || info[g + 1].cluster != info[g].cluster) {
            for (size_t k = clusterFirst; k < out.size(); ++k)
                out[k].middle = (clusterPen + pen) / 2;
            pen += layout.extra;
        }
    }
    hb_buffer_destroy(buffer);
    return int(std::lround(pen));
}

int Font::layOutLine(const std::u32string& line, const TextLayout& layout,
                     std::vector<Laid>& out) const {
    const bool plain = !layout.kerning && std::all_of(line.begin(), line.end(), [](char32_t ch) {
        return ch < kFirstComplex;
    });
    if (plain || line.empty()) return setPlain(line, 0, line.size(), layout.extra, 0, out);

    const size_t n = line.size();
    const auto* chars = reinterpret_cast<const FriBidiChar*>(line.data());
    // Embedding levels and the visual order, the paragraph's direction taken
    // from its first strong character.
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    std::vector<FriBidiStrIndex> visual(n);
    for (size_t i = 0; i < n; ++i) visual[i] = FriBidiStrIndex(i);
    fribidi_get_bidi_types(chars, FriBidiStrIndex(n), types.data());
    fribidi_get_bracket_types(chars, FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n),
                                            &direction, levels.data()) == 0 ||
        fribidi_reorder_line(0, types.data(), FriBidiStrIndex(n), 0, direction, levels.data(),
                             nullptr, visual.data()) == 0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
        for (size_t i = 0; i < n; ++i) visual[i] = FriBidiStrIndex(i);
    }
    std::vector<size_t> place(n);  // where each character ends up
    for (size_t v = 0; v < n; ++v) place[size_t(visual[v])] = v;

    // Each character's script, the neutral ones taking their neighbour's.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i) {
        const hb_script_t s = hb_unicode_script(unicode, line[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
            scripts[i] = last;
        } else {
            scripts[i] = last = s;
        }
    }
    last = HB_SCRIPT_COMMON;
    for (size_t i = n; i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_COMMON)
            scripts[i] = last;
        else
            last = scripts[i];
    }

    // Each character's face: the font's own, a face in colour for an emoji,
    // a stand-in for what the face lacks; marks and joiners stay with the
    // character before them.
    std::vector<FontFace*> faces(n, face_.get());
    for (size_t i = 0; i < n; ++i) {
        const char32_t ch = line[i];
        if (i > 0 && (Joins(ch) || (Mark(ch) && faces[i - 1]->glyphIndex(ch) != 0))) {
            faces[i] = faces[i - 1];
            continue;
        }
        const bool emoji = EmojiAt(line, i);
        if (emoji && !face_->hasColour()) {
            if (const Stand* stand = standFor(ch, true)) {
                faces[i] = stand->face.get();
                continue;
            }
        }
        if (face_->glyphIndex(ch) == 0 && ch >= 0x20)
            if (const Stand* stand = standFor(ch)) faces[i] = stand->face.get();
    }
    const auto shapedAt = [&](size_t i) {
        return layout.kerning || !SimpleScript(scripts[i]) || (levels[i] & 1) ||
               faces[i]->hasColour();
    };

    // Runs of one level and, where shaped, one script and face, in visual order.
    struct Piece {
        size_t from, to, first;
        bool shaped;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < n; ++i) {
        const bool shaped = shapedAt(i);
        if (!pieces.empty()) {
            Piece& p = pieces.back();
            const size_t j = p.from;
            if (p.shaped == shaped && levels[j] == levels[i] &&
                (!shaped || (scripts[j] == scripts[i] && faces[j] == faces[i]))) {
                p.to = i + 1;
                p.first = std::min(p.first, place[i]);
                continue;
            }
        }
        pieces.push_back({i, i + 1, place[i], shaped});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.first < b.first; });
    int penX = 0;
    for (const Piece& p : pieces) {
        penX = p.shaped ? setShaped(line, p.from, p.to, levels[p.from] & 1, scripts[p.from],
                                    faces[p.from], layout, penX, out)
                        : setPlain(line, p.from, p.to, layout.extra, penX, out);
    }
    return penX;
}

std::shared_ptr<const Font::Run> Font::layOut(const QString& text, const TextLayout& layout) const {
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
        if (std::get<0>(*it) == text && std::get<1>(*it) == layout) {
            runs_.splice(runs_.begin(), runs_, it);
            return std::get<2>(runs_.front());
        }
    }
    auto run = std::make_shared<Run>();
    if (face_) {
        const std::vector<std::u32string> lines = LinesOf(text);
        std::vector<int> widths;
        std::vector<size_t> starts;
        int first = 0;  // the line's first character in the text
        for (const std::u32string& line : lines) {
            starts.push_back(run->glyphs.size());
            widths.push_back(layOutLine(line, layout, run->glyphs));
            for (size_t g = starts.back(); g < run->glyphs.size(); ++g)
                run->glyphs[g].character += first;
            first += int(line.size()) + 1;
        }
        starts.push_back(run->glyphs.size());
        run->width = *std::max_element(widths.begin(), widths.end());
        const int step = int(RoundDiv(std::int64_t(tm_.tmHeight) * layout.lineSpacing, 100));
        run->height = tm_.tmHeight + step * int(lines.size() - 1);
        // Each line across the block as aligned, one step below the last.
        QRectF bent;  // the cells' bounds where lines are bent
        bool bends = false;
        for (size_t l = 0; l < lines.size(); ++l) {
            const int room = run->width - widths[l];
            const int dx = layout.align == TextAlign::Left    ? 0
                           : layout.align == TextAlign::Right ? room
                                                              : room / 2;
            const int dy = step * int(l);
            if (dx != 0 || dy != 0)
                for (size_t g = starts[l]; g < starts[l + 1]; ++g)
                    run->glyphs[g].place *= QTransform::fromTranslate(dx, dy);
            if (layout.arc != 0 && widths[l] > 0) {
                bent |= bendLine(*run, starts[l], starts[l + 1], widths[l], QPointF(dx, dy),
                                 layout.arc);
                bends = true;
                continue;
            }
            bent |= QRectF(dx, dy, std::max(widths[l], 0), tm_.tmHeight);
            if (const QRectF u = underlineOf(widths[l]); !u.isEmpty())
                run->underlines.push_back(u.translated(dx, dy));
        }
        if (bends) {
            // The bent cells' bounds become the block, its top-left corner
            // the frame's origin: a bent line centred by its extent is
            // centred as drawn, where the straight extent would leave a
            // line bent up hanging low and one bent round a circle off to
            // a side. Whole pixels keep the extent a whole size.
            const QPointF origin(std::floor(bent.left()), std::floor(bent.top()));
            const QTransform shift = QTransform::fromTranslate(-origin.x(), -origin.y());
            for (Laid& g : run->glyphs) g.bend *= shift;
            run->bentUnderlines = shift.map(run->bentUnderlines);
            run->width = int(std::ceil(bent.right() - origin.x()));
            run->height = int(std::ceil(bent.bottom() - origin.y()));
        }
    } else {
        run->height = tm_.tmHeight;
    }
    runs_.emplace_front(text, layout, run);
    if (runs_.size() > 8) runs_.pop_back();
    return run;
}

QRectF Font::bendLine(Run& run, size_t from, size_t to, int width, QPointF cell, int arc) const {
    const double angle = arc * std::numbers::pi / 180;
    // Below 0 the circle's centre is above the line.
    const double radius = width / angle;
    const double middle = cell.x() + width / 2.0, base = cell.y() + tm_.tmAscent;
    // The point `along` the line from its middle and `up` above its base line, bent.
    const auto bent = [&](double along, double up) {
        const double turn = along / radius;
        return QPointF(middle + (radius + up) * std::sin(turn),
                       base + radius - (radius + up) * std::cos(turn));
    };
    for (size_t g = from; g < to; ++g) {
        Laid& laid = run.glyphs[g];
        const double along = cell.x() + laid.middle - middle;
        const QPointF at = bent(along, 0);
        laid.bend = QTransform::fromTranslate(-(middle + along), -base) *
                    QTransform().rotate(along / radius * 180 / std::numbers::pi) *
                    QTransform::fromTranslate(at.x(), at.y());
    }
    // The bent cell's bounds: an arc's lie at its ends and where it passes
    // a quarter turn.
    const double half = std::abs(angle) / 2;
    std::vector<double> turns{-half, half};
    for (const double quarter : {-1.0, -0.5, 0.0, 0.5, 1.0})
        if (std::abs(quarter * std::numbers::pi) < half)
            turns.push_back(quarter * std::numbers::pi);
    QPolygonF corners;
    for (const double turn : turns)
        for (const double up : {double(tm_.tmAscent), -double(tm_.tmDescent)})
            corners << bent(turn * std::abs(radius), up);
    if (const QRectF u = underlineOf(width); !u.isEmpty()) {
        // Bent as finely as a half degree of the arc.
        const int steps = std::max(8, 2 * std::abs(arc));
        QPolygonF band;
        for (int i = 0; i <= steps; ++i)
            band << bent(width * (double(i) / steps - 0.5), base - (cell.y() + u.top()));
        for (int i = steps; i >= 0; --i)
            band << bent(width * (double(i) / steps - 0.5), base - (cell.y() + u.bottom()));
        run.bentUnderlines.setFillRule(Qt::WindingFill);
        run.bentUnderlines.addPolygon(band);
        run.bentUnderlines.closeSubpath();
    }
    return corners.boundingRect();
}

QRectF Font::underlineOf(int width) const {
    if (!lf_.lfUnderline || width <= 0 || !face_) return {};
    const double thickness = std::max(1.0, std::round(face_->underlineThickness() * scaleY_));
    const double top =
        std::round(tm_.tmAscent - face_->underlinePosition() * scaleY_ - thickness / 2);
    return QRectF(0, top, width, thickness);
}

const Font::Stand* Font::standFor(char32_t ch, bool colour) const {
    auto& stands = colour ? colourStands_ : stands_;
    if (auto it = stands.find(ch); it != stands.end()) return it->second ? &*it->second : nullptr;
    std::optional<Stand> stand;
    const FontMatch match =
        MatchFontFor(ch, family_, lf_.lfWeight > 550, lf_.lfItalic != 0, colour);
    if (!match.file.isEmpty()) {
        auto face = FontFace::Open(match.file, match.index);
        if (face && face->glyphIndex(ch) != 0) {
            // The same em height and the same widening as this font's face.
            const double scaleY =
                double(RoundDiv(std::int64_t(ppem_) * 65536, face->unitsPerEm())) / 65536.0;
            stand = Stand{std::move(face), scaleY * double(widthRatio_) / 65536.0, scaleY,
                          match.syntheticBold, match.syntheticItalic};
        }
    }
    const auto& kept = stands.emplace(ch, std::move(stand)).first->second;
    return kept ? &*kept : nullptr;
}

QSize Font::TextExtent(const QString& text, const TextLayout& layout) const {
    const std::lock_guard lock(FontLayerMutex());
    const auto run = layOut(text, layout);
    // Spacing below minus the advances runs the text backwards: it has no width.
    return QSize(std::max(run->width, 0), run->height);
}

QPainterPath Font::TextPath(const QString& text, const TextLayout& layout) const {
    const std::lock_guard lock(FontLayerMutex());
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto run = layOut(text, layout);
    for (const Laid& g : run->glyphs)
        if (!g.picture) path.addPath(g.placed().map(g.face->outline(g.glyph, g.embolden)));
    for (const QRectF& underline : run->underlines) path.addRect(underline);
    if (!run->bentUnderlines.isEmpty()) path.addPath(run->bentUnderlines);
    return path;
}

std::vector<TextPicture> Font::TextPictures(const QString& text, const TextLayout& layout) const {
    const std::lock_guard lock(FontLayerMutex());
    std::vector<TextPicture> pictures;
    for (const Laid& g : layOut(text, layout)->glyphs)
        if (g.picture) pictures.push_back({g.picture->image, g.picture->place * g.placed()});
    return pictures;
}

QPainterPath GlyphShape::path() const {
    const std::lock_guard lock(FontLayerMutex());
    return shape.map(face->outline(glyph, embolden));
}

PlacedShapes Font::Shapes(const QString& text, const TextLayout& layout) const {
    const std::lock_guard lock(FontLayerMutex());
    PlacedShapes out;
    const auto run = layOut(text, layout);
    out.glyphs.reserve(run->glyphs.size());
    for (const Laid& g : run->glyphs) {
        if (g.picture) continue;
        const QTransform p = g.placed();
        const QTransform level = TurnOnly(g.place);
        out.glyphs.push_back({{g.face, g.glyph, g.embolden, TurnOnly(p)},
                              QPointF(p.dx(), p.dy()),
                              level,
                              TurnOnly(g.bend),
                              g.character});
    }
    out.underlines = run->underlines;
    out.bentUnderlines = run->bentUnderlines;
    return out;
}

TextGlyphs Font::Glyphs(const QString& text, const TextLayout& layout) const {
    const std::lock_guard lock(FontLayerMutex());
    TextGlyphs out;
    out.pictures = TextPictures(text, layout);
    PlacedShapes placed = Shapes(text, layout);
    const std::vector<std::u32string> lines = LinesOf(text);
    for (const std::u32string& line : lines) {
        if (!out.text.empty()) out.text += U'\n';
        out.text += line;
    }
    // A cluster stands for the characters from its first to the next
    // cluster's first, pictures' included, or to its line's end.
    std::vector<int> firsts;
    for (const Laid& g : layOut(text, layout)->glyphs) firsts.push_back(g.character);
    for (size_t i = 0; i < out.text.size(); ++i)
        if (out.text[i] == U'\n') firsts.push_back(int(i));
    firsts.push_back(int(out.text.size()));
    std::sort(firsts.begin(), firsts.end());
    // A glyph of a hostile text may stand past the text's end: it stands
    // for no characters.
    const auto characters = [&](int first) {
        const auto next = std::upper_bound(firsts.begin(), firsts.end(), first);
        return next == firsts.end() ? 0 : *next - first;
    };
    // A shape is kept once however often the text puts it.
    std::vector<const GlyphShape*> kept;
    for (const PlacedShapes::Placed& g : placed.glyphs) {
        auto it = std::find_if(kept.begin(), kept.end(),
                               [&](const GlyphShape* k) { return *k == g.shape; });
        if (it == kept.end()) {
            kept.push_back(&g.shape);
            out.shapes.push_back(g.shape.path());
            const FontFace& face = *g.shape.face;
            out.sources.push_back({face.hasColour() ? QString() : face.file(), face.index(),
                                   face.unitsPerEm(), g.shape.glyph, g.shape.embolden,
                                   g.shape.shape});
            it = kept.end() - 1;
        }
        out.glyphs.push_back({int(it - kept.begin()), g.at, g.character, characters(g.character)});
    }
    out.underlines = std::move(placed.underlines);
    if (!placed.bentUnderlines.isEmpty()) {
        out.glyphs.push_back({int(out.shapes.size()), QPointF()});
        out.shapes.push_back(std::move(placed.bentUnderlines));
        out.sources.emplace_back();
    }
    return out;
}

}  // namespace rovedaru

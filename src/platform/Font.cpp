// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Font.h"

#include "platform/FontFace.h"
#include "platform/FontMatcher.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

namespace rovedaru {

namespace {

// Nearest integer of a / b for b > 0, halves away from zero, as GDI's
// fixed-point multiplies give.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// The slant of a synthetic italic: x moves a quarter of the height.
constexpr double kSyntheticSlant = 0.25;

}  // namespace

std::recursive_mutex& FontLayerMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::shared_ptr<const Font> Font::Create(const LOGFONT& lf) {
    const std::lock_guard lock(FontLayerMutex());
    // A render pass creates its font anew each time; keep the last few so
    // that creation costs a lookup when nothing changed.
    static std::list<std::shared_ptr<const Font>> recent;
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

LOGFONT Font::DefaultDescription() {
    LOGFONT lf;
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.setFaceName(QStringLiteral("MS Sans Serif"));
    return lf;
}

std::shared_ptr<const Font> Font::Default() {
    static const std::shared_ptr<const Font> font = Create(DefaultDescription());
    return font;
}

int Font::layOut(const QString& text, int extra, const GlyphSink& sink) const {
    int penX = 0;
    if (!face_) return penX;
    const QTransform slant(1, 0, kSyntheticSlant, 1, 0, 0);
    for (char32_t ch : text.toUcs4()) {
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
        if (sink) {
            // Font units have y growing upward; the cell's y grows downward.
            const QTransform place(scaleX, 0, 0, -scaleY, penX, tm_.tmAscent);
            sink(*face, glyph, embolden, slanted ? slant * place : place);
        }
        // The scaled advance is held in 26.6 first, so a product less than
        // half a 64th above a whole pixel does not round up to the next.
        const std::int64_t advance = face->hintedAdvance(glyph, ppem_);
        const std::int64_t advance26 = RoundDiv(advance * widthRatio_, 1024);
        penX += int((advance26 + 63) / 64) + extra;
    }
    return penX;
}

QRectF Font::underlineOf(int width) const {
    if (!lf_.lfUnderline || width <= 0 || !face_) return {};
    const double thickness = std::max(1.0, std::round(face_->underlineThickness() * scaleY_));
    const double top =
        std::round(tm_.tmAscent - face_->underlinePosition() * scaleY_ - thickness / 2);
    return QRectF(0, top, width, thickness);
}

const Font::Stand* Font::standFor(char32_t ch) const {
    if (auto it = stands_.find(ch); it != stands_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Stand> stand;
    const FontMatch match = MatchFontFor(ch, family_, lf_.lfWeight > 550, lf_.lfItalic != 0);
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
    const auto& kept = stands_.emplace(ch, std::move(stand)).first->second;
    return kept ? &*kept : nullptr;
}

QSize Font::TextExtent(const QString& text, const TextLayout& layout) const {
    const int extra = layout.extra;
    const std::lock_guard lock(FontLayerMutex());
    const int width = layOut(text, extra, nullptr);
    // Spacing below minus the advances runs the text backwards: it has no width.
    return QSize(std::max(width, 0), tm_.tmHeight);
}

QPainterPath Font::TextPath(const QString& text, const TextLayout& layout) const {
    const int extra = layout.extra;
    const std::lock_guard lock(FontLayerMutex());
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int width = layOut(
        text, extra, [&](FontFace& face, unsigned glyph, bool embolden, const QTransform& place) {
            path.addPath(place.map(face.outline(glyph, embolden)));
        });
    if (const QRectF underline = underlineOf(width); !underline.isEmpty()) path.addRect(underline);
    return path;
}

TextGlyphs Font::Glyphs(const QString& text, const TextLayout& layout) const {
    const int extra = layout.extra;
    const std::lock_guard lock(FontLayerMutex());
    TextGlyphs out;
    // A shape is the same when the face, the glyph and the transform are.
    struct Key {
        const FontFace* face;
        unsigned glyph;
        bool embolden;
        QTransform shape;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    const int width = layOut(
        text, extra, [&](FontFace& face, unsigned glyph, bool embolden, const QTransform& place) {
            const QTransform shape(place.m11(), place.m12(), place.m21(), place.m22(), 0, 0);
            const Key key{&face, glyph, embolden, shape};
            auto it = std::find(keys.begin(), keys.end(), key);
            if (it == keys.end()) {
                keys.push_back(key);
                out.shapes.push_back(shape.map(face.outline(glyph, embolden)));
                it = keys.end() - 1;
            }
            out.glyphs.push_back({int(it - keys.begin()), QPointF(place.dx(), place.dy())});
        });
    out.underline = underlineOf(width);
    return out;
}

}  // namespace rovedaru

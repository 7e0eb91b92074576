// SPDX-License-Identifier: GPL-3.0-or-later
// Text through the device context: fonts, alignment, advances and the
// current position.
#include "formats/metafile/DeviceContext.h"

#include "formats/metafile/DeviceContextDetail.h"
#include "formats/metafile/GdiConstants.h"
#include "formats/metafile/RecordView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rovedaru::metafile {

namespace {

// A font with no height asks for the default: about 12 points at 96 dpi.
constexpr double kDefaultFontCell = 16;

[[nodiscard]] QFont MakeFont(const FontSpec& spec) {
    QFont font;
    QString face = spec.face;
    if (face.startsWith(QLatin1Char('@'))) face.remove(0, 1);  // vertical variant
    // Symbol text is turned into Unicode, which a serif face and its fallbacks
    // show; a local stand-in for Symbol may keep the symbol encoding instead.
    if (IsSymbolFace(face)) face = QStringLiteral("Times New Roman");
    if (!face.isEmpty()) font.setFamilies({face});
    switch (spec.pitchAndFamily & 0xF0) {
        case 0x10: font.setStyleHint(QFont::Serif); break;
        case 0x20: font.setStyleHint(QFont::SansSerif); break;
        case 0x30: font.setStyleHint(QFont::TypeWriter); break;
        case 0x40: font.setStyleHint(QFont::Cursive); break;
        case 0x50: font.setStyleHint(QFont::Decorative); break;
        default: break;
    }
    if (spec.weight > 0) font.setWeight(QFont::Weight(std::clamp(spec.weight, 1, 1000)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    font.setKerning(false);  // advances come from the font alone, as the writer measured
    // Light hinting, fontconfig's usual, asked for outright: Qt drops hinting
    // in a process whose screens scale, and the picture is to be the same on
    // every screen and on the command line.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

}  // namespace

// The rectangle is handled apart from the text, so a call with an empty string can still fill a
// box. The save and restore confine its clip to this one call.
void DeviceContext::textOut(QPointF reference, const QString& text, const std::vector<double>& dx,
                            quint32 options, std::optional<QRectF> rect) {
    const auto t = transform();
    if (!t) return;
    // In this mode the caller's point is ignored: text starts at the current position, which
    // drawText then moves on by the width.
    if (state_.textAlign & kTaUpdateCp) reference = state_.position;
    painter_.save();
    if (rect && !pathOpen_) {
        const QPainterPath box = t->map(RectPath(rect->normalized()));
        const QRectF bounds = box.controlPointRect();
        if (Within(limit_, bounds)) {
            if (options & kEtoOpaque) painter_.fillPath(box, state_.bkColor);
            if (options & kEtoClipped) painter_.setClipPath(box, Qt::IntersectClip);
        }
    }
    // Glyph indices number the shapes of one particular font, so drawing them as characters would
    // show wrong text.
    if (!(options & kEtoGlyphIndex) && !text.isEmpty()) drawText(text, dx, reference, *t);
    painter_.restore();
}

void DeviceContext::drawText(const QString& rawText, const std::vector<double>& dx,
                             QPointF reference, const QTransform& t) {
    // Qt's fonts need a GUI application; under a plain core application
    // qGuiApp is not null but a wrong cast, so the instance's type is asked.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const FontSpec& spec = state_.font;
    const QPointF origin = t.map(QPointF(0, 0));
    const double xScale = QLineF(origin, t.map(QPointF(1, 0))).length();
    const double yScale = QLineF(origin, t.map(QPointF(0, 1))).length();
    const double cell = spec.height == 0 ? kDefaultFontCell : std::abs(spec.height) * yScale;
    const double maxSize = 4.0 * std::max(image_.width(), image_.height());
    const QPointF at = t.map(reference);
    if (!(cell >= 0.5) || cell > maxSize || !limit_.contains(at)) return;

    const double pointsPerPixel = 72.0 / std::max(1, image_.logicalDpiY());
    QFont font = MakeFont(spec);
    font.setPointSizeF(cell * pointsPerPixel);
    if (spec.height > 0) {
        // A positive height is the cell: ascent and descent together.
        const double measured = QFontMetricsF(font, &image_).height();
        if (measured > 0) font.setPointSizeF(cell * cell / measured * pointsPerPixel);
    }
    if (spec.width != 0) {
        const double average = QFontMetricsF(font, &image_).averageCharWidth();
        if (average > 0)
            font.setStretch(
                int(std::clamp(100 * std::abs(spec.width) * xScale / average, 1.0, 4000.0)));
    }
    const QFontMetricsF metrics(font, &image_);
    const QString text = IsSymbolFace(spec.face) ? FromSymbolFace(rawText) : rawText;

    // Advances along the base line, in image pixels.
    std::vector<double> advances;
    if (dx.size() == std::size_t(text.size()))
        for (const double d : dx) advances.push_back(d * xScale);
    double width = 0;
    if (advances.empty())
        width = metrics.horizontalAdvance(text);
    else
        for (const double a : advances) width += a;
    if (!std::isfinite(width) || std::abs(width) > kFarAway) return;

    const quint32 align = state_.textAlign;
    const double x0 = (align & kTaHorizontalMask) == kTaCenter  ? -width / 2
                      : (align & kTaHorizontalMask) == kTaRight ? -width
                                                                : 0;
    const double y0 = (align & kTaVerticalMask) == kTaBaseline ? 0
                      : (align & kTaVerticalMask) == kTaBottom ? -metrics.descent()
                                                               : metrics.ascent();
    const QTransform& w = state_.world;
    const double angle =
        std::atan2(w.m12(), w.m11()) * 180 / std::numbers::pi - spec.escapement / 10.0;
    const QTransform place = QTransform().rotate(angle) * QTransform::fromTranslate(at.x(), at.y());

    // Pieces of text with their pen positions: the whole string, or one
    // character (with its surrogate partner) per advance.
    std::vector<std::pair<QString, double>> pieces;
    if (advances.empty()) {
        pieces.emplace_back(text, x0);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            pieces.emplace_back(text.mid(i, pair ? 2 : 1), x);
            x += advances[std::size_t(i)];
            if (pair) x += advances[std::size_t(++i)];
        }
    }
    if (pathOpen_) {
        QPainterPath glyphs;
        for (const auto& [piece, x] : pieces) glyphs.addText(QPointF(x, y0), font, piece);
        path_.addPath(place.map(glyphs));
        figureOpen_ = false;
    } else {
        painter_.setTransform(place);
        if (state_.opaque)
            painter_.fillRect(QRectF(std::min(x0, x0 + width), y0 - metrics.ascent(),
                                     std::abs(width), metrics.height()),
                              state_.bkColor);
        painter_.setFont(font);
        painter_.setPen(state_.textColor);
        painter_.setBackgroundMode(Qt::TransparentMode);  // the cell is filled above
        for (const auto& [piece, x] : pieces) painter_.drawText(QPointF(x, y0), piece);
        painter_.setTransform(QTransform());
    }
    if ((align & kTaUpdateCp) && xScale > 0)
        state_.position.rx() += (t.m11() >= 0 ? width : -width) / xScale;
}

}  // namespace rovedaru::metafile

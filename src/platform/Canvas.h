// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface of a bitmap: brush, font and font colour, text, pixels.
#pragma once

#include "platform/Compositor.h"
#include "platform/Font.h"
#include "platform/TColor.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace rovedaru {

struct ColourRamp;

class TextMask;

enum class BrushStyle { Solid, Clear };

// What a canvas draws on: the bitmap that owns it, which gives the canvas this
// and nothing more of itself, so that the bitmap needs the canvas and not the
// other way round.
class CanvasTarget {
public:
    [[nodiscard]] virtual bool isEmpty() const = 0;
    // One bit per pixel, black or white: image() is Format_Mono.
    [[nodiscard]] virtual bool twoColour() const = 0;
    [[nodiscard]] virtual TColor pixel(int x, int y) const = 0;
    [[nodiscard]] virtual QImage& image() = 0;
    // Notes that a drawing which found image() at cache key `before` wrote
    // the pixels inside `rect`.
    virtual void noteDrawn(qint64 before, const QRect& rect) = 0;

protected:
    ~CanvasTarget() = default;
};

// A canvas belongs to one bitmap and lives as long as it does. Rules:
// - a fresh canvas has the default font, font colour clWindowText and a solid
//   white brush;
// - TextOut puts the reference point (the top-left corner of the first cell)
//   at (x, y) and turns the line about it by the font's escapement; with a
//   solid brush the cell is filled first, with a clear brush only the glyphs'
//   pixels change; glyph edges are antialiased on a colour bitmap;
// - on a transparent bitmap text goes over what is there, its coverage as the
//   alpha of its opaque colour: where nothing was, the edges come out partly
//   transparent, and the glyphs' inside opaque;
// - on a two-colour bitmap every colour lands as the nearer of black and white,
//   with no antialiasing, since one bit has no partial coverage;
// - FillRect covers x in [left, right) and y in [top, bottom) with the brush
//   colour, clipped to the bitmap; a clear brush fills nothing;
// - a pixel read outside the bitmap gives kNoPixel.
class Canvas {
public:
    explicit Canvas(CanvasTarget* owner);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Back to the state of a fresh canvas.
    void reset();

    [[nodiscard]] BrushStyle brushStyle() const { return brushStyle_; }
    void setBrushStyle(BrushStyle style) { brushStyle_ = style; }
    [[nodiscard]] TColor brushColor() const { return brushColor_; }
    void setBrushColor(TColor color) {
        brushColor_ = color;
        brushStyle_ = BrushStyle::Solid;
    }

    // The default font is made when it is first asked for: a canvas given a
    // font of its own before it draws text never makes it.
    [[nodiscard]] const std::shared_ptr<const Font>& font() const {
        return font_ ? font_ : Font::Default();
    }
    // What font() was created from, without making the default font.
    [[nodiscard]] LOGFONT fontDescription() const {
        return font_ ? font_->description() : Font::DefaultDescription();
    }
    // The canvas takes the font (none is the default); the one it held is
    // released.
    void setFont(std::shared_ptr<const Font> font);
    [[nodiscard]] TColor fontColor() const { return fontColor_; }
    void setFontColor(TColor color) { fontColor_ = color; }

    // Pixels added to every character's advance by TextExtent and the text
    // drawing; 0 on a fresh canvas.
    [[nodiscard]] int characterExtra() const { return layout_.extra; }
    void setCharacterExtra(int extra) { layout_.extra = extra; }
    // How the text is set: the character extra above, kerning, and the lines
    // of a text of several; a fresh canvas sets it as TextLayout's defaults.
    [[nodiscard]] const TextLayout& textLayout() const { return layout_; }
    void setTextLayout(const TextLayout& layout) { layout_ = layout; }

    [[nodiscard]] QSize TextExtent(const QString& text) const;
    // With `ownColours` glyphs in colour (emoji) keep their own colours;
    // otherwise they take the font colour, as every glyph does.
    void TextOut(int x, int y, const QString& text, bool ownColours = false);

    // One copy of the text in each layer's colour at each layer's reference
    // point, back to front, as TextOut with a clear brush would draw them one
    // after the other, pixel for pixel. Only what can show is drawn: a pixel
    // fully covered by a later layer takes no work from earlier ones.
    // A layer's opacity counts in a layer group (below); outside one every
    // layer is laid down opaque, and on a two-colour picture one at least half
    // opaque is drawn whole, a fainter one not at all.
    // With `outline` above 0 each layer is the text grown by that many pixels
    // all round, with round corners, in place of the text itself.
    // A layer may keep the glyphs in colour in their own colours (the face
    // copy does); only the last one, in front, can.
    // A layer with a ramp (the front one only) runs through the ramp's
    // colours across its ink in place of `color`.
    // A layer of `scale` other than 1 is the text scaled by it about its
    // reference point (TextMask::Get); its outline keeps its width. Layers of
    // one scale share a mask, so a trail that shrinks in a few steps costs a
    // mask per step.
    struct TextLayer {
        QPoint at;
        TColor color;
        int opacity = 255;
        bool ownColours = false;
        double scale = 1.0;
        std::shared_ptr<const ColourRamp> ramp = {};
    };
    // `drawnNext` are layers of the text itself (no outline) that the caller
    // draws next, over all of these, with a clear brush: where one of them
    // will cover a pixel fully, these need not draw it. An outline under a
    // long trail is nearly all hidden by it.
    void TextOutLayers(const QString& text, const std::vector<TextLayer>& layers, int outline = 0,
                       const std::vector<TextLayer>& drawnNext = {});
    // The box, in the canvas's pixels, of the ink TextOutLayers would lay
    // down for these layers: each copy's ink, of the part of the text the
    // picture needs.
    // The size of the picture the canvas draws on.
    [[nodiscard]] QSize pictureSize() const { return owner_->image().size(); }
    [[nodiscard]] QRect LayersInkBox(const QString& text, const std::vector<TextLayer>& layers,
                                     int outline = 0);
    // Lays `coverage` (QImage::Format_Alpha8) down in `color` with its
    // top-left pixel at `at`, each pixel's coverage times opacity / 255; on
    // a two-colour picture in the nearer of black and white, where that
    // comes to half or more.
    void LayCoverage(const QImage& coverage, QPoint at, TColor color, int opacity = 255);
    // Layers drawn between these two go into a group first, each replacing
    // what lies under it where it covers, its opacity with it; the group is
    // laid over the picture at the end. A trail that fades out then shows
    // what lies under the lettering, not its own layers behind. On a
    // two-colour picture layers are drawn directly.
    void beginLayerGroup();
    // With `over`, those layers of `text` go down over the group as
    // TextOutLayers would draw them next, with the group where they can.
    void endLayerGroup(const QString& text = {}, const std::vector<TextLayer>& over = {});

    [[nodiscard]] TColor Pixels(int x, int y) const;
    void FillRect(const QRect& rect);

    // Runs fn with a painter on the bitmap, handling the two-colour format.
    // antialias is ignored there.
    void paint(const std::function<void(QPainter&, const std::function<QColor(TColor)>&)>& fn,
               bool antialias = true);

private:
    void fillCell(int x, int y, const QString& text, double scale = 1.0);
    void drawLayers(const QString& text, const std::vector<TextLayer>& layers, int outline = 0,
                    const std::vector<TextLayer>& drawnNext = {});
    // Layers all of one scale, `drawnNext` of any.
    void drawLayersOfScale(const QString& text, const std::vector<TextLayer>& layers, int outline,
                           const std::vector<TextLayer>& drawnNext);
    // `cover` and `coverAt` (each layer's copy of it drawn later, by its
    // reference point) as CompositeLayers takes them.
    // The front layer in its ramp's colours.
    void layRamp(const TextMask& mask, const TextLayer& layer);
    void layMask(const TextMask& mask, const std::vector<TextLayer>& layers,
                 const TextMask* cover = nullptr,
                 const std::vector<std::optional<QPoint>>& coverAt = {});

    CanvasTarget* owner_;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    TColor brushColor_ = clWhite;
    TColor fontColor_ = clWindowText;
    TextLayout layout_;
    std::shared_ptr<const Font> font_;  // none for the default font
    // The group being drawn: its layers, laid down together at its end.
    bool grouping_ = false;
    std::vector<GroupLayers> group_;
    QRect groupDrawn_;
};

}  // namespace rovedaru

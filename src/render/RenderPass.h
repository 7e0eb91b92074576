// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass: the backdrop, then the trail back to front, then the face.
#pragma once

#include "platform/Bitmap.h"
#include "render/FontBuilder.h"
#include "render/LetteringEffects.h"
#include "render/LetteringSettings.h"
#include "render/RenderState.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rovedaru {

// The window's size test: the trail and intensity sliders are taken when the
// picture control is wider than the window - 20 or shorter than its height -
// 20 (outer sizes). The window as laid out always passes it.
[[nodiscard]] bool SlidersTaken(QSize pictureOuter, QSize windowOuter);

// A logical size in device pixels at `scale`, each side rounded to the
// nearest pixel as the screen rounds a window's size.
[[nodiscard]] QSize ScaledSize(QSize logical, double scale);

// The same target for a pass at `scale` device pixels per logical pixel of
// the picture: the picture's size is scaled, the settings stay logical and
// are scaled as the pass reads them.
[[nodiscard]] PassTarget AtScale(PassTarget logical, double scale);

// One trail layer as the pass drew it, for whoever watches a pass.
struct LayerTrace {
    int layer = 0;
    TColor color = 0;
    QPoint position;
};

// value / 2 rounded to the nearest integer, a half going to the even one.
[[nodiscard]] constexpr int HalveToEven(int value) {
    const int q = value / 2;
    if (value % 2 == 0 || q % 2 == 0) return q;
    return q + (value > 0 ? 1 : -1);
}

// The colour of trail layer `layer`: each channel of the resolved shadow
// colour brightened by layer * intensity / 2, capped at 255 from above only;
// the low 8 bits are kept, so a negative value wraps (-2 gives 254).
[[nodiscard]] TColor LayerColorOf(TColor shadow, int layer, int intensity);

// The scale of trail layer `layer` of 0..count for a trail whose far end is
// `trailScale` percent of the face: linear in the layer's place along the
// trail (TrailFraction), 1 beside the face and trailScale / 100 at the far
// end (layer -1), rounded to one of `steps` even steps between the two, so
// that a trail of many layers needs only a few masks.
[[nodiscard]] double TrailLayerScale(int trailScale, int layer, int count, int steps);

// How many steps a trail that shrinks to `trailScale` percent of a text whose
// ink is `inkSize` pixels at its largest takes: about one for every two
// pixels it shrinks by, one per layer at the most and never more than
// kTrailScaleSteps, each a mask of its own. 0 for a parallel trail.
[[nodiscard]] int TrailScaleSteps(int trailScale, int count, double inkSize);
constexpr int kTrailScaleSteps = 24;

// Where the text cell's reference point goes for the carried layer: centred,
// moved back along the trail, then shifted by the half layer, the shift and
// the slope. At a scale other than 1 the trail's offset is layer x trail x
// scale / 100 truncated, so its steps fall on the finer grid, and the other
// offsets are scaled and rounded; `image` and `extent` are then in device
// pixels.
[[nodiscard]] QPoint TextPosition(const LetteringSettings& settings, const PassCarry& carry,
                                  QSize image, QSize extent, double scale = 1.0);

// Returns the shadow caption for shadowCaption; takes the trail and intensity
// of the settings (the sliders' positions) into the carry when the window's
// size test lets it.
[[nodiscard]] QString ShowShade(PassCarry& carry, const LetteringSettings& settings,
                                bool slidersTaken = true);

// How the pass sets the text on a canvas of `scale`: the spacing on its grid,
// the kerning, and the lines' alignment and distance.
[[nodiscard]] TextLayout TextLayoutOf(const LetteringSettings& settings, double scale = 1.0);

// Draws the face, in the settings' face colour, over the canvas as the last
// pass left it (clear brush, lettering font), at the place the carry gives.
void DrawFace(const LetteringSettings& settings, PassCarry& carry, Canvas& canvas, QSize image,
              double scale = 1.0);

// How the pass puts its layers down: all at once, drawing only what can
// show, or one TextOut after the other. Both give the same picture; the
// second is the plain reference the first is checked against.
enum class PassDrawing { Batched, LayerByLayer };

// What a pass lays down, back to front: the outline around the whole
// lettering (`rings`), the trail, the outline around the face when it goes
// around the face only, then the face. A trail that fades goes down as one
// group, rings and trail together, each layer replacing what it covers, so
// that what lies under the lettering shows through it.
struct LetteringPlan {
    QString caption;  // what ShowShade wrote
    std::vector<Canvas::TextLayer> rings;
    std::vector<Canvas::TextLayer> trail;
    std::optional<Canvas::TextLayer> face;
    bool faceRing = false;
    bool fades = false;
    int outline = 0;  // the rings' width in pixels of the canvas
    TColor outlineColour = clBlack;
};

// Draws a plan's layers on `canvas` (its font and text layout set as the
// plan's pass set them), back to front; `underFace`, when given, runs after
// the trail and before the outline around the face and the face.
void DrawPlan(Canvas& canvas, const QString& text, LetteringPlan plan, PassDrawing drawing,
              const std::function<void()>& underFace = {});

// The pass's layers without drawing them: sets the carry and the canvas's
// font, brush and text layout as the pass does, and draws nothing.
[[nodiscard]] LetteringPlan PlanLettering(const LetteringSettings& settings, PassCarry& carry,
                                          const PassTarget& target, Canvas& canvas,
                                          std::vector<LayerTrace>* trace = nullptr);

// The whole pass; `picture` becomes a copy of the backdrop (an empty picture
// without one) and is drawn on.
// On a transparent backdrop (PixelFormat::Transparent) that is the lettering
// alone, each layer's coverage its alpha: laid over a picture it gives the pass
// over that picture, exactly where some layer covers fully and to rounding at
// the edges. Returns the caption ShowShade wrote.
QString RenderPass(const LetteringSettings& settings, PassCarry& carry, const PassTarget& target,
                   const Bitmap* backdrop, Bitmap& picture,
                   std::vector<LayerTrace>* trace = nullptr,
                   PassDrawing drawing = PassDrawing::Batched);

// What the pass would leave without drawing it: the carry after it and the
// caption. A window that shows the pass at another scale first draws the
// picture itself later, from the carry it began with.
QString PlanPass(const LetteringSettings& settings, PassCarry& carry, const PassTarget& target);

// The backdrop as a screen of `scale` device pixels per logical pixel shows
// it: smoothly scaled to ScaledSize, in its own pixel format (a two-colour
// one without smoothing, so that it stays two colours).
[[nodiscard]] Bitmap ScaledBackdrop(const Bitmap& backdrop, double scale);

// The pass a carry is about to run on the logical `target`, drawn at `scale`
// into `picture` over `scaledBackdrop`, the backdrop as ScaledBackdrop scales
// it: what a screen of that device pixel ratio shows of the picture the
// logical pass draws. The carry is a copy: the window's is left as it is.
void RenderPassAtScale(const LetteringSettings& settings, PassCarry carry, const PassTarget& target,
                       double scale, const Bitmap& scaledBackdrop, Bitmap& picture);
// The same over `backdrop`, scaled here (none: an empty picture); at scale 1
// it is the logical pass's picture.
[[nodiscard]] Bitmap RenderPassAtScale(const LetteringSettings& settings, const PassCarry& carry,
                                       const PassTarget& target, double scale,
                                       const Bitmap* backdrop);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass: the backdrop, then the trail back to front, then the face.
#pragma once

#include "platform/Bitmap.h"
#include "render/FontBuilder.h"
#include "render/LetteringEffects.h"
#include "render/RenderState.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace rovedaru {

// What ShowShade reads of the window: the trail and intensity sliders, and
// whether the window's size test lets it take them.
struct ShadeControls {
    int trailPosition = 33;
    int intensityPosition = 5;
    bool slidersTaken = true;
};

// The window's size test: the trail and intensity sliders are taken when the
// picture control is wider than the window - 20 or shorter than its height -
// 20 (outer sizes). The window as laid out always passes it.
[[nodiscard]] bool SlidersTaken(QSize pictureOuter, QSize windowOuter);

// Everything else the pass reads of the window's controls.
struct PassControls {
    int shiftX = 0;        // shiftXSlider
    int shiftY = 0;        // shiftYSlider
    QString text;          // textEdit
    bool faceOff = false;  // faceOffButton down
    QSize imageClient;     // pictureView: W and H of the position rule
    ShadeControls shade;
    FontControls font;
    LetteringEffects effects;  // widths and spacing in logical pixels, scaled like the rest
    // Device pixels per logical pixel of the picture drawn on: the font's
    // height and width, the trail's per-layer offsets and every other offset
    // are multiplied by it, so the picture is the logical one drawn at a finer
    // grid. imageClient is then the picture's size in device pixels.
    double scale = 1.0;
};

// A logical size in device pixels at `scale`, each side rounded to the
// nearest pixel as the screen rounds a window's size.
[[nodiscard]] QSize ScaledSize(QSize logical, double scale);

// The same controls for a pass at `scale` device pixels per logical pixel
// of the picture: the picture's size is scaled, the rest stays logical and
// is scaled as the pass reads it.
[[nodiscard]] PassControls ControlsAtScale(PassControls controls, double scale);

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

// Where the text cell's reference point goes for the current Layer: centred,
// moved back along the trail, then shifted by halfLayer, the shift and the slope.
// At a scale other than 1 the trail's offset is Layer x trailLength x scale / 100
// truncated, so its steps fall on the finer grid, and the other offsets are
// scaled and rounded; `image` and `extent` are then in device pixels.
[[nodiscard]] QPoint TextPosition(const RenderState& state, QSize image, QSize extent,
                                  double scale = 1.0);

// Returns the shadow caption for shadowCaption; takes trailLength and Intensity from
// their sliders when the size test holds.
[[nodiscard]] QString ShowShade(RenderState& state, const ShadeControls& controls);

// Draws the face over the canvas as the last pass left it (clear brush,
// lettering font), at the place the current state gives.
void DrawFace(RenderState& state, Canvas& canvas, QSize image, double scale = 1.0);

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

// The pass's layers without drawing them: sets the state and the canvas's
// font, brush and spacing as the pass does, and draws nothing.
[[nodiscard]] LetteringPlan PlanLettering(RenderState& state, const PassControls& controls,
                                          Canvas& canvas, std::vector<LayerTrace>* trace = nullptr);

// The whole pass; `picture` becomes a copy of the backdrop and is drawn on.
// On a transparent backdrop (PixelFormat::Transparent) that is the lettering
// alone, each layer's coverage its alpha: laid over a picture it gives the pass
// over that picture, exactly where some layer covers fully and to rounding at
// the edges. Returns the caption ShowShade wrote.
QString RenderPass(RenderState& state, const PassControls& controls, Bitmap& picture,
                   std::vector<LayerTrace>* trace = nullptr,
                   PassDrawing drawing = PassDrawing::Batched);

// The backdrop as a screen of `scale` device pixels per logical pixel shows
// it: smoothly scaled to ScaledSize, in its own pixel format (a two-colour
// one without smoothing, so that it stays two colours).
[[nodiscard]] Bitmap ScaledBackdrop(const Bitmap& backdrop, double scale);

// The pass the state is about to run, drawn at `scale` on a copy of the
// state into `picture` over `scaledBackdrop`, the backdrop as ScaledBackdrop
// scales it: what a screen of that device pixel ratio shows of the picture
// the logical pass draws. The state is left as it is.
void RenderPassAtScale(const RenderState& state, const PassControls& controls, double scale,
                       const Bitmap& scaledBackdrop, Bitmap& picture);
// The same over the state's own backdrop, scaled here; at scale 1 it is the
// logical pass's picture.
[[nodiscard]] Bitmap RenderPassAtScale(const RenderState& state, const PassControls& controls,
                                       double scale);

}  // namespace rovedaru

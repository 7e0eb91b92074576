// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass: the backdrop, then the trail back to front, then the face.
#pragma once

#include "Bitmap.h"
#include "FontBuilder.h"
#include "RenderState.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

namespace rovedaru {

// What ShowShade reads of the window: two sliders and the outer sizes of the
// picture control and of the window for its size test.
struct ShadeControls {
    int trailPosition = 33;     // TrackBar2
    int intensityPosition = 5;  // TrackBar3
    QSize imageOuter;           // Image1
    QSize formOuter;            // Form1
};

// Everything else the pass reads of the window's controls.
struct PassControls {
    int shiftX = 0;        // TrackBar6
    int shiftY = 0;        // TrackBar4
    QString text;          // Edit1
    bool faceOff = false;  // SpeedButton12 down
    QSize imageClient;     // Image1: W and H of the position rule
    ShadeControls shade;
    FontControls font;
};

// One trail layer as the pass drew it, for whoever watches a pass.
struct LayerTrace {
    int layer = 0;
    TColor color = 0;
    QPoint position;
};

[[nodiscard]] constexpr int MinInt(int a, int b) { return b < a ? b : a; }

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
// moved back along the trail, then shifted by HalfLayer, the shift and the slope.
[[nodiscard]] QPoint TextPosition(const RenderState& state, QSize image, QSize extent);

// Returns the shadow caption for Label2; takes TrailLength and Intensity from
// their sliders when the size test holds.
[[nodiscard]] QString ShowShade(RenderState& state, const ShadeControls& controls);

// Draws the face over the canvas as the last pass left it (clear brush,
// lettering font), at the place the current state gives.
void DrawFace(RenderState& state, Canvas& canvas, QSize image);

// How the pass puts its layers down: all at once, drawing only what can
// show, or one TextOut after the other. Both give the same picture; the
// second is the plain reference the first is checked against.
enum class PassDrawing { Batched, LayerByLayer };

// The whole pass; `picture` becomes a copy of the backdrop and is drawn on.
// On a transparent backdrop (PixelFormat::Transparent) that is the lettering
// alone, each layer's coverage its alpha: laid over a picture it gives the pass
// over that picture, exactly where some layer covers fully and to rounding at
// the edges. Returns the caption ShowShade wrote.
QString RenderPass(RenderState& state, const PassControls& controls, Bitmap& picture,
                   std::vector<LayerTrace>* trace = nullptr,
                   PassDrawing drawing = PassDrawing::Batched);

}  // namespace rovedaru

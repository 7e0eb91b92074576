// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering's settings drawn without a window: the command line's
// pictures, their ink boxes and their shapes, as the window shows them once
// a pass has run with those settings.
#pragma once

#include "platform/Bitmap.h"
#include "platform/VectorScene.h"
#include "render/LetteringSettings.h"
#include "render/RenderState.h"

#include <QRect>
#include <QSize>

#include <limits>

namespace rovedaru {

// What a pass with these settings leaves behind, so that the next one draws
// where a repeated pass settles: the layer count of a whole trail, and the
// trail and intensity taken.
[[nodiscard]] PassCarry SettledCarry(const LetteringSettings& settings);

// The box of every pixel the lettering of `settings` touches in a picture of
// `picture`, as the lettering alone on a transparent backdrop shows it,
// worked out from the text's mask and the layers' places without drawing; it
// may reach beyond the picture. Empty when the text draws nothing. At a
// scale other than 1 it is the box of the pass at that scale, in device
// pixels of the picture of `picture` logical pixels.
// A text whose outline alone is wider or taller than `largest` is not
// painted, which would cost seconds at such a size: the box is then that
// outline's bounds, smaller than the ink's, for a caller that refuses a box
// of that size anyway.
[[nodiscard]] QRect LetteringInkBox(const LetteringSettings& settings, QSize picture,
                                    double scale = 1.0,
                                    int largest = std::numeric_limits<int>::max());

// The lettering of `settings` over `backdrop`, as the window shows it once a
// pass has run with these settings: the backdrop's size is the picture's.
// The trail's half-layer offset is the one a repeated pass settles on. At a
// scale other than 1 it is the pass at that scale over the backdrop scaled
// by ScaledBackdrop: what a screen of that device pixel ratio shows.
[[nodiscard]] Bitmap RenderSettings(const LetteringSettings& settings, const Bitmap& backdrop,
                                    double scale = 1.0);

// The same lettering as shapes (VectorPass), in pixels of the picture at `scale`.
[[nodiscard]] VectorScene VectorSettings(const LetteringSettings& settings, const Bitmap& backdrop,
                                         double scale = 1.0);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a person chooses for the lettering, and the one place where
// they become a pass: the window reads its controls into them, and the
// command line its options.
#pragma once

#include "platform/VectorScene.h"
#include "render/RenderPass.h"
#include "render/SettingsTable.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <memory>

namespace rovedaru {

struct LetteringSettings {
    // Each member's default comes from its row of the settings table.
    LetteringSettings();

    QString text;
    QString face;  // empty: no face named, the system's choice
    int size;
    int height;
    int width;
    int slope;
    int trail;
    int intensity;
    int shiftX;
    int shiftY;
    TrailDirection direction;
    bool bold;
    bool italic;
    bool underline;
    bool faceOff;
    TColor trailColour;
    TColor faceColour;
    // The effects; each is off at its default.
    int outline;
    TColor outlineColour;
    OutlineAround outlineAround;
    TColor trailEndColour;  // clNone: the trail lightens instead
    int fade;
    int spacing;

    friend bool operator==(const LetteringSettings&, const LetteringSettings&) = default;
};

// The offsets a slope position moves every layer by.
[[nodiscard]] constexpr int SlopeDY(int slope) { return 3 * slope; }
[[nodiscard]] constexpr int SlopeDX(int slope) { return slope < 0 ? -3 * slope : 3 * slope; }
[[nodiscard]] constexpr int FontWeightOf(bool bold) { return bold ? 1000 : 0; }

// Writes the values of the state that follow from the settings alone: the
// slope's offsets and the style flags.
void ApplyStyle(const LetteringSettings& settings, RenderValues& values);

// What the pass reads of the controls for these settings in a picture of
// `picture`. The font comes from `faceList` at the state's face index, or
// from the standard face list when it is null.
[[nodiscard]] PassControls ControlsOf(const LetteringSettings& settings, QSize picture,
                                      const QStringList* faceList = nullptr);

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

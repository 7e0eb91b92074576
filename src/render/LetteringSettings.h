// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a person chooses for the lettering, and the one place where
// they become a pass: the window reads its controls into them, and the
// command line its options.
#pragma once

#include "RenderPass.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace rovedaru {

// A slider's range and the position the window starts with.
struct SettingRange {
    int min = 0;
    int max = 0;
    int start = 0;
};

inline constexpr SettingRange kSizeRange{0, 200, 25};      // TrackBar9
inline constexpr SettingRange kHeightRange{5, 400, 70};    // TrackBar8
inline constexpr SettingRange kWidthRange{5, 400, 5};      // TrackBar1
inline constexpr SettingRange kSlopeRange{-90, 90, 0};     // TrackBar5
inline constexpr SettingRange kTrailRange{-100, 100, 33};  // TrackBar2
inline constexpr SettingRange kIntensityRange{0, 50, 5};   // TrackBar3
inline constexpr SettingRange kShiftXRange{-600, 200, 0};  // TrackBar6, as designed
inline constexpr SettingRange kShiftYRange{-200, 200, 0};  // TrackBar4

// Where the trail runs from the face: the two direction buttons' states.
enum class TrailDirection { Right = 1, Left = -1, Down = 0 };

struct LetteringSettings {
    QString text = QStringLiteral("Введите текст");
    QString face = QStringLiteral("Arial");  // empty: no face named, the system's choice
    int size = kSizeRange.start;
    int height = kHeightRange.start;
    int width = kWidthRange.start;
    int slope = kSlopeRange.start;
    int trail = kTrailRange.start;
    int intensity = kIntensityRange.start;
    int shiftX = kShiftXRange.start;
    int shiftY = kShiftYRange.start;
    TrailDirection direction = TrailDirection::Right;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool faceOff = false;
    TColor trailColour = clGray;
    TColor faceColour = clBlack;

    friend bool operator==(const LetteringSettings&, const LetteringSettings&) = default;
};

// The offsets a slope position moves every layer by.
[[nodiscard]] constexpr int SlopeDY(int slope) { return 3 * slope; }
[[nodiscard]] constexpr int SlopeDX(int slope) { return slope < 0 ? -3 * slope : 3 * slope; }
[[nodiscard]] constexpr int FontWeightOf(bool bold) { return bold ? 1000 : 0; }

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
[[nodiscard]] QRect LetteringInkBox(const LetteringSettings& settings, QSize picture,
                                    double scale = 1.0);

// The lettering of `settings` over `backdrop`, as the window shows it once a
// pass has run with these settings: the backdrop's size is the picture's.
// The trail's half-layer offset is the one a repeated pass settles on. At a
// scale other than 1 it is the pass at that scale over the backdrop scaled
// by ScaledBackdrop: what a screen of that device pixel ratio shows.
[[nodiscard]] Bitmap RenderSettings(const LetteringSettings& settings, const Bitmap& backdrop,
                                    double scale = 1.0);

}  // namespace rovedaru

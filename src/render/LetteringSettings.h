// SPDX-License-Identifier: GPL-3.0-or-later
// The settings a person chooses for the lettering: what the window's controls
// show, what the command line's options and a preset give, and what the pass
// reads. The settings table (SettingsTable.h) holds each one's key, range
// and default.
#pragma once

#include "platform/TColor.h"
#include "platform/TextLayout.h"

#include <QString>

namespace rovedaru {

// Where the trail runs from the face: the two direction buttons' states.
enum class TrailDirection { Right = 1, Left = -1, Down = 0 };

// What an outline goes around: the face alone, over the trail, or the
// silhouette of the whole lettering, under it.
enum class OutlineAround { Lettering = 0, Face = 1 };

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
    // A soft shadow of the whole lettering under it: blurred by shadowBlur
    // pixels (0: none), shadowOpacity percent opaque, moved by shadowX, shadowY.
    int shadowBlur;
    TColor shadowColour;
    int shadowOpacity;
    int shadowX;
    int shadowY;
    // A glow of glow pixels (0: none) around the lettering, under it, or
    // around the face, over the trail; glowSpread percent of it solid.
    int glow;
    TColor glowColour;
    int glowSpread;
    OutlineAround glowAround;
    // The face runs from its colour to this one (clNone: a plain face) across
    // its ink at faceGradientAngle degrees (0 left to right, 90 bottom to top).
    TColor faceGradientColour;
    int faceGradientAngle;
    // The line bent along a circle's arc of this many degrees (0: straight,
    // positive: the middle higher).
    int arc;
    // The far end of the trail at this percent of the face's size (100: a
    // parallel trail).
    int trailScale;
    // How the text is set: kerning, and for a text of several lines where
    // each sits across the block and how far apart they are.
    bool kerning;
    TextAlign align;
    int lineSpacing;  // percent of the font's line height

    friend bool operator==(const LetteringSettings&, const LetteringSettings&) = default;
};

// The offsets a slope position moves every layer by.
[[nodiscard]] constexpr int SlopeDY(int slope) { return 3 * slope; }
[[nodiscard]] constexpr int SlopeDX(int slope) { return slope < 0 ? -3 * slope : 3 * slope; }
[[nodiscard]] constexpr int FontWeightOf(bool bold) { return bold ? 1000 : 0; }

}  // namespace rovedaru

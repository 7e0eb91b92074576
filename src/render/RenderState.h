// SPDX-License-Identifier: GPL-3.0-or-later
// What the render pass reads and leaves behind between passes: the colours,
// the geometry, the font choice, the text and the backdrop. The window keeps
// one for its whole life; a pass without a window makes its own.
#pragma once

#include "Bitmap.h"
#include "TColor.h"

#include <QString>

#include <memory>

namespace rovedaru {

// Every value of the state but the backdrop: a plain value that copies.
struct RenderValues {
    // Colours
    TColor ShadowColor = 0;  // base colour of the trail; grey at every activation
    TColor FaceColor = 0;    // colour of the face, always a pixel read
    TColor LayerColor = 0;   // colour of the trail layer being drawn

    // Channels shown in the shadow caption, always written together.
    int ShadeR = 0;
    int ShadeG = 0;
    int ShadeB = 0;

    // Geometry of the picture
    int ShiftX = 0;
    int ShiftY = 0;
    int SlopeDY = 0;      // 3 x slope position
    int SlopeDX = 0;      // |SlopeDY|
    int Direction = 0;    // -1, 0 or 1; 1 once the window is created
    int TrailLength = 0;  // -100..100
    int Intensity = 0;    // 0..50
    int Layer = 0;        // trail layer counter; |TrailLength| + 1 between passes
    int HalfLayer = 0;    // Layer / 2 of the previous pass, rounded half to even

    // Font choice
    int FontIndex = 0;  // entry of the face list; -1 for none
    int ItalicFlag = 0;
    int UnderlineFlag = 0;
    int FontWeight = 0;  // 0 or 1000

    QString ShownText;
};

struct RenderState : RenderValues {
    // Owned here; a new one releases the one it replaces.
    std::unique_ptr<Bitmap> Backdrop;
};

}  // namespace rovedaru

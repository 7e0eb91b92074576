// SPDX-License-Identifier: GPL-3.0-or-later
// What the render pass reads and leaves behind between passes: the colours,
// the geometry, the font choice, the text and the backdrop. The window keeps
// one for its whole life; a pass without a window makes its own.
#pragma once

#include "platform/Bitmap.h"
#include "platform/TColor.h"

#include <QString>

#include <memory>

namespace rovedaru {

// Every value of the state but the backdrop: a plain value that copies.
struct RenderValues {
    // Colours
    TColor shadowColour = 0;  // base colour of the trail; grey at every activation
    TColor faceColour = 0;    // colour of the face, always a pixel read
    TColor layerColour = 0;   // colour of the trail layer being drawn

    // Channels shown in the shadow caption, always written together.
    int shadeR = 0;
    int shadeG = 0;
    int shadeB = 0;

    // Geometry of the picture
    int shiftX = 0;
    int shiftY = 0;
    int slopeDY = 0;      // 3 x slope position
    int slopeDX = 0;      // |slopeDY|
    int direction = 0;    // -1, 0 or 1; 1 once the window is created
    int trailLength = 0;  // -100..100
    int intensity = 0;    // 0..50
    int layer = 0;        // trail layer counter; |trailLength| + 1 between passes
    int halfLayer = 0;    // Layer / 2 of the previous pass, rounded half to even

    // Font choice
    int fontIndex = 0;  // entry of the face list; -1 for none
    int italicFlag = 0;
    int underlineFlag = 0;
    int fontWeight = 0;  // 0 or 1000

    QString shownText;
};

struct RenderState : RenderValues {
    // Owned here; a new one releases the one it replaces.
    std::unique_ptr<Bitmap> backdrop;
};

}  // namespace rovedaru

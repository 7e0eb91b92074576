// SPDX-License-Identifier: GPL-3.0-or-later
// What a render pass carries from one pass to the next, what it draws on,
// and the window's state beside its controls.
#pragma once

#include "platform/Bitmap.h"
#include "platform/TColor.h"

#include <QSize>

#include <memory>

namespace rovedaru {

// What one pass leaves for the next; everything else a pass reads is the
// lettering's settings.
struct PassCarry {
    // The trail layer counter: a pass counts it through the trail and leaves
    // it at |trail| + 1; the next pass shifts every layer by half of it, so a
    // pass repeated with the same settings moves the lettering once more.
    int layer = 0;
    int halfLayer = 0;  // layer / 2 of the previous pass, rounded half to even
    // The trail and intensity the layers are drawn with: the sliders' positions,
    // taken when the shadow caption is written and the window's size test lets
    // it; otherwise those taken last.
    int trail = 0;
    int intensity = 0;
    // The channels the shadow caption shows: those of the face colour the last
    // face was drawn in, or of the shadow colour picked since.
    int shadeR = 0;
    int shadeG = 0;
    int shadeB = 0;
    TColor layerColour = 0;  // the colour the last trail layer was drawn in

    friend bool operator==(const PassCarry&, const PassCarry&) = default;
};

// What a pass draws on.
struct PassTarget {
    // The picture's size in device pixels: the lettering is centred in it.
    QSize picture;
    // Device pixels per logical pixel of the picture: the font's height and
    // width, the trail's per-layer offsets and every other offset are
    // multiplied by it, so the picture is the logical one drawn at a finer grid.
    double scale = 1.0;
    // Whether the window's size test lets the caption take the trail and
    // intensity sliders; a window laid out as it should be always passes it.
    bool slidersTaken = true;

    friend bool operator==(const PassTarget&, const PassTarget&) = default;
};

// The window's state beside its controls: the colours and the direction that
// no control holds, the face list's entry, what the last pass left, and the
// backdrop.
struct RenderState {
    TColor shadowColour = 0;  // base colour of the trail; grey at every activation
    TColor faceColour = 0;    // colour of the face, always a pixel read
    int direction = 0;        // -1, 0 or 1; 1 once the window is created
    int fontIndex = 0;        // entry of the face list; -1 for none
    PassCarry carry;
    // Owned here; a new one releases the one it replaces.
    std::unique_ptr<Bitmap> backdrop;
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps between its events beside the render state: the
// mouse, the selection band, the palette strip, the series counter and the
// last picture file.
#pragma once

#include "colour/ShadowPalette.h"
#include "platform/Bitmap.h"

#include <QString>

#include <memory>

namespace rovedaru {

struct SessionState {
    TColor backColour = 0;  // background fill picked on the colour field
    QString pictureFileName;
    int frameCounter = 0;  // number of the last series file; never reset

    // Mouse and selection
    int selStartX = 0;
    int selStartY = 0;
    int selEndX = 0;
    int selEndY = 0;
    bool mouseHeld = false;
    bool banding = false;  // a band dragged over the picture since its press
    bool frameDragging = false;
    bool pickingBack = false;

    PaletteStrip strip;  // its left edge grows by 294 with every painting

    // The backdrop is still the blank one of the first activation and no
    // input has come yet: the first picture follows the picture area's size.
    bool startBackdrop = false;

    // The plain background last picked, as it went to the clipboard.
    std::unique_ptr<Bitmap> backFillBitmap;

    // What the backdrop is, as far as a command line can say it: a plain
    // colour, a picture file (stretched, or at its own scale), or something
    // only the window holds (a pasted picture, lettering stamped into it).
    struct BackdropSource {
        enum class Kind { Plain, File, Other } kind = Kind::Plain;
        TColor colour = clWhite;
        QString path;
        bool ownScale = false;
    } backdropSource;
};

}  // namespace rovedaru

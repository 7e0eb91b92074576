// SPDX-License-Identifier: GPL-3.0-or-later
// What the window keeps between its events beside the render state: the
// mouse, the selection band, the palette strip, the series counter and the
// last picture file.
#pragma once

#include "Bitmap.h"
#include "ShadowPalette.h"

#include <QString>

#include <memory>

namespace rovedaru {

struct FormState {
    TColor BackColor = 0;  // background fill picked on the colour field
    QString PictureFileName;
    int FrameCounter = 0;  // number of the last series file; never reset

    // Mouse and selection
    int SelStartX = 0;
    int SelStartY = 0;
    int SelEndX = 0;
    int SelEndY = 0;
    bool MouseHeld = false;
    bool ShapeDragging = false;
    bool PickingBack = false;

    PaletteStrip Strip;  // its left edge grows by 294 with every painting

    // The backdrop is still the blank one of the first activation and no
    // input has come yet: the first picture follows the picture area's size.
    bool StartBackdrop = false;

    // The plain background last picked, as it went to the clipboard.
    std::unique_ptr<Bitmap> BackFillBitmap;
};

}  // namespace rovedaru

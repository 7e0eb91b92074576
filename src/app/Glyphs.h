// SPDX-License-Identifier: GPL-3.0-or-later
// The button glyphs, drawn by the program when it starts.
#pragma once

#include <QPixmap>

#include <vector>

namespace rovedaru {

// Each entry holds the images of one button: up, disabled, pressed and, for
// toggles with four images, held down.
struct Glyphs {
    Glyphs();

    std::vector<QPixmap> italic, underline, bold, faceOff, blackWhite, proportional, sequence;
    std::vector<QPixmap> leftRight, upDown;
    std::vector<QPixmap> save, selection, copy, exit, editor;
};

// Made once for each language, on first use in it.
const Glyphs& TheGlyphs();

}  // namespace rovedaru

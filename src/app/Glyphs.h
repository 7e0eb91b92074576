// SPDX-License-Identifier: GPL-3.0-or-later
// The button glyphs, drawn by the program when it starts.
#pragma once

#include <QPixmap>

#include <vector>

namespace rovedaru {

// Each entry holds the images of one button: up, disabled, pressed and, for
// toggles with four images, held down.
struct Glyphs {
    // Drawn at `ratio` device pixels per logical pixel, for a screen of that
    // device pixel ratio; each image is of its logical size at that ratio.
    explicit Glyphs(double ratio = 1.0);

    std::vector<QPixmap> italic, underline, bold, faceOff, blackWhite, proportional, sequence;
    std::vector<QPixmap> leftRight, upDown;
    std::vector<QPixmap> save, selection, copy, exit, editor;
};

// Made once for each language and device pixel ratio, on first use.
const Glyphs& TheGlyphs(double ratio = 1.0);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering as shapes rather than pixels: one text line of glyph outlines
// laid down many times, each copy at its own place in its own colour, over
// what lies under it. The vector writers write it; it says nothing of how.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/TColor.h"

#include <QPoint>
#include <QRect>

#include <vector>

namespace rovedaru {

struct VectorScene {
    QRect view;  // the part of the picture written, in its pixels

    // What lies under the lettering: nothing (transparent), a plain colour,
    // or the whole picture's backdrop.
    enum class Under { Nothing, Colour, Picture };
    Under under = Under::Nothing;
    TColor colour = clWhite;
    Bitmap image;

    // The text line in its own frame: the top-left corner of the first cell
    // at (0, 0), turned by `turn` degrees counter-clockwise about it.
    TextGlyphs text;
    double turn = 0;

    // One copy of the text line with its reference point at `at`. A grown
    // copy is the text with an outline of `outline` pixels all round. The
    // text's pictures (glyphs in colour) are silhouettes in the copy's
    // colour, grown with it, but in a copy of `ownColours` (the face) they
    // are themselves. A copy of `scale` other than 1 is the line scaled by it
    // about its reference point, its outline still `outline` pixels wide.
    struct Layer {
        QPoint at;
        TColor colour = clBlack;
        int opacity = 255;  // 0..255
        bool grown = false;
        bool ownColours = false;
        double scale = 1.0;
    };
    int outline = 0;
    // Laid down first, as one: in it each layer replaces what it covers,
    // opacity and all; the group then lies over what is under it.
    std::vector<Layer> group;
    // Then these, back to front, each over what is there.
    std::vector<Layer> layers;
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering as shapes rather than pixels: one text line of glyph outlines
// laid down many times, each copy at its own place in its own colour, over
// what lies under it. The vector writers write it; it says nothing of how.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/TColor.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <utility>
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
    // The text, as the document's title, and the look that made it, as a
    // preset's text; both may be empty.
    QString title;
    QByteArray settings;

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
        bool ofFace = false;    // the face, or the outline around it alone
        bool gradient = false;  // filled with faceGradient in place of the colour
    };
    int outline = 0;
    // Laid down first, as one: in it each layer replaces what it covers,
    // opacity and all; the group then lies over what is under it.
    std::vector<Layer> group;
    // Then these, back to front, each over what is there.
    std::vector<Layer> layers;

    // The face's colours along a line, in the picture's pixels: `stops`
    // (place 0..1, colour) from `from` to `to`, even beyond them.
    struct Gradient {
        QPointF from, to;
        std::vector<std::pair<double, TColor>> stops;
    };
    Gradient faceGradient;

    // Blurred silhouettes in a colour of their own: of the whole lettering,
    // laid first, under it, or of the face alone, laid before the first of
    // the face's layers. As shapes: the lettering (or the face) moved by
    // `offset`, its alpha blurred by a Gaussian of `sigma` pixels, made
    // `spread` percent more solid (alpha times 100 / (100 - spread)), in
    // `colour` at `opacity` (0..255). As the pass's own pixels: `picture`
    // (premultiplied ARGB) with its top-left pixel at `at`, for writers that
    // have no blur.
    struct Soft {
        bool faceOnly = false;
        double sigma = 0;
        QPoint offset;
        int spread = 0;
        TColor colour = clBlack;
        int opacity = 255;
        QImage picture;
        QPoint at;
    };
    std::vector<Soft> soft;
};

}  // namespace rovedaru

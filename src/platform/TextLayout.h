// SPDX-License-Identifier: GPL-3.0-or-later
// How a text is set beyond its font: spacing, kerning, the bend of its
// lines and, for a text of several lines, their alignment and distance.
#pragma once

namespace rovedaru {

// Where each line of a block sits across the block's width.
enum class TextAlign { Left, Centre, Right };

struct TextLayout {
    // Pixels added to every character's advance, as a device context's
    // character extra adds them: the glyphs stay as they are.
    int extra = 0;
    // Kerning and standard ligatures for the simple scripts, which are
    // otherwise set glyph by glyph at their own advances; complex scripts are
    // always shaped.
    bool kerning = false;
    TextAlign align = TextAlign::Centre;
    // The distance from one base line to the next, in percent of the cell height.
    int lineSpacing = 100;
    // Each line bent along a circle's arc of this many degrees, as long as
    // the line is wide: positive puts the middle higher, the circle's centre
    // below the line; 360 closes the line into a circle. Each glyph is set
    // on the arc at the middle of its advance, turned to the arc there.
    int arc = 0;

    friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

}  // namespace rovedaru

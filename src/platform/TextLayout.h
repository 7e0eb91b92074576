// SPDX-License-Identifier: GPL-3.0-or-later
// How a text is set beyond its font: spacing, kerning and, for a text of
// several lines, their alignment and distance.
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

    friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

}  // namespace rovedaru

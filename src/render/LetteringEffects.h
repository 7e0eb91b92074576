// SPDX-License-Identifier: GPL-3.0-or-later
// The effects a pass can add to the lettering: an outline, a trail that runs
// to a colour or fades out, and spacing between the characters. With every
// value at its default the pass draws exactly what it drew without them.
#pragma once

#include "platform/TColor.h"
#include "render/SettingsTable.h"

namespace rovedaru {

struct LetteringEffects {
    int outline = 0;  // width in picture pixels; 0 for none
    TColor outlineColour = clBlack;
    OutlineAround outlineAround = OutlineAround::Lettering;
    TColor trailEndColour = clNone;  // clNone: the trail lightens
    int fade = 0;                    // percent of opacity the far end loses
    int spacing = 0;                 // picture pixels after each character

    friend bool operator==(const LetteringEffects&, const LetteringEffects&) = default;
};

// The colour at fraction t of the way from `a` to `b` in OKLab, where equal
// steps look equal; the ends are `a` and `b` exactly.
[[nodiscard]] TColor MixOklab(TColor a, TColor b, double t);

// How far trail layer `layer` of a trail of `count` layers after the first
// (layers -1..count) lies from the face: 0 beside it, 1 at the far end.
[[nodiscard]] double TrailFraction(int layer, int count);

// A trail layer's opacity, 0..255: opaque beside the face, (100 - fade) %
// at the far end, linear between.
[[nodiscard]] int TrailOpacity(int fade, int layer, int count);

}  // namespace rovedaru

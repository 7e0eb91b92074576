// SPDX-License-Identifier: GPL-3.0-or-later
// What the pass's effects compute: a trail that runs to a colour or fades
// out. With every effect at its default the pass draws exactly what it drew
// without them.
#pragma once

#include "platform/TColor.h"

namespace rovedaru {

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

// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering alone, as the last pass drew it, on a transparent backdrop.
#pragma once

#include "render/RenderPass.h"

namespace rovedaru {

// A copy of the carry that runs the pass the picture shows again: it starts
// from the layer count that gives the half-layer offset the last pass used,
// so the lettering lands where it is shown.
[[nodiscard]] PassCarry ReplayOf(const PassCarry& carry);

// Runs the pass the picture shows again (ReplayOf), over a transparent
// backdrop of `size`: the window's carry and picture are left as they are.
[[nodiscard]] Bitmap RenderLettering(const LetteringSettings& settings, const PassCarry& carry,
                                     const PassTarget& target, QSize size);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering alone, as the last pass drew it, on a transparent backdrop.
#pragma once

#include "render/RenderPass.h"

namespace rovedaru {

// A copy of the state that runs the pass the picture shows again: it starts
// from the layer count that gives the half-layer offset the last pass used,
// so the lettering lands where it is shown. No backdrop.
[[nodiscard]] RenderState ReplayOf(const RenderState& state);

// Runs the pass the picture shows again (ReplayOf), over a transparent
// backdrop of `size`: the window's state and picture are left as they are.
[[nodiscard]] Bitmap RenderLettering(const RenderState& state, const PassControls& controls,
                                     QSize size);

}  // namespace rovedaru

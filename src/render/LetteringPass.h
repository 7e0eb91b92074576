// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering alone, as the last pass drew it, on a transparent backdrop.
#pragma once

#include "render/RenderPass.h"

namespace rovedaru {

// Runs the pass the picture shows again, over a transparent backdrop of
// `size`, on a copy of the state: the window's state and picture are left as
// they are. The copy starts from the layer count that gives the half-layer
// offset the last pass used, so the lettering lands where it is shown.
[[nodiscard]] Bitmap RenderLettering(const RenderState& state, const PassControls& controls,
                                     QSize size);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringPass.h"

namespace rovedaru {

// Draws the lettering alone by replaying a pass on a scratch state with a fresh transparent
// backdrop; only the RenderValues part is copied, so the caller's state and its own backdrop stay
// untouched.
RenderState ReplayOf(const RenderState& state) {
    RenderState scratch;
    static_cast<RenderValues&>(scratch) = state;
    scratch.layer = 2 * state.halfLayer;  // halved at the start of the pass
    return scratch;
}

Bitmap RenderLettering(const RenderState& state, const PassControls& controls, QSize size) {
    RenderState scratch = ReplayOf(state);
    scratch.backdrop =
        std::make_unique<Bitmap>(size.width(), size.height(), PixelFormat::Transparent);
    Bitmap lettering;
    (void)RenderPass(scratch, controls, lettering);
    return lettering;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringPass.h"

namespace rovedaru {

// Draws the shown lettering again by itself: RenderLettering runs RenderPass on the copy from
// ReplayOf, over a transparent bitmap.
PassCarry ReplayOf(const PassCarry& carry) {
    PassCarry replay = carry;
    // A halfLayer of 3 gives 6, which halving brings back to 3.
    replay.layer = 2 * carry.halfLayer;  // halved at the start of the pass
    return replay;
}

Bitmap RenderLettering(const LetteringSettings& settings, const PassCarry& carry,
                       const PassTarget& target, QSize size) {
    PassCarry replay = ReplayOf(carry);
    const Bitmap backdrop(size.width(), size.height(), PixelFormat::Transparent);
    Bitmap lettering;
    (void)RenderPass(settings, replay, target, &backdrop, lettering);
    return lettering;
}

}  // namespace rovedaru

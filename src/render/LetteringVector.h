// SPDX-License-Identifier: GPL-3.0-or-later
// The pass's lettering as shapes, for the vector writers: the same layers at
// the same places in the same colours as the pass lays them down.
#pragma once

#include "platform/VectorScene.h"
#include "render/RenderPass.h"

namespace rovedaru {

// The pass the carry is about to run, as shapes over `backdrop` (the picture
// it would draw on, of the target's size): a transparent backdrop
// is nothing, one of a single colour a plain colour, any other the picture.
// On a two-colour backdrop the colours are the nearer of black and white and
// a layer less than half opaque is left out, as the pass draws them.
[[nodiscard]] VectorScene VectorPass(const LetteringSettings& settings, PassCarry& carry,
                                     const PassTarget& target, const Bitmap& backdrop);

// The lettering alone as the last pass drew it, over nothing, in a picture of
// `size` (RenderLettering's shapes); the carry is left as it is.
[[nodiscard]] VectorScene VectorLettering(const LetteringSettings& settings, const PassCarry& carry,
                                          const PassTarget& target, QSize size);

}  // namespace rovedaru

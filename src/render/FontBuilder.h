// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the logical font of the lettering from its settings.
#pragma once

#include "platform/Canvas.h"
#include "platform/LogFont.h"
#include "render/LetteringSettings.h"

namespace rovedaru {

// Round(value x 1.3) as an x87 computes it: 1.3 and the product held with a
// 64-bit significand, then rounded half to even. 1.3 is then slightly below
// 1.3, so 95, 175 and 195 give 123, 227 and 253. Exact integer arithmetic
// keeps the result the same on every CPU.
[[nodiscard]] int RoundTimes1_3(int value);

// The description of the lettering font, starting from the canvas's current
// one (orientation, character set, precisions and quality are kept): the
// size, height, width and slope, the styles and the face by name. At a scale
// other than 1 the height and width are multiplied by it and rounded: the
// same font for a picture of `scale` device pixels per logical pixel.
[[nodiscard]] LOGFONT BuildTextFont(const LOGFONT& current, const LetteringSettings& settings,
                                    double scale = 1.0);

// Builds the font and installs it on the canvas.
void ApplyTextFont(Canvas& canvas, const LetteringSettings& settings, double scale = 1.0);

}  // namespace rovedaru

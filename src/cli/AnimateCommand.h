// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering that moves: frames from one set of settings to another.
#pragma once

#include "cli/Options.h"

#include <functional>

namespace rovedaru::cli {

// The settings of frame `index` of `frames`: numbers move linearly from the
// start to the end and are rounded to whole positions as the sliders hold
// them, colours move channel by channel, and text, face, direction, switches
// and a change to or from transparency switch at the midpoint.
[[nodiscard]] RenderRequest FrameRequest(const ParsedCommand& command, int index);

// The file name of frame `number` under a pattern such as frames/%03d.png.
[[nodiscard]] QString FrameFileName(const QString& pattern, int number);

// Draws every frame and writes the animation, or one file per frame
// (numbered from 1). `progress` hears of each frame done. Raises
// PlatformError with the reason.
void RunAnimate(const ParsedCommand& command, const std::function<void(int, int)>& progress);

}  // namespace rovedaru::cli

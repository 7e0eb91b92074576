// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering that moves: frames through keyframes of settings.
#pragma once

#include "cli/Options.h"

#include <functional>

namespace rovedaru::cli {

// How many frames are written: the frames from the start to the end, and
// with --bounce those back again, neither end twice.
[[nodiscard]] int FrameCount(const ParsedCommand& command);

// The request of frame `index` of FrameCount: the settings of the timeline
// at i / (frames - 1) of the whole (SettingsAt), the background moving with
// them and a change to or from transparency switching as the text does.
[[nodiscard]] RenderRequest FrameRequest(const ParsedCommand& command, int index);

// The file name of frame `number` under a pattern such as frames/%03d.png.
[[nodiscard]] QString FrameFileName(const QString& pattern, int number);

// Draws every frame and writes the animation, or one file per frame
// (numbered from 1). `progress` hears of each frame done. Raises
// PlatformError with the reason.
void RunAnimate(const ParsedCommand& command, const std::function<void(int, int)>& progress);

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// The look of a file the window is given for it: a preset, or a picture this
// program wrote, which keeps the look that made it.
#pragma once

#include "render/LetteringSettings.h"

#include <QString>

namespace rovedaru {

// The settings of the file at `path`; raises PlatformError naming the file,
// with the line when a preset's line is at fault, as LoadPreset does, and
// the window's own words for a picture that keeps no look.
[[nodiscard]] LetteringSettings LoadLook(const QString& path);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The open faces that stand in for the face list's names on a system that
// lacks them, with the Debian package of each.
#pragma once

#include "platform/FontMatcher.h"

#include <QString>

#include <vector>

namespace rovedaru {

struct FaceChoice {
    const char* name;        // as the face list (or the window) names it
    const char* substitute;  // fontconfig family
    const char* package;     // Debian package that installs it
    bool cyrillic;           // the substitute draws Russian text
};

[[nodiscard]] const std::vector<FaceChoice>& FaceChoices();

// Registers every choice with the font layer, and the picture fonts that
// Debian's Wine fonts package installs outside fontconfig's path.
void RegisterFaceSubstitutes();

}  // namespace rovedaru

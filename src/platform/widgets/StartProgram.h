// SPDX-License-Identifier: GPL-3.0-or-later
// Starting an outside program without waiting for it.
#pragma once

#include <QString>

namespace rovedaru {

// Starts the program at `path` (backslashes read as folder separators, a
// relative path taken from the current directory) with no arguments,
// detached and without a shell. Returns whether it started.
bool StartProgram(const QString& path);

}  // namespace rovedaru

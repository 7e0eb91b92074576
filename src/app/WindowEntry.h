// SPDX-License-Identifier: GPL-3.0-or-later
// The window's start, in a module of its own that the program loads only to
// start the window: the command line's process maps neither Qt's widgets nor
// the window's code.
#pragma once

// Starts the window and returns the program's exit status: 0, 1 when no
// display can be reached, 2 when `language` (the value of --lang, UTF-8, or
// null when none was given) is not one of ru, en. `files` (UTF-8, ended by a
// null) are opened in the window once it is shown; `recovery` 0 keeps no copy
// of the work (--no-recovery).
extern "C" __attribute__((visibility("default"))) int rovedaru_window(int argc, char** argv,
                                                                      const char* language,
                                                                      const char* const* files,
                                                                      int recovery);

namespace rovedaru {

using WindowEntry = int (*)(int argc, char** argv, const char* language, const char* const* files,
                            int recovery);
inline constexpr char kWindowEntry[] = "rovedaru_window";

}  // namespace rovedaru

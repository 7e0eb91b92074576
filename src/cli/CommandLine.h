// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: render, animate, --help and --version.
#pragma once

#include <QStringList>

namespace rovedaru::cli {

// Whether the arguments (the program's name left out) ask for the command
// line rather than the window.
[[nodiscard]] bool WantsCommandLine(const QStringList& arguments);

// Whether the command may read a backdrop, whose text (a WMF or EMF
// picture's) is drawn with Qt's fonts, which need a GUI application: a
// --backdrop among the words, or a batch, whose lines may name one. A word
// that only looks like one (a --text of "--backdrop") counts too.
[[nodiscard]] bool MayReadBackdrop(const QStringList& arguments);

// Caps the C library's heaps at one per processor this program may run on.
// Call before any thread starts.
void BoundHeaps();

// Runs what the arguments ask for. Returns the exit status: 0 done, 1 some
// work failed, 2 the command line was wrong (nothing written then).
[[nodiscard]] int RunCommandLine(const QStringList& arguments);

// The whole --help text.
[[nodiscard]] QString HelpText();

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's words that start the window rather than the command line:
// --lang, --no-recovery, and the files to open in it (`rovedaru photo.png
// look.rovedaru`).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace rovedaru::cli {

// What the window is started with.
struct WindowStart {
    std::optional<QString> language;  // the value of --lang, not yet checked
    QStringList files;                // existing files, in the order given
    bool recovery = true;             // false with --no-recovery
};

// Whether `word`, the first of the arguments, names one of the command
// line's commands (render, animate, --help, -h, --version).
[[nodiscard]] bool IsCommand(const QString& word);

// The window's start that the arguments (the program's name left out) ask
// for: none, --lang, --no-recovery and files; after "--" every word is a file. Raises
// UsageError for a command, an option the window does not take, or a word
// that names no existing file.
[[nodiscard]] WindowStart ParseWindowStart(const QStringList& arguments);

// The same, or nothing where the arguments are the command line's.
[[nodiscard]] std::optional<WindowStart> WindowStartOf(const QStringList& arguments);

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a line of a batch file into words as a POSIX shell does.
#pragma once

#include <QString>
#include <QStringList>

namespace rovedaru::cli {

// Words are separated by blanks; 'single quotes' keep everything literally,
// "double quotes" keep everything but \" \\ \$ and \` escapes, and a backslash
// outside quotes keeps the next character. Nothing is expanded. Raises
// UsageError for an unterminated quote or a trailing backslash.
[[nodiscard]] QStringList SplitShellWords(const QString& line);

}  // namespace rovedaru::cli

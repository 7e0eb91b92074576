// SPDX-License-Identifier: GPL-3.0-or-later
// Lines on standard error, whole even when several threads write.
#pragma once

#include <QString>

#include <optional>

namespace rovedaru::cli {

// Writes "rovedaru: MESSAGE" and a newline.
void Complain(const QString& message);

// Whether standard error is a terminal, where progress is shown.
[[nodiscard]] bool ErrorIsTerminal();

// Rewrites the terminal's last line with "rovedaru: WHAT N/TOTAL [###...]",
// and "M:SS left" after it when `secondsLeft` is given; the last call ends
// the line.
void ShowProgress(const QString& what, int done, int total,
                  std::optional<double> secondsLeft = std::nullopt);

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Many pictures in one process: one line of a batch file each.
#pragma once

#include "cli/RenderRequest.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rovedaru::cli {

// Renders every line of `lines` that holds options (blank lines and lines
// starting with # are skipped), `common` giving what a line leaves unsaid.
// `jobs` pictures are drawn at once (0: one for each processor this program
// may run on) while others wait for the disk. Each failure is told through
// `complain` as "SOURCE:LINE: WHY" and the others go on; every message is
// told in the lines' order, whatever `jobs`; `progress` hears of every line
// done, of all lines. Returns the number of failed lines.
[[nodiscard]] int RunBatch(const QStringList& lines, const QString& source,
                           const RenderRequest& common, unsigned jobs,
                           const std::function<void(const QString&)>& complain,
                           const std::function<void(int, int)>& progress = {});

// The batch's lines from a file, or from standard input for "-". Raises
// UsageError when the file cannot be read.
[[nodiscard]] QStringList ReadBatchLines(const QString& file);

}  // namespace rovedaru::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the render and animate commands: one table parses them and
// prints the help, so the two never disagree.
#pragma once

#include "cli/RenderRequest.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rovedaru::cli {

enum class Command { Render, BatchLine, Animate };

// What a command line asks for beyond the picture.
struct ParsedCommand {
    RenderRequest start;
    std::optional<RenderRequest> end;  // animate: the settings after --to
    QString batch;                     // render: the batch file, or "-"
    int frames = 0;
    double fps = 25;
};

// Parses the words after the command's name. Raises UsageError for an
// unknown option, a missing or bad value, a file that cannot be read, or a
// missing output; nothing is written meanwhile.
[[nodiscard]] ParsedCommand ParseOptions(Command command, const QStringList& words,
                                         const RenderRequest& defaults = {});

// The options of every command with their values, ranges and defaults.
[[nodiscard]] QString OptionsHelp();

// Every option's name in the table's order, and whether it takes a value.
struct OptionName {
    QString name;
    bool takesValue = false;
};
[[nodiscard]] std::vector<OptionName> OptionNames();

}  // namespace rovedaru::cli

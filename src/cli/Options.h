// SPDX-License-Identifier: GPL-3.0-or-later
// The options of the render and animate commands: one table parses them and
// prints the help, so the two never disagree.
#pragma once

#include "cli/RenderRequest.h"
#include "render/Keyframes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rovedaru::cli {

enum class Command { Render, BatchLine, Animate };

// animate: the look a --to group, or a section of a keyframe file, changes
// to, and when and how it is reached.
struct KeyframeRequest {
    // The start's request with the lettering and the background of its own.
    RenderRequest request;
    std::optional<KeyTime> at;  // none: spread between its neighbours
    Easing ease;
    QString origin;  // "look.rovedaru:7" for a file's section; empty for --to
};

// What a command line asks for beyond the picture.
struct ParsedCommand {
    RenderRequest start;
    std::vector<KeyframeRequest> keyframes;  // animate: one per --to, in order
    // animate: the start's settings and each keyframe's at its time as a
    // fraction of the whole, 0 to 1.
    std::vector<Keyframe> timeline;
    QString batch;   // render: the batch file, or "-"
    int jobs = 0;    // render: pictures of a batch drawn at once; 0 for one per usable processor
    int frames = 0;  // animate: from the start to the end, given or from the duration
    double fps = 25;
    std::optional<double> duration;  // --duration
    int loops = 0;                   // how many times the animation plays; 0 forever
    bool bounce = false;             // forward, then back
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

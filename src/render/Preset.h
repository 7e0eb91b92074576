// SPDX-License-Identifier: GPL-3.0-or-later
// A look kept as a small text file (.rovedaru): one "key = value" a line,
// the keys those of the settings table (the command line's options without
// their dashes), "#" starting a comment line or, after a space, a comment
// at the end of a line; a text in double quotes keeps everything, with
// escapes for a quote, a backslash and the control characters, and a bare
// text of several lines writes a line feed as "\n" (LinesUnescaped). Keys
// come in any order and a key a preset lacks takes its default, so a preset
// from an older version loads.
#pragma once

#include "platform/PlatformError.h"
#include "render/LetteringSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace rovedaru {

struct Setting;

// A line that cannot be taken, and why; nothing of the preset is taken.
class PresetError : public std::runtime_error {
public:
    PresetError(int line, const QString& reason)
        : std::runtime_error(reason.toStdString()), line_(line), reason_(reason) {}
    [[nodiscard]] int line() const { return line_; }  // 1-based; 0 for the whole file
    [[nodiscard]] const QString& reason() const { return reason_; }

private:
    int line_;
    QString reason_;
};

// A preset larger than this is not a preset.
constexpr qsizetype kPresetMaxBytes = 1 << 20;

// The settings a preset gives; raises PresetError.
[[nodiscard]] LetteringSettings ParsePreset(const QByteArray& text);

// The settings of the preset file at `path`; raises PlatformError with the
// file's name, and the line when a line is at fault ("look.rovedaru:3: ...").
[[nodiscard]] LetteringSettings LoadPreset(const QString& path);

// What LoadPreset and its kin share: the bytes of the file at `path` (at most
// one more than kPresetMaxBytes, for the parser to refuse), or PlatformError
// naming the file; and a parser's PresetError as that error, with the line.
[[nodiscard]] QByteArray ReadPresetFile(const QString& path);
[[nodiscard]] PlatformError PresetFileError(const QString& path, const PresetError& error);

// The preset of `settings`: every key, in the table's order, under a comment
// line; ParsePreset gives the same settings back.
[[nodiscard]] QByteArray WritePreset(const LetteringSettings& settings);

// The pieces a keyframe file (Keyframes.h) reads and writes presets with:
// the lines of a preset's bytes trimmed, nothing for a line that is not
// UTF-8, a byte order mark and carriage returns dropped (raises PresetError
// for too many bytes); one such line taken into `settings`, comments and
// empty lines skipped (raises PresetError); and a setting's value as a preset
// writes it.
[[nodiscard]] std::vector<std::optional<QString>> PresetLines(const QByteArray& bytes);
void TakePresetLine(LetteringSettings& settings, const std::optional<QString>& text, int line);
[[nodiscard]] QString PresetValue(const LetteringSettings& settings, const Setting& setting);

}  // namespace rovedaru

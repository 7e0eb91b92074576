// SPDX-License-Identifier: GPL-3.0-or-later
// Every setting of the lettering, once: its key, kind, range, default and
// member. The window's sliders, the command line's options and help, and
// animation read this table; a new setting is a new row and its use in the
// pass.
#pragma once

#include "platform/TColor.h"
#include "render/LetteringSettings.h"

#include <QString>
#include <QStringList>

#include <span>
#include <variant>

namespace rovedaru {

enum class SettingKind { Number, Colour, Switch, Choice, Text };

// One value of a choice and the word that names it.
struct SettingChoice {
    const char* word;
    int value;
};

using SettingMember =
    std::variant<int LetteringSettings::*, TColor LetteringSettings::*, bool LetteringSettings::*,
                 TrailDirection LetteringSettings::*, OutlineAround LetteringSettings::*,
                 TextAlign LetteringSettings::*, QString LetteringSettings::*>;

// The most characters the text holds: about as many as the widest picture
// shows at the smallest width, and every pass builds the outline of all of them.
constexpr int kMaxTextLength = 4096;

struct Setting {
    // The command-line option without its dashes, and a preset's key.
    const char* key;
    SettingKind kind;
    SettingMember member;
    // A number's range; its default is `start`, where the window's slider
    // starts. A text's most characters is `max`, 0 for no limit.
    int min = 0;
    int max = 0;
    int start = 0;
    // The default of the other kinds: a colour, a switch's state (0 or 1),
    // a choice's value, or a text (UTF-8).
    const char* text = "";
    const char* valueName = "";  // the value's name in the help: "N", "COLOUR"
    const char* help = "";
    // A switch's option that turns it off again, and its help.
    const char* offKey = "";
    const char* offHelp = "";
    std::span<const SettingChoice> choices = {};
    // A text of several lines, a line feed between each two.
    bool lines = false;
};

// The rows, in the order the help lists them.
[[nodiscard]] std::span<const Setting> SettingsTable();

// Every setting at its row's default: what LetteringSettings starts as.
void SetDefaults(LetteringSettings& settings);

// The row of a member of LetteringSettings; every member has one.
[[nodiscard]] const Setting& SettingOf(SettingMember member);

// The row with this key, or null.
[[nodiscard]] const Setting* FindSetting(const QString& key);

// A setting's value in `settings`, as a number (numbers, colours, switches,
// choices) or as text.
[[nodiscard]] int NumberIn(const LetteringSettings& settings, const Setting& setting);
void SetNumber(LetteringSettings& settings, const Setting& setting, int value);
[[nodiscard]] QString TextIn(const LetteringSettings& settings, const Setting& setting);
void SetText(LetteringSettings& settings, const Setting& setting, const QString& value);

// A word read as a value, or why it is not one. The command line and presets
// read their words through these and tell the problem in their own way.
struct SettingValue {
    // A number (a number, a colour as a TColor, a switch as 0 or 1, a
    // choice's value) or a text.
    std::variant<int, QString> value;
    // Why the word is not a value ("\"2.5\" is not a whole number"); empty
    // when it is one.
    QString problem;
    // A whole number out of range: `value` holds it as read.
    bool outOfRange = false;
};

// "N is out of range (min..max)".
[[nodiscard]] QString OutOfRange(const QString& number, int min, int max);

// A whole number in min..max; out of range, the problem names it as `word`
// writes it.
[[nodiscard]] SettingValue ParseWholeNumber(const QString& word, int min, int max);

// A colour as QColor::fromString reads it: #rrggbb, a colour name and the like.
[[nodiscard]] SettingValue ParseColour(const QString& word);

// A value of `setting`: a number in its range; a colour, or "none" where the
// colour is off by default; a switch's true, yes, on or 1 and false, no, off
// or 0; a choice's word; a text of at most its most characters.
[[nodiscard]] SettingValue ParseSettingValue(const Setting& setting, const QString& word);

// Sets a value ParseSettingValue read.
void SetValue(LetteringSettings& settings, const Setting& setting,
              const std::variant<int, QString>& value);

// A text of several lines as one line of a batch file or a preset's bare
// value writes it: "\n" is a line feed and "\\" a backslash; any other
// backslash stands for itself, as it did before a text had lines.
[[nodiscard]] QString LinesUnescaped(const QString& written);

// The command line's options that give `settings`: one for each setting
// that differs from its default, in the table's order ("--slope", "20").
[[nodiscard]] QStringList OptionsOf(const LetteringSettings& settings);

// The default as the help states it: "-90..90, default 0", "default #808080".
[[nodiscard]] QString DefaultDescription(const Setting& setting);

// The colour at fraction t of the way from `a` to `b`, through OKLab as the
// trail's ramp runs, so equal steps look equal; with clNone at either end it
// switches to `b` when `late`, by default from the midpoint.
[[nodiscard]] TColor InterpolateColour(TColor a, TColor b, double t, bool late);
[[nodiscard]] TColor InterpolateColour(TColor a, TColor b, double t);

// The settings at fraction t of the way from `from` to `to`: numbers go
// linearly, rounded half away from zero, colours as InterpolateColour; the
// rest are `to`'s when `late`, by default from the midpoint. An easing hands
// its progress as t and says itself when the rest switch.
[[nodiscard]] LetteringSettings Interpolate(const LetteringSettings& from,
                                            const LetteringSettings& to, double t, bool late);
[[nodiscard]] LetteringSettings Interpolate(const LetteringSettings& from,
                                            const LetteringSettings& to, double t);

}  // namespace rovedaru

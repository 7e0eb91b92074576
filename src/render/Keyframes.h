// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering that moves through several looks: keyframes, each a look at a
// time and the way into it, and the look at any time between them. Plain
// functions, so the command line and the window read the same timeline.
//
// The file form extends a preset (Preset.h): the lines before the first
// section are the first look, at the start; each section
//   [keyframe at = 1.5s ease = in-out]
// starts a keyframe whose lines are the settings that change from the one
// before. `at` and `ease` are optional and written as --at and --ease take
// them (ParseKeyTime, ParseEasing).
#pragma once

#include "render/LetteringSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace rovedaru {

// How a segment runs into its keyframe: progress as a function of time, both
// 0..1. A cubic Bézier from (0,0) to (1,1) through (x1,y1), (x2,y2), as CSS
// timing functions are, with x1 and x2 in 0..1 so there is one progress for
// each time; linear is the curve (0,0,1,1); hold stays at 0 until the
// keyframe's time and then jumps to 1.
struct Easing {
    enum class Kind { Bezier, Hold };
    Kind kind = Kind::Bezier;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    friend bool operator==(const Easing&, const Easing&) = default;
};

// linear, in (0.42,0,1,1), out (0,0,0.58,1), in-out (0.42,0,0.58,1), hold,
// or cubic-bezier(x1,y1,x2,y2); nothing for any other word.
[[nodiscard]] std::optional<Easing> ParseEasing(const QString& word);

// The word ParseEasing reads back as `ease`: a named curve by its name.
[[nodiscard]] QString EasingWord(const Easing& ease);

// The progress at fraction t (clamped to 0..1) of a segment's time.
[[nodiscard]] double Eased(const Easing& ease, double t);

// A time as written: seconds from the start ("1.5" or "1.5s"), or a part
// of the whole animation ("50%").
struct KeyTime {
    double value = 0;      // seconds, or percent of the whole
    bool percent = false;  // written with a percent sign
    friend bool operator==(const KeyTime&, const KeyTime&) = default;
};

// A time in one of the two forms, not negative, a part at most 100%; or
// nothing.
[[nodiscard]] std::optional<KeyTime> ParseKeyTime(const QString& word);

// "1.5s" or "50%": the word ParseKeyTime reads back as `time`.
[[nodiscard]] QString KeyTimeWord(const KeyTime& time);

// A look at a time. `at` is in seconds from the start in a keyframe file and
// for the window; SettingsAt reads its time in whatever unit `at` is in.
struct Keyframe {
    double at = 0;
    Easing ease;  // how the segment before it runs; unused on the first
    LetteringSettings settings;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Where a time falls: between keyframes `from` and `to` (equal before the
// first and after the last), at `progress` of the way as the easing gives
// it. `late` says whether what cannot move (the text, the face, switches,
// choices) is already `to`'s: from the segment's midpoint in time, or with
// hold at the keyframe itself.
struct KeyframePosition {
    std::size_t from = 0;
    std::size_t to = 0;
    double progress = 0;
    bool late = false;
};

// The position of time t on keyframes in increasing order of `at` (at least
// one).
[[nodiscard]] KeyframePosition PositionAt(const std::vector<Keyframe>& keyframes, double t);

// The settings at time t: numbers and colours (through OKLab) move by the
// position's progress, rounded as the sliders hold them; the rest switch
// when the position is late.
[[nodiscard]] LetteringSettings SettingsAt(const std::vector<Keyframe>& keyframes, double t);

// A keyframe as a keyframe file or a --to group gives it: its time, if
// written, and its settings whole (those of the keyframe before, changed).
struct WrittenKeyframe {
    std::optional<KeyTime> at;
    Easing ease;
    LetteringSettings settings;
    int line = 0;  // the section's line in a file, for messages; 0 elsewhere
};

// A time that cannot be placed: keyframe `index` of the list, and why, the
// time named as written.
class KeyTimeError : public std::runtime_error {
public:
    KeyTimeError(std::size_t index, const QString& reason)
        : std::runtime_error(reason.toStdString()), index_(index), reason_(reason) {}
    [[nodiscard]] std::size_t index() const { return index_; }
    [[nodiscard]] const QString& reason() const { return reason_; }

private:
    std::size_t index_;
    QString reason_;
};

// The keyframes of an animation `duration` seconds long, each at its time
// in seconds: the first at 0, a part of the whole as that part of the
// duration, the last without a time at the end, and the others without one
// spread evenly between their neighbours. Times must increase and lie within
// the duration; raises KeyTimeError. A duration of 0 (a single frame) puts
// every keyframe at 0.
[[nodiscard]] std::vector<Keyframe> Timed(const std::vector<WrittenKeyframe>& written,
                                          double duration);

// The keyframes of a keyframe file; a preset is a file of one keyframe.
// Raises PresetError with the line.
[[nodiscard]] std::vector<WrittenKeyframe> ParseKeyframes(const QByteArray& text);

// The keyframes of the file at `path`; raises PlatformError with the file's
// name, and the line when a line is at fault, as LoadPreset does.
[[nodiscard]] std::vector<WrittenKeyframe> LoadKeyframes(const QString& path);

// The file of `keyframes` (at in seconds): the first as a whole preset, each
// after it as a section of the settings that differ from the keyframe
// before. ParseKeyframes and Timed give the same keyframes back.
[[nodiscard]] QByteArray WriteKeyframes(const std::vector<Keyframe>& keyframes);

}  // namespace rovedaru

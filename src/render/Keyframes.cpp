// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Keyframes.h"

#include "render/Preset.h"
#include "render/SettingsTable.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace rovedaru {

namespace {

// Turns the text of a keyframe file into timed looks, samples them at a moment and writes them
// back as text. ParseKeyframes first gives keyframes whose times may be missing or in percent;
// Timed needs the animation's duration to make them seconds in order, and PositionAt relies on
// that order. SettingsAt asks PositionAt for the segment, whose raw time runs through Eased, and
// blends the segment's two looks. The easing table serves both reading and writing, so a named
// curve keeps its name.
struct NamedEasing {
    const char* word;
    Easing ease;
};

// ParseEasing looks up by word and EasingWord by value, so both columns must stay free of
// duplicates. The points of hold are the defaults of Easing because the comparison covers them
// too.
constexpr NamedEasing kNamed[] = {
    {"linear", {}},
    {"in", {Easing::Kind::Bezier, 0.42, 0, 1, 1}},
    {"out", {Easing::Kind::Bezier, 0, 0, 0.58, 1}},
    {"in-out", {Easing::Kind::Bezier, 0.42, 0, 0.58, 1}},
    {"hold", {Easing::Kind::Hold, 0, 0, 1, 1}},
};

// The shortest decimal that reads back as the same double.
QString Shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// One coordinate of the curve at parameter s: the start point is 0 and adds no term, the end point
// is 1 and adds s cubed.
double Bezier(double p1, double p2, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

// A time as messages show it: "1.5s".
QString Seconds(double t) { return QString::number(t) + u's'; }

}  // namespace

std::optional<Easing> ParseEasing(const QString& word) {
    for (const NamedEasing& n : kNamed)
        if (word == QLatin1String(n.word)) return n.ease;
    static const QRegularExpression curve(
        QStringLiteral("^cubic-bezier\\(([^,]*),([^,]*),([^,]*),([^,]*)\\)$"));
    const QRegularExpressionMatch m = curve.match(word);
    if (!m.hasMatch()) return std::nullopt;
    double p[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        p[i] = m.captured(i + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(p[i])) return std::nullopt;
    }
    // Outside 0..1 a time could have two progresses.
    if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) return std::nullopt;
    return Easing{Easing::Kind::Bezier, p[0], p[1], p[2], p[3]};
}

QString EasingWord(const Easing& ease) {
    for (const NamedEasing& n : kNamed)
        if (ease == n.ease) return QLatin1String(n.word);
    return QStringLiteral("cubic-bezier(%1,%2,%3,%4)")
        .arg(Shortest(ease.x1), Shortest(ease.y1), Shortest(ease.x2), Shortest(ease.y2));
}

double Eased(const Easing& ease, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (ease.kind == Easing::Kind::Hold) return 0;
    // NOTE: a curve on the diagonal is linear and gives t itself, so two
    // looks without an easing move exactly as they did before keyframes.
    if (ease.x1 == ease.y1 && ease.x2 == ease.y2) return t;
    // x(s) rises with s when x1 and x2 lie in 0..1: halving finds s to
    // within 2^-50, far below a slider's step.
    double lo = 0, hi = 1;
    // For "in", s = 0.5 gives x = 0.6575 and y = 0.5, so a time of 0.6575 ends at a progress of
    // 0.5.
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (Bezier(ease.x1, ease.x2, mid) < t ? lo : hi) = mid;
    }
    return Bezier(ease.y1, ease.y2, (lo + hi) / 2);
}

std::optional<KeyTime> ParseKeyTime(const QString& word) {
    KeyTime time;
    QString number = word;
    if (number.endsWith(u'%')) {
        time.percent = true;
        number.chop(1);
    } else if (number.endsWith(u's')) {
        number.chop(1);
    }
    if (number != number.trimmed()) return std::nullopt;
    bool ok = false;
    time.value = number.toDouble(&ok);
    if (!ok || !std::isfinite(time.value) || time.value < 0) return std::nullopt;
    // Seconds have no upper limit here, since the duration is known only to Timed.
    if (time.percent && time.value > 100) return std::nullopt;
    return time;
}

QString KeyTimeWord(const KeyTime& time) {
    return Shortest(time.value) + (time.percent ? u'%' : u's');
}

KeyframePosition PositionAt(const std::vector<Keyframe>& keyframes, double t) {
    // The default position is the first look. With every keyframe at 0, as Timed gives for a
    // duration of 0, time 0 lands here.
    if (t <= keyframes.front().at) return {};
    for (std::size_t i = 1; i < keyframes.size(); ++i) {
        const double a = keyframes[i - 1].at, b = keyframes[i].at;
        if (t > b) continue;
        // Here t is above a and at most b. With keyframes at 0, 2 and 4, t = 3 gives 0.5 between
        // the second and third.
        const double raw = b > a ? (t - a) / (b - a) : 1.0;
        const Easing& ease = keyframes[i].ease;
        // The switch goes by raw time, not by eased progress: with "in" it comes at half the time,
        // when the progress is still below half.
        const bool late = ease.kind == Easing::Kind::Hold ? raw >= 1 : raw >= 0.5;
        return {i - 1, i, Eased(ease, raw), late};
    }
    const std::size_t last = keyframes.size() - 1;
    return {last, last, 1.0, true};
}

LetteringSettings SettingsAt(const std::vector<Keyframe>& keyframes, double t) {
    const KeyframePosition p = PositionAt(keyframes, t);
    return Interpolate(keyframes[p.from].settings, keyframes[p.to].settings, p.progress, p.late);
}

// Places the written times first, then both ends, then fills the gaps. The list must not be empty,
// because its first and last entries are read without a test.
std::vector<Keyframe> Timed(const std::vector<WrittenKeyframe>& written, double duration) {
    const std::size_t n = written.size();
    std::vector<std::optional<double>> at(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!written[i].at) continue;
        const KeyTime& k = *written[i].at;
        const double seconds = k.percent ? k.value / 100 * duration : k.value;
        // Tested before a zero duration sets times to 0: there 50% gives 0 and passes, but 1s is
        // refused.
        if (seconds > duration)
            throw KeyTimeError(i, QStringLiteral("%1 is past the end of the animation (%2)")
                                      .arg(KeyTimeWord(k), Seconds(duration)));
        at[i] = duration > 0 ? seconds : 0;
    }
    if (at[0].value_or(0) != 0)
        throw KeyTimeError(
            0,
            QStringLiteral("%1: the first look is at the start").arg(KeyTimeWord(*written[0].at)));
    at[0] = 0;
    // Entry 0 is set before this, so a single keyframe without a time stays at 0 instead of moving
    // to the end.
    if (!at[n - 1]) at[n - 1] = duration;
    std::vector<Keyframe> keyframes(n);
    std::size_t known = 0;
    // `known` is the last keyframe with a time. For 0, none, none, 3 the loop stops at the fourth,
    // and the two between get 1 and 2.
    for (std::size_t i = 1; i < n; ++i) {
        if (!at[i]) continue;
        if (duration > 0 && *at[i] <= *at[known]) {
            if (written[i].at)
                throw KeyTimeError(
                    i, QStringLiteral("%1 is not later than the keyframe before it (at %2)")
                           .arg(KeyTimeWord(*written[i].at), Seconds(*at[known])));
            // Only the last keyframe can have a time here that was not written, so the one at
            // `known` already sits at the end and is named instead. It is not the first, which is
            // at 0, so its written time exists.
            throw KeyTimeError(known, QStringLiteral("%1 leaves no time for the keyframes after it")
                                          .arg(KeyTimeWord(*written[known].at)));
        }
        // The keyframes between two times share the span evenly.
        for (std::size_t j = known + 1; j < i; ++j)
            at[j] = *at[known] + (*at[i] - *at[known]) * double(j - known) / double(i - known);
        known = i;
    }
    for (std::size_t i = 0; i < n; ++i)
        keyframes[i] = {*at[i], written[i].ease, written[i].settings};
    return keyframes;
}

namespace {

// "[keyframe at = 1.5s ease = in-out]": its time and easing taken into `k`.
void TakeSection(WrittenKeyframe& k, const QString& text, int line) {
    static const QRegularExpression head(QStringLiteral("^\\[\\s*keyframe(\\s.*)?\\]$"));
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        throw PresetError(line,
                          QStringLiteral("\"[keyframe at = TIME ease = EASING]\" was expected"));
    // \G ties each match to where the last one ended, so text that does not fit is reported rather
    // than skipped. A cubic-bezier value runs to its closing bracket and may hold spaces.
    static const QRegularExpression pair(
        QStringLiteral("\\G\\s*([a-z]+)\\s*=\\s*(cubic-bezier\\([^)]*\\)|[^\\s]+)"));
    const QString rest = m.captured(1).trimmed();
    qsizetype from = 0;
    // The flags catch a repeated key; an easing left at its default would not show whether it was
    // written.
    bool at = false, ease = false;
    while (from < rest.size()) {
        const QRegularExpressionMatch p = pair.match(rest, from);
        if (!p.hasMatch())
            throw PresetError(line,
                              QStringLiteral("\"%1\" is not \"at = TIME\" or \"ease = EASING\"")
                                  .arg(rest.mid(from).trimmed()));
        const QString key = p.captured(1), value = p.captured(2);
        from = p.capturedEnd();
        if (key == QLatin1String("at") && !at) {
            at = true;
            k.at = ParseKeyTime(value);
            if (!k.at)
                throw PresetError(line, QStringLiteral("at: \"%1\" is not a time (seconds as 1.5s, "
                                                       "or a part of the whole as 50%)")
                                            .arg(value));
        } else if (key == QLatin1String("ease") && !ease) {
            ease = true;
            const std::optional<Easing> e = ParseEasing(value);
            if (!e)
                throw PresetError(line, QStringLiteral("ease: \"%1\" is not linear, in, out, "
                                                       "in-out, hold or cubic-bezier(x1,y1,x2,y2) "
                                                       "with x1 and x2 in 0..1")
                                            .arg(value));
            k.ease = *e;
        } else {
            throw PresetError(line, key == QLatin1String("at") || key == QLatin1String("ease")
                                        ? QStringLiteral("%1 is given twice").arg(key)
                                        : QStringLiteral("\"%1\" is not at or ease").arg(key));
        }
    }
}

}  // namespace

std::vector<WrittenKeyframe> ParseKeyframes(const QByteArray& bytes) {
    const std::vector<std::optional<QString>> lines = PresetLines(bytes);
    // The first keyframe takes the lines before any section, so the result has at least one entry
    // even for empty input.
    std::vector<WrittenKeyframe> keyframes(1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = int(i + 1);
        if (lines[i] && lines[i]->startsWith(u'[')) {
            WrittenKeyframe next;
            // The keyframe before has all its lines by now, so the copy is complete. Its time and
            // easing are not inherited: a section without them has no time and is linear.
            next.settings = keyframes.back().settings;
            next.line = line;
            TakeSection(next, *lines[i], line);
            keyframes.push_back(std::move(next));
            continue;
        }
        TakePresetLine(keyframes.back().settings, lines[i], line);
    }
    return keyframes;
}

std::vector<WrittenKeyframe> LoadKeyframes(const QString& path) {
    // Read outside the try block, so errors from reading pass on unchanged; only a parsing error
    // gets the path added here.
    const QByteArray bytes = ReadPresetFile(path);
    try {
        return ParseKeyframes(bytes);
    } catch (const PresetError& e) {
        throw PresetFileError(path, e);
    }
}

QByteArray WriteKeyframes(const std::vector<Keyframe>& keyframes) {
    // The first keyframe's time and easing are not written; the file form puts it at the start.
    QByteArray out = WritePreset(keyframes.front().settings);
    for (std::size_t i = 1; i < keyframes.size(); ++i) {
        const Keyframe& k = keyframes[i];
        QString section = QStringLiteral("\n[keyframe at = %1 ease = %2]\n")
                              .arg(KeyTimeWord({k.at, false}), EasingWord(k.ease));
        for (const Setting& row : SettingsTable()) {
            const QString value = PresetValue(k.settings, row);
            // Values are compared as the text they would be written as. A row left out is read
            // back from the keyframe before, whose settings each section starts from.
            if (value != PresetValue(keyframes[i - 1].settings, row))
                section += QStringLiteral("%1 = %2\n").arg(QLatin1String(row.key), value);
        }
        out += section.toUtf8();
    }
    return out;
}

}  // namespace rovedaru

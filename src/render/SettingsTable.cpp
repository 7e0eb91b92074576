// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SettingsTable.h"

#include "render/LetteringEffects.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace rovedaru {

namespace {

using S = LetteringSettings;

// ParseSettingValue turns a word into its value through these pairs and OptionsOf turns the value
// back into its word, so a value without a pair here could be neither typed nor written out. The
// order is the one an error message lists the words in.
constexpr SettingChoice kDirections[] = {{"right", int(TrailDirection::Right)},
                                         {"left", int(TrailDirection::Left)},
                                         {"down", int(TrailDirection::Down)}};

// Shared by the outline-around and glow-around rows, so a word added here is accepted by both; the
// valueName of each row spells the words out separately and has to be kept in step.
constexpr SettingChoice kOutlineAround[] = {{"lettering", int(OutlineAround::Lettering)},
                                            {"face", int(OutlineAround::Face)}};

constexpr SettingChoice kAlignments[] = {{"left", int(TextAlign::Left)},
                                         {"centre", int(TextAlign::Centre)},
                                         {"right", int(TextAlign::Right)}};

// A number's default goes into `start` as an int and `text` stays empty, which is why
// DefaultNumber and DefaultDescription treat this kind apart from the others.
constexpr Setting Number(const char* key, int S::*member, int min, int max, int start,
                         const char* valueName, const char* help) {
    return {.key = key,
            .kind = SettingKind::Number,
            .member = member,
            .min = min,
            .max = max,
            .start = start,
            .valueName = valueName,
            .help = help};
}

// Rows built here start switched off: the "0" is read by ParseSettingValue like a word from the
// command line and gives 0, which SetNumber stores as false.
constexpr Setting Switch(const char* key, bool S::*member, const char* help, const char* offKey,
                         const char* offHelp) {
    return {.key = key,
            .kind = SettingKind::Switch,
            .member = member,
            .text = "0",
            .help = help,
            .offKey = offKey,
            .offHelp = offHelp};
}

// `start` does two jobs: it is the default, and when it is "none" it also lets ParseSettingValue
// accept that word. Changing such a default to a real colour therefore takes "none" away as a
// value of the setting.
constexpr Setting Colour(const char* key, TColor S::*member, const char* start, const char* help) {
    return {.key = key,
            .kind = SettingKind::Colour,
            .member = member,
            .text = start,
            .valueName = "COLOUR",
            .help = help};
}

// Constant-initialised: settings made before main() read it.
constexpr Setting kTable[] = {
    {.key = "text",
     .kind = SettingKind::Text,
     .member = &S::text,
     .max = kMaxTextLength,
     .text = "Введите текст",
     .valueName = "TEXT",
     .help = "the text; a line feed (\\n in a batch line) starts a new line",
     .lines = true},
    {.key = "face",
     .kind = SettingKind::Text,
     .member = &S::face,
     .text = "Arial",
     .valueName = "NAME",
     .help = "a name of the window's face list, or any installed family; a name drawn with "
             "another face is reported once"},
    Number("size", &S::size, 0, 200, 25, "N", "size: adds to both the height and the width"),
    Number("height", &S::height, 5, 400, 70, "N", "height of the letters"),
    Number("width", &S::width, 5, 400, 5, "N", "width of the letters"),
    Number("slope", &S::slope, -90, 90, 0, "DEGREES", "slope of the lettering"),
    Number("trail", &S::trail, -100, 100, 33, "N",
           "length of the trail; negative runs the other way"),
    Number("intensity", &S::intensity, 0, 50, 5, "N", "how fast the trail lightens"),
    // The window's slider runs to 200 until activation fits it to the text.
    Number("x", &S::shiftX, -600, 200, 0, "N", "shift to the right"),
    Number("y", &S::shiftY, -200, 200, 0, "N", "shift downwards"),
    {.key = "direction",
     .kind = SettingKind::Choice,
     .member = &S::direction,
     .text = "right",
     .valueName = "right|left|down",
     .help = "where the trail runs",
     .choices = kDirections},
    Switch("bold", &S::bold, "bold letters", "no-bold", "regular weight (after --to)"),
    Switch("italic", &S::italic, "italic letters", "no-italic", "upright letters (after --to)"),
    Switch("underline", &S::underline, "underlined letters", "no-underline",
           "no underline (after --to)"),
    Switch("no-face", &S::faceOff, "the trail only, without the face", "show-face",
           "the face drawn over the trail (after --to)"),
    Colour("trail-colour", &S::trailColour, "#808080", "colour of the trail's first layer"),
    Colour("face-colour", &S::faceColour, "#000000", "colour of the face"),
    // The effects, after the window's own settings; each is off by default.
    Number("outline", &S::outline, 0, 20, 0, "N",
           "width of an outline around the letters in picture pixels; 0 for none"),
    Colour("outline-colour", &S::outlineColour, "#000000", "colour of the outline"),
    {.key = "outline-around",
     .kind = SettingKind::Choice,
     .member = &S::outlineAround,
     .text = "lettering",
     .valueName = "lettering|face",
     .help = "what the outline goes around: the whole lettering (under it) or the face "
             "(over the trail)",
     .choices = kOutlineAround},
    Colour("trail-end-colour", &S::trailEndColour, "none",
           "colour of the trail's far end: the layers run to it from the trail colour (in "
           "place of lightening); none to lighten"),
    Number("fade", &S::fade, 0, 100, 0, "N",
           "how far the trail fades out: its far end is (100 - N) % opaque"),
    Number("spacing", &S::spacing, -50, 200, 0, "N", "pixels added after each character"),
    Number("shadow-blur", &S::shadowBlur, 0, 100, 0, "N",
           "a soft shadow of the whole lettering under it, blurred this many picture pixels; 0 "
           "for none"),
    Colour("shadow-colour", &S::shadowColour, "#000000", "colour of the soft shadow"),
    Number("shadow-opacity", &S::shadowOpacity, 0, 100, 60, "PERCENT",
           "how opaque the soft shadow is"),
    Number("shadow-x", &S::shadowX, -200, 200, 8, "N", "the soft shadow's shift to the right"),
    Number("shadow-y", &S::shadowY, -200, 200, 8, "N", "the soft shadow's shift downwards"),
    Number("glow", &S::glow, 0, 100, 0, "N",
           "a glow this many picture pixels wide around the lettering; 0 for none"),
    Colour("glow-colour", &S::glowColour, "#ffcc00", "colour of the glow"),
    Number("glow-spread", &S::glowSpread, 0, 100, 20, "PERCENT",
           "how much of the glow's width is solid before it fades"),
    {.key = "glow-around",
     .kind = SettingKind::Choice,
     .member = &S::glowAround,
     .text = "lettering",
     .valueName = "lettering|face",
     .help = "what the glow goes around: the whole lettering (under it) or the face (over the "
             "trail)",
     .choices = kOutlineAround},
    Colour("face-gradient-colour", &S::faceGradientColour, "none",
           "the face runs from its colour to this one across its letters; none for a plain face"),
    Number("face-gradient-angle", &S::faceGradientAngle, 0, 359, 270, "DEGREES",
           "the way the face's gradient runs: 0 from left to right, 90 from bottom to top, 270 "
           "from top to bottom"),
    Number("arc", &S::arc, -360, 360, 0, "DEGREES",
           "each line bent along a circle's arc of this many degrees; positive bends the middle "
           "up, 0 keeps it straight"),
    Number("trail-scale", &S::trailScale, 10, 100, 100, "PERCENT",
           "size of the trail's far end against the face: below 100 the trail recedes in "
           "perspective"),
    Switch("kerning", &S::kerning, "letters set with the face's kerning and standard ligatures",
           "no-kerning", "each letter at its own advance (after --to)"),
    {.key = "align",
     .kind = SettingKind::Choice,
     .member = &S::align,
     .text = "centre",
     .valueName = "left|centre|right",
     .help = "where each line of a text of several lines sits across the lettering",
     .choices = kAlignments},
    Number("line-spacing", &S::lineSpacing, 50, 300, 100, "PERCENT",
           "distance from one line's base line to the next, in percent of the font's line "
           "height"),
};

// std::lround rounds halves away from zero, so 0 to 5 at t = 0.5 is 2.5 and gives 3, and 0 to -5
// gives -3. t is not clamped: 0 to 100 at t = 1.5 gives 150, so a progress outside 0..1 can leave
// a row's range.
int Between(int a, int b, double t) { return int(std::lround(a + (b - a) * t)); }

// The default of a row as the number NumberIn gives.
int DefaultNumber(const Setting& row) {
    if (row.kind == SettingKind::Number) return row.start;
    // Not for Text rows: their value holds a QString and std::get<int> would throw, so SetDefaults
    // sends them another way. The problem is not looked at, so a default in the table has to be a
    // word its own kind accepts; a misspelt one would quietly become 0.
    return std::get<int>(ParseSettingValue(row, QLatin1String(row.text)).value);
}

}  // namespace

// Text defaults are decoded as UTF-8 because the table holds letters outside Latin-1; the other
// kinds go through DefaultNumber, so a default and a typed word are read by the same rules.
void SetDefaults(LetteringSettings& settings) {
    for (const Setting& row : kTable) {
        if (row.kind == SettingKind::Text)
            SetText(settings, row, QString::fromUtf8(row.text));
        else
            SetNumber(settings, row, DefaultNumber(row));
    }
}

// The span looks into a static array, so it and pointers to its rows stay valid for the whole run.
std::span<const Setting> SettingsTable() { return kTable; }

// Two variants are equal when they hold the same alternative and the same member pointer, so an
// int member and a TColor member can't be taken for each other.
const Setting& SettingOf(SettingMember member) {
    for (const Setting& row : kTable)
        if (row.member == member) return row;
    std::abort();  // a member without a row: the table is incomplete
}

// The match is exact and case-sensitive, on `key` alone: "bold" finds its row, while "--bold" and
// the off option "no-bold" give null.
const Setting* FindSetting(const QString& key) {
    for (const Setting& row : kTable)
        if (key == QLatin1String(row.key)) return &row;
    return nullptr;
}

// The lambda is compiled once for each member type in the variant, so a setting of a new type
// needs an alternative in SettingMember and a conversion to int here. A bool reads as 0 or 1 and
// an enumeration as its underlying value.
int NumberIn(const LetteringSettings& s, const Setting& row) {
    return std::visit(
        [&](auto member) -> int {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            // A text has no number. The 0 means nothing here, so callers have to tell Text rows
            // apart first, as OptionsOf does.
            if constexpr (std::is_same_v<T, QString>)
                return 0;
            else
                return int(s.*member);
        },
        row.member);
}

// The value is stored without a check against the row's range or choices; ParseSettingValue is
// where a word is checked. A Text row is left unchanged.
void SetNumber(LetteringSettings& s, const Setting& row, int value) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            // A switch takes anything but 0 as on. The other types are cast, so an int that
            // matches no enumerator would be stored as it is.
            if constexpr (std::is_same_v<T, bool>)
                s.*member = value != 0;
            else if constexpr (!std::is_same_v<T, QString>)
                s.*member = T(value);
        },
        row.member);
}

QString TextIn(const LetteringSettings& s, const Setting& row) {
    // get_if gives a pointer to the stored member pointer, hence the two stars: one reaches the
    // member pointer, the other applies it to `s`. For a row of another kind it gives null and the
    // result is an empty string.
    if (auto member = std::get_if<QString S::*>(&row.member)) return s.**member;
    return {};
}

void SetText(LetteringSettings& s, const Setting& row, const QString& value) {
    if (auto member = std::get_if<QString S::*>(&row.member)) s.** member = value;
}

QString OutOfRange(const QString& number, int min, int max) {
    return QStringLiteral("%1 is out of range (%2..%3)").arg(number).arg(min).arg(max);
}

// The bounds themselves are allowed. QString::toInt also fails on a number too large for an int,
// so "99999999999" is reported as not a whole number and not as out of range.
SettingValue ParseWholeNumber(const QString& word, int min, int max) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok) return {0, QStringLiteral("\"%1\" is not a whole number").arg(word)};
    // The number is returned beside the problem and the flag is set, so a caller can tell this
    // case from a word that is no number, where the value is just 0.
    if (n < min || n > max) return {n, OutOfRange(word, min, max), true};
    return {n, {}};
}

SettingValue ParseColour(const QString& word) {
    const QColor c = QColor::fromString(word);
    if (!c.isValid()) return {0, QStringLiteral("\"%1\" is not a colour").arg(word)};
    // The alpha channel is dropped: "#80ff0000" gives the same colour as "#ff0000", and the name
    // "transparent" is valid and gives black.
    return {int(RGB(c.red(), c.green(), c.blue())), {}};
}

// Success is an empty `problem`, not the value: a failed word mostly comes back as 0, which is
// also a proper value of many settings. Words of switches and choices are compared exactly, so
// "True" is refused.
SettingValue ParseSettingValue(const Setting& row, const QString& word) {
    switch (row.kind) {
        case SettingKind::Number: return ParseWholeNumber(word, row.min, row.max);
        case SettingKind::Colour:
            // A colour that is off by default is turned off again with "none".
            if (word == QLatin1String("none") && !qstrcmp(row.text, "none"))
                return {int(clNone), {}};
            return ParseColour(word);
        case SettingKind::Switch: {
            static const char* const on[] = {"true", "yes", "on", "1"};
            static const char* const off[] = {"false", "no", "off", "0"};
            for (const char* w : on)
                if (word == QLatin1String(w)) return {1, {}};
            for (const char* w : off)
                if (word == QLatin1String(w)) return {0, {}};
            return {0, QStringLiteral("\"%1\" is not true or false").arg(word)};
        }
        // The words are gathered while searching, so by the time none has matched the list for the
        // message is complete.
        case SettingKind::Choice: {
            QStringList words;
            for (const SettingChoice& c : row.choices) {
                if (word == QLatin1String(c.word)) return {c.value, {}};
                words << QLatin1String(c.word);
            }
            // Both arguments go into a single arg() call, which replaces them in one go; chained
            // calls would also replace a "%2" that the user's own word contains.
            return {0, QStringLiteral("\"%1\" is not one of %2")
                           .arg(word, words.join(QStringLiteral(", ")))};
        }
        case SettingKind::Text:
            // size() counts UTF-16 units, so a character outside the basic plane, such as most
            // emoji, counts as two. A row with max 0, such as the face's, skips the test, and an
            // empty text is accepted.
            if (row.max > 0 && word.size() > row.max)
                return {word, QStringLiteral("The text is too long: %1 characters, at most %2.")
                                  .arg(word.size())
                                  .arg(row.max)};
            return {word, {}};
    }
    return {0, {}};
}

// The type held by the value picks the setter, not the row's kind. If the two disagree, SetText or
// SetNumber finds no member it can write and the settings stay as they were.
void SetValue(LetteringSettings& s, const Setting& row, const std::variant<int, QString>& value) {
    if (const QString* text = std::get_if<QString>(&value))
        SetText(s, row, *text);
    else
        SetNumber(s, row, std::get<int>(value));
}

QString LinesUnescaped(const QString& written) {
    QString text;
    text.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        // On the last character `next` is a null QChar, which matches neither escape, so a single
        // backslash at the end is kept.
        const QChar next = i + 1 < written.size() ? written[i + 1] : QChar();
        // Both characters of a pair are consumed, which lets an escaped backslash shield what
        // follows: two backslashes and an n give one backslash and the letter n, not a line feed.
        if (written[i] == u'\\' && (next == u'n' || next == u'\\')) {
            text += next == u'n' ? QChar(u'\n') : next;
            ++i;
        } else {
            text += written[i];
        }
    }
    return text;
}

// Option and value are separate list entries, so a text with spaces needs no quotes, and its line
// feeds go in as they are, without escapes.
QStringList OptionsOf(const LetteringSettings& s) {
    const LetteringSettings defaults;
    QStringList words;
    for (const Setting& row : kTable) {
        const QString option = QStringLiteral("--") + QLatin1String(row.key);
        if (row.kind == SettingKind::Text) {
            if (TextIn(s, row) != TextIn(defaults, row)) words << option << TextIn(s, row);
            continue;
        }
        const int value = NumberIn(s, row);
        // Numbers, colours, switches and choices are all compared as the int NumberIn gives; texts
        // were dealt with above because they would all compare as 0.
        if (value == NumberIn(defaults, row)) continue;
        switch (row.kind) {
            case SettingKind::Number: words << option << QString::number(value); break;
            case SettingKind::Colour:
                // clNone is a marker and not a colour, so it is tested before the channels are
                // taken apart. QColor::name() writes #rrggbb, which ParseColour reads back to the
                // same channels.
                words << option
                      << (TColor(value) == clNone
                              ? QStringLiteral("none")
                              : QColor(GetRValue(TColor(value)), GetGValue(TColor(value)),
                                       GetBValue(TColor(value)))
                                    .name());
                break;
            case SettingKind::Switch:
                words << (value ? option : QStringLiteral("--") + QLatin1String(row.offKey));
                break;
            case SettingKind::Choice:
                for (const SettingChoice& c : row.choices)
                    if (c.value == value) words << option << QLatin1String(c.word);
                break;
            // Not reached, since texts leave the loop body earlier; the case keeps the switch
            // complete over the kinds.
            case SettingKind::Text: break;
        }
    }
    return words;
}

QString DefaultDescription(const Setting& row) {
    switch (row.kind) {
        case SettingKind::Number:
            return QStringLiteral("%1..%2, default %3").arg(row.min).arg(row.max).arg(row.start);
        case SettingKind::Text: {
            const QString text = QString::fromUtf8(row.text);
            // Quotes show where a default with a space begins and ends; a single word such as
            // Arial is given bare.
            QString description = text.contains(u' ') ? QStringLiteral("default \"%1\"").arg(text)
                                                      : QStringLiteral("default %1").arg(text);
            if (row.max > 0) description += QStringLiteral(", at most %1 characters").arg(row.max);
            return description;
        }
        case SettingKind::Colour:
        case SettingKind::Choice: return QStringLiteral("default %1").arg(QLatin1String(row.text));
        // A switch gives an empty description.
        case SettingKind::Switch: break;
    }
    return {};
}

TColor InterpolateColour(TColor a, TColor b, double t, bool late) {
    // No mixture exists between a colour and none, so t is ignored here and `late` alone decides.
    // With two real colours it is the other way round: `late` has no effect.
    if (a == clNone || b == clNone) return late ? b : a;
    return MixOklab(a, b, t);
}

TColor InterpolateColour(TColor a, TColor b, double t) {
    // The midpoint itself already counts as late, so at t = 0.5 exactly a change to or from none
    // has happened.
    return InterpolateColour(a, b, t, t >= 0.5);
}

LetteringSettings Interpolate(const LetteringSettings& from, const LetteringSettings& to, double t,
                              bool late) {
    // Copying one whole end settles the texts, switches and choices; the loop then overwrites the
    // numbers and colours with values between the two ends. With slope 0 to 20, t = 0.25 and
    // `late` false, the slope is 5 while the text is still that of `from`.
    LetteringSettings s = late ? to : from;
    for (const Setting& row : kTable) {
        if (row.kind == SettingKind::Number)
            SetNumber(s, row, Between(NumberIn(from, row), NumberIn(to, row), t));
        else if (row.kind == SettingKind::Colour)
            SetNumber(s, row,
                      int(InterpolateColour(TColor(NumberIn(from, row)), TColor(NumberIn(to, row)),
                                            t, late)));
    }
    return s;
}

LetteringSettings Interpolate(const LetteringSettings& from, const LetteringSettings& to,
                              double t) {
    return Interpolate(from, to, t, t >= 0.5);
}

}  // namespace rovedaru

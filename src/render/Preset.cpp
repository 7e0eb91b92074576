// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Preset.h"

#include "platform/PlatformError.h"
#include "render/SettingsTable.h"

#include <QColor>
#include <QFile>
#include <QStringDecoder>

namespace rovedaru {

namespace {

// A text in double quotes, with \" \\ \n \t \r inside; the rest of the line
// must be empty or a comment.
QString Unquoted(const QString& value, int line) {
    QString out;
    // Starts past the opening quote, which Take has already seen. The loop stops early only at an
    // unescaped closing quote, so i reaching the end means that none was found.
    qsizetype i = 1;
    for (; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'"') break;
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash that ends the value has nothing to escape: i then equals the size, and the
        // check after the loop reports the missing quote.
        if (++i == value.size()) break;
        switch (value[i].unicode()) {
            case u'"': out += u'"'; break;
            case u'\\': out += u'\\'; break;
            case u'n': out += u'\n'; break;
            case u't': out += u'\t'; break;
            case u'r': out += u'\r'; break;
            default:
                throw PresetError(line,
                                  QStringLiteral("\"\\%1\" is not an escape (\\\" \\\\ \\n \\t "
                                                 "\\r)")
                                      .arg(value[i]));
        }
    }
    if (i >= value.size()) throw PresetError(line, QStringLiteral("the closing quote is missing"));
    // Here a comment needs no space before its "#": "a"#note gives a, while "a"b is refused.
    const QString rest = value.mid(i + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(u'#'))
        throw PresetError(line, QStringLiteral("\"%1\" follows the closing quote").arg(rest));
    return out;
}

// The inverse of Unquoted. A line feed has to be escaped, since PresetLines splits the bytes at
// each one before any quotes are looked at.
QString Quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'"': out += QStringLiteral("\\\""); break;
            case u'\\': out += QStringLiteral("\\\\"); break;
            case u'\n': out += QStringLiteral("\\n"); break;
            case u'\t': out += QStringLiteral("\\t"); break;
            case u'\r': out += QStringLiteral("\\r"); break;
            default: out += c;
        }
    }
    return out + u'"';
}

// A value without quotes ends where a comment begins: a "#" after a space
// (a colour begins with one).
QString Bare(const QString& value) {
    // Starting at 1 keeps a leading "#" as part of the value and makes value[i - 1] valid:
    // "#ff0000 # red" gives "#ff0000", and "a#b" stays whole.
    for (qsizetype i = 1; i < value.size(); ++i)
        if (value[i] == u'#' && value[i - 1].isSpace()) return value.left(i).trimmed();
    return value.trimmed();
}

// The value is parsed and checked in full before SetValue, so a line that raises leaves the
// settings as the lines before it made them.
void Take(LetteringSettings& s, const Setting& row, const QString& raw, int line) {
    const QString key = QLatin1String(row.key);
    const bool text = row.kind == SettingKind::Text;
    const bool quoted = text && raw.startsWith(u'"');
    QString value = quoted ? Unquoted(raw, line) : Bare(raw);
    // A quoted text has had its escapes resolved by Unquoted; a second round would turn an escaped
    // backslash followed by n into a line feed.
    if (row.lines && !quoted) value = LinesUnescaped(value);
    // Only a text may be empty.
    if (!text && value.isEmpty())
        throw PresetError(line, QStringLiteral("%1 has no value").arg(key));
    const SettingValue parsed = ParseSettingValue(row, value);
    if (!parsed.problem.isEmpty())
        throw PresetError(line, QStringLiteral("%1: %2").arg(key, parsed.problem));
    SetValue(s, row, parsed.value);
}

}  // namespace

QString PresetValue(const LetteringSettings& s, const Setting& row) {
    switch (row.kind) {
        case SettingKind::Text: return Quoted(TextIn(s, row));
        case SettingKind::Number: return QString::number(NumberIn(s, row));
        case SettingKind::Colour: {
            const auto c = TColor(NumberIn(s, row));
            // Tested before the channels are taken apart, because "no colour" has no red, green
            // and blue to write.
            if (c == clNone) return QStringLiteral("none");
            return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name();
        }
        case SettingKind::Switch:
            return NumberIn(s, row) ? QStringLiteral("true") : QStringLiteral("false");
        case SettingKind::Choice:
            for (const SettingChoice& c : row.choices)
                if (c.value == NumberIn(s, row)) return QLatin1String(c.word);
            break;
    }
    return {};
}

std::vector<std::optional<QString>> PresetLines(const QByteArray& bytes) {
    // Checked before the split, so an oversized input is never cut into lines. Exactly
    // kPresetMaxBytes still passes.
    if (bytes.size() > kPresetMaxBytes)
        throw PresetError(0, QStringLiteral("it is larger than a preset can be (1 MB)"));
    std::vector<std::optional<QString>> lines;
    const QList<QByteArray> raws = bytes.split('\n');
    // Blank and undecodable lines keep their place in the result, so index + 1 is the line number
    // in the file.
    for (qsizetype i = 0; i < raws.size(); ++i) {
        QByteArray raw = raws[i];
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);  // a byte order mark
        if (raw.endsWith('\r')) raw.chop(1);
        // A new stateless decoder for each line keeps one line's error from marking the next, and
        // counts a sequence cut off at the line's end as an error.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding happens on conversion to QString, so hasError means something only after
        // this line.
        const QString text = utf8(raw);
        lines.push_back(utf8.hasError() ? std::nullopt : std::optional(text.trimmed()));
    }
    return lines;
}

void TakePresetLine(LetteringSettings& s, const std::optional<QString>& text, int line) {
    if (!text) throw PresetError(line, QStringLiteral("the line is not UTF-8 text"));
    const QString& trimmed = *text;
    if (trimmed.isEmpty() || trimmed.startsWith(u'#')) return;
    // The first "=" divides the line; later ones belong to the value.
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0) throw PresetError(line, QStringLiteral("\"key = value\" was expected"));
    const QString key = trimmed.left(equals).trimmed();
    const Setting* row = FindSetting(key);
    if (!row) throw PresetError(line, QStringLiteral("\"%1\" is not a setting").arg(key));
    Take(s, *row, trimmed.mid(equals + 1).trimmed(), line);
}

LetteringSettings ParsePreset(const QByteArray& bytes) {
    // Starts from the defaults. A key given twice keeps its last value, and an error on any line
    // discards this local copy whole.
    LetteringSettings s;
    const std::vector<std::optional<QString>> lines = PresetLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) TakePresetLine(s, lines[i], int(i + 1));
    return s;
}

QByteArray ReadPresetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.read(kPresetMaxBytes + 1);
    // A failed read also returns bytes, perhaps none, so only the file's error state tells it from
    // a short or empty file.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return bytes;
}

PlatformError PresetFileError(const QString& path, const PresetError& e) {
    return PlatformError(e.line()
                             ? QStringLiteral("%1:%2: %3").arg(path).arg(e.line()).arg(e.reason())
                             : QStringLiteral("%1: %2").arg(path, e.reason()));
}

LetteringSettings LoadPreset(const QString& path) {
    // Outside the try: its PlatformError already names the file.
    const QByteArray bytes = ReadPresetFile(path);
    try {
        return ParsePreset(bytes);
    } catch (const PresetError& e) {
        throw PresetFileError(path, e);
    }
}

QByteArray WritePreset(const LetteringSettings& s) {
    QString out = QStringLiteral("# Rovedaru lettering settings\n");
    for (const Setting& row : SettingsTable())
        out += QStringLiteral("%1 = %2\n").arg(QLatin1String(row.key), PresetValue(s, row));
    return out.toUtf8();
}

}  // namespace rovedaru

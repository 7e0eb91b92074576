// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/WindowStart.h"

#include "cli/UsageError.h"

#include <QFileInfo>

namespace rovedaru::cli {

// Sorts the program's words into a window start or a refusal. ParseWindowStart walks them once
// from left to right, filling a WindowStart, and throws UsageError at the first word it cannot
// take, so no half-filled result gets out. WindowStartOf runs the same parse and turns that error
// into an empty optional. File words are looked up on disk during the parse, so the same words can
// give another outcome later.
bool IsCommand(const QString& word) {
    for (const char* command : {"render", "animate", "--help", "-h", "--version"})
        if (word == QLatin1String(command)) return true;
    return false;
}

namespace {

// An existing file, as a file manager hands one over; anything else is told
// by its name, with what it is.
void CheckFile(const QString& word) {
    // Words come decoded from UTF-8 with U+FFFD for bytes that are not: such
    // a name would be another file's.
    if (word.contains(QChar::ReplacementCharacter))
        throw UsageError(QStringLiteral("\"%1\" is not valid UTF-8 (%2 stands for the bytes that "
                                        "are not): file names are taken in UTF-8")
                             .arg(word, QChar(QChar::ReplacementCharacter)));
    const QFileInfo file(word);
    // Asked before exists(), which is true of a folder too and would let it through.
    if (file.isDir())
        throw UsageError(
            QStringLiteral("\"%1\" is a folder, not a picture or a preset to open").arg(word));
    if (!file.exists())
        throw UsageError(QStringLiteral("\"%1\" is neither a command (render, animate) nor a "
                                        "file; see rovedaru --help")
                             .arg(word));
}

}  // namespace

WindowStart ParseWindowStart(const QStringList& arguments) {
    // Only the first word is tested: in "-- render" that is "--", so a file named render can still
    // be opened.
    if (!arguments.isEmpty() && IsCommand(arguments.front()))
        throw UsageError(QStringLiteral("\"%1\" is a command").arg(arguments.front()));
    WindowStart start;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (options && word == QLatin1String("--")) {
            options = false;
        } else if (options && word == QLatin1String("--lang")) {
            if (i + 1 == arguments.size())
                throw UsageError(QStringLiteral("--lang: a value is needed: ru|en"));
            // Takes the next word whatever it looks like, even one starting with a dash, and steps
            // past it so that it is not read as a file.
            start.language = arguments[++i];
        } else if (options && word.startsWith(QLatin1String("--lang="))) {
            // Drops the 7 characters of "--lang=": "--lang=ru" gives "ru", and "--lang=" an empty
            // but present value.
            start.language = word.mid(7);
        } else if (options && word == QLatin1String("--no-recovery")) {
            start.recovery = false;
        } else if (options && word.startsWith(u'-')) {
            throw UsageError(
                QStringLiteral("unknown option \"%1\"; see rovedaru --help").arg(word));
        } else {
            CheckFile(word);
            start.files.push_back(word);
        }
    }
    return start;
}

std::optional<WindowStart> WindowStartOf(const QStringList& arguments) {
    try {
        return ParseWindowStart(arguments);
    } catch (const UsageError&) {
        // The message is lost here; ParseWindowStart on the same words gives the reason.
        return std::nullopt;
    }
}

}  // namespace rovedaru::cli

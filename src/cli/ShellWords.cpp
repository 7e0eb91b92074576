// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ShellWords.h"

#include "cli/UsageError.h"

namespace rovedaru::cli {

// Scans the line once, gathering pieces into one word until an unquoted blank ends it, so quoted
// and bare parts that touch are joined: a'b c'"d" gives the single word ab cd.
QStringList SplitShellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;  // "" is a word of its own
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            if (++i == line.size()) throw UsageError(QStringLiteral("a line ends in a backslash"));
            word += line[i];
        } else if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) throw UsageError(QStringLiteral("a single quote is not closed"));
            word += line.mid(i + 1, end - i - 1);
            // Leaves i on the closing quote; the loop's own step then passes it.
            i = end;
        } else if (c == u'"') {
            for (++i;; ++i) {
                if (i == line.size())
                    throw UsageError(QStringLiteral("a double quote is not closed"));
                const QChar q = line[i];
                if (q == u'"') break;
                // A backslash before any other character stays in the word, so "\n" gives both
                // characters. One at the very end of the line is kept too, and the next round then
                // reports the open quote.
                if (q == u'\\' && i + 1 < line.size() &&
                    QStringLiteral("\"\\$`").contains(line[i + 1]))
                    word += line[++i];
                else
                    word += q;
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace rovedaru::cli

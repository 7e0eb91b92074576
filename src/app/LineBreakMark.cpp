// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineBreakMark.h"

namespace rovedaru {

// Turns line breaks into one-character marks and back; the way back gives line feeds only,
// whatever the breaks were before.
QString MarkedLineBreaks(const QString& text, int* cursor) {
    QString shown;
    shown.reserve(text.size());
    const int at = cursor ? *cursor : 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Compared with the starting position, as *cursor itself shrinks: in "a\r\nb", 3
            // becomes 2.
            if (cursor && i < at) --*cursor;
            continue;  // the line feed after it is the mark
        }
        shown += c == u'\n' || c == u'\r' ? kLineBreakMark : c;
    }
    return shown;
}

QString UnmarkedLineBreaks(const QString& field) {
    QString text = field;
    text.replace(kLineBreakMark, u'\n');
    return text;
}

}  // namespace rovedaru

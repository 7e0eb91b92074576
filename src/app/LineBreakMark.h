// SPDX-License-Identifier: GPL-3.0-or-later
// The text field holds the lettering's text on one line: each line feed of
// the text shows there as the line-break mark, and the mark in the field is
// a line feed of the text.
#pragma once

#include <QString>

namespace rovedaru {

constexpr QChar kLineBreakMark = u'\u21B5';  // ↵

// The text as the field shows it. A line break written as CR LF or a lone CR,
// as a text pasted from elsewhere may hold it, is one mark too; `cursor`, a
// position in `text`, then moves with the characters before it.
[[nodiscard]] QString MarkedLineBreaks(const QString& text, int* cursor = nullptr);

// The field's text as the lettering's.
[[nodiscard]] QString UnmarkedLineBreaks(const QString& field);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a text field's text within a length however it comes in (typed,
// pasted, dropped or middle-clicked), and tells when it cut a text short.
// The line breaks of a text of several lines that comes in become the
// line-break mark first (LineBreakMark.h), one character for each.
#pragma once

#include <QValidator>

#include <functional>

namespace rovedaru {

class TextLengthLimit : public QValidator {
public:
    // `cut` runs after a text was cut to `length`, once the field has taken it.
    TextLengthLimit(int length, std::function<void()> cut, QObject* parent);

    State validate(QString& text, int& cursor) const override;

private:
    int length_;
    std::function<void()> cut_;
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextLengthLimit.h"

#include "app/LineBreakMark.h"

#include <QTimer>

#include <algorithm>

namespace rovedaru {

TextLengthLimit::TextLengthLimit(int length, std::function<void()> cut, QObject* parent)
    : QValidator(parent), length_(length), cut_(std::move(cut)) {}

QValidator::State TextLengthLimit::validate(QString& text, int& cursor) const {
    if (text.contains(u'\n') || text.contains(u'\r')) text = MarkedLineBreaks(text, &cursor);
    if (text.size() > length_) {
        text.truncate(length_);
        cursor = std::min(cursor, length_);
        // Told after the field's change is done: a box shown from here would
        // run the event loop in the middle of the field's own edit.
        QTimer::singleShot(0, parent(), cut_);
    }
    return Acceptable;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The lettering's text in an editor of several lines, for a text the window's
// text field shows on one. It edits the text; the window takes it on OK.
#pragma once

#include <QCoreApplication>
#include <QDialog>

class QPlainTextEdit;

namespace rovedaru {

class LinesDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(LinesDialog)

public:
    LinesDialog(const QString& text, QWidget* parent);

    // The text as edited, a line feed between each two lines.
    [[nodiscard]] QString text() const;

private:
    QPlainTextEdit* editor_;
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinesDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace rovedaru {

LinesDialog::LinesDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Несколько строк"));
    auto* layout = new QVBoxLayout(this);
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("linesEdit"));
    // A line of the editor is a line of the lettering: none is wrapped.
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setPlainText(text);
    editor_->moveCursor(QTextCursor::End);
    layout->addWidget(editor_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(480, 240);
}

QString LinesDialog::text() const {
    // NOTE: the raw text, not toPlainText(), which turns no-break spaces into
    // plain ones; its blocks are parted by paragraph separators, and
    // Shift+Enter puts in a line separator: both are a line feed here.
    QString text = editor_->document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
    return text;
}

}  // namespace rovedaru

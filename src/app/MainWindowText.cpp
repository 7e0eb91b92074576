// SPDX-License-Identifier: GPL-3.0-or-later
// A text of several lines in the one-line text field: Shift+Enter begins a
// line, the field shows each line break as its mark, and the field's popup
// menu opens an editor of the whole text in lines.
#include "app/LineBreakMark.h"
#include "app/LinesDialog.h"
#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace rovedaru {

void MainWindow::wireTextLines() {
    // The field's own menu, its editing entries as the user knows them, and
    // the editor after them.
    textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(textEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = textEdit->createStandardContextMenu();
        menu->setObjectName(QStringLiteral("textMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(linesAction);
        menu->popup(textEdit->mapToGlobal(at));
    });
    connect(linesAction, &QAction::triggered, this, [this] {
        Guarded([this] {
            settle();
            editLines();
        });
    });
}

bool MainWindow::takeTextFieldKey(const QKeyEvent& e) {
    // Enter alone stays the field's; the keypad's Enter counts as Enter.
    const bool enter = e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
    if (!enter || (e.modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
    // As typed: an edit of the field, in the run of typing it belongs to.
    textEdit->insert(QString(kLineBreakMark));
    return true;
}

void MainWindow::editLines() {
    auto* editor = new LinesDialog(settings().text, this);
    editor->setObjectName(QStringLiteral("linesDialog"));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Set as a preset sets it: drawn at once, one step of its own.
    connect(editor, &QDialog::accepted, this,
            [this, editor] { textEdit->setText(MarkedLineBreaks(editor->text())); });
    editor->open();
}

}  // namespace rovedaru

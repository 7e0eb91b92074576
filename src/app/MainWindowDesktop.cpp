// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects beyond the controls: files dropped on the
// picture, a picture pasted from the clipboard, keyboard shortcuts, and the
// dialogs' folders kept between runs.
#include "app/MainWindow.h"
#include "app/PastedPicture.h"
#include "app/UserSettings.h"
#include "platform/widgets/ErrorBox.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolTip>

namespace rovedaru {

namespace {

const QString kOpenFolder = QStringLiteral("OpenDialog/Folder");
const QString kOpenFilter = QStringLiteral("OpenDialog/FilterIndex");
const QString kSaveFolder = QStringLiteral("SaveDialog/Folder");

constexpr int kStatusShownMs = 4000;

}  // namespace

void MainWindow::wireDesktopInput() {
    auto on = [this](void (MainWindow::*handler)()) {
        return [this, handler] {
            Guarded([&] {
                settle();
                (this->*handler)();
            });
        };
    };
    pictureView->OnDropFiles = [this](const QStringList& paths, QPoint at) {
        Guarded([&] {
            settle();
            dropFiles(paths, at);
        });
    };
    connect(pasteAction, &QAction::triggered, this, on(&MainWindow::pastePicture));

    // NOTE: window shortcuts yield to a focused line edit, which claims its
    // own editing keys (Ctrl+C, V, X, A, Z) through the shortcut override
    // event: there Ctrl+V pastes text, not a picture. The popup menu's
    // actions act as shortcuts only when the window holds them too.
    loadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    effectsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    addAction(loadAction);
    addAction(pasteAction);
    addAction(effectsAction);
    // The text fields keep their own Ctrl+Z while they have the focus.
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    addAction(undoAction);
    addAction(redoAction);
    auto shortcut = [&](QKeySequence keys, SpeedButton* button, void (MainWindow::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, on(handler));
        button->setShortcutHint(keys);
        return action;
    };
    saveShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), saveButton, &MainWindow::save);
    copyShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), copyButton,
                            &MainWindow::copySelection);
    exitShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), exitButton, &MainWindow::exit);
    // Shown in the menu only: the key itself is the exit button's, which
    // closes the window as the user would.
    exitAction->setShortcut(exitShortcut->shortcut());
}

void MainWindow::dropFiles(const QStringList& paths, QPoint at) {
    if (paths.isEmpty()) return;
    loadPicture(paths.front());
    if (paths.size() < 2) return;
    const QString status = tr("Загружен первый файл из %1: %2")
                               .arg(paths.size())
                               .arg(QFileInfo(paths.front()).fileName());
    QToolTip::showText(pictureView->mapToGlobal(at), status, pictureView, QRect(), kStatusShownMs);
}

void MainWindow::pastePicture() {
    // As with a loaded file: decoded and checked before anything changes.
    const Bitmap pasted = PictureFromClipboard();
    (void)selection();
    takeBackdrop(pasted);
}

void MainWindow::restoreDialogFolders() {
    const UserSettings settings;
    openDialog.initialDir = settings.value(kOpenFolder).toString();
    bool ok = false;
    const int filter = settings.value(kOpenFilter).toInt(&ok);
    if (ok && filter >= 1) openDialog.filterIndex = filter;
    // The save dialog's name and filter start the same each time; only its folder is kept.
    saveDialog.initialDir = settings.value(kSaveFolder).toString();
}

void MainWindow::rememberOpenDialog() const {
    UserSettings settings;
    settings.setValue(kOpenFolder, openDialog.initialDir);
    settings.setValue(kOpenFilter, openDialog.filterIndex);
}

void MainWindow::rememberSaveDialog() const {
    UserSettings settings;
    settings.setValue(kSaveFolder, saveDialog.initialDir);
}

}  // namespace rovedaru

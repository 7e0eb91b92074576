// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects beyond the controls: files dropped on the
// picture, a picture pasted from the clipboard, keyboard shortcuts, and the
// dialogs' folders kept between runs.
#include "ErrorBox.h"
#include "Form1.h"
#include "PastedPicture.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QToolTip>

namespace rovedaru {

namespace {

// The rovedaru.ini of the user's configuration folder: ~/.config/rovedaru,
// or the same under $XDG_CONFIG_HOME.
class UserSettings : public QSettings {
public:
    UserSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rovedaru"),
                    QStringLiteral("rovedaru")) {}
};

const QString kOpenFolder = QStringLiteral("OpenDialog/Folder");
const QString kOpenFilter = QStringLiteral("OpenDialog/FilterIndex");
const QString kSaveFolder = QStringLiteral("SaveDialog/Folder");

constexpr int kStatusShownMs = 4000;

}  // namespace

void TForm1::wireDesktopInput() {
    auto on = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    Image1->OnDropFiles = [this](const QStringList& paths, QPoint at) {
        Guarded([&] { Image1DropFiles(paths, at); });
    };
    connect(N7, &QAction::triggered, this, on(&TForm1::N7Click));

    // NOTE: window shortcuts yield to a focused line edit, which claims its
    // own editing keys (Ctrl+C, V, X, A, Z) through the shortcut override
    // event: there Ctrl+V pastes text, not a picture. The popup menu's
    // actions act as shortcuts only when the window holds them too.
    N1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    N7->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    addAction(N1);
    addAction(N7);
    auto shortcut = [&](QKeySequence keys, SpeedButton* button, void (TForm1::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, on(handler));
        button->setShortcutHint(keys);
        return action;
    };
    SaveShortcut =
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), SpeedButton6, &TForm1::SpeedButton6Click);
    CopyShortcut = shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), SpeedButton1,
                            &TForm1::SpeedButton1Click);
    ExitShortcut =
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), SpeedButton4, &TForm1::SpeedButton4Click);
    // Shown in the menu only: the key itself is the exit button's, which
    // closes the window as the user would.
    N5->setShortcut(ExitShortcut->shortcut());
}

void TForm1::Image1DropFiles(const QStringList& paths, QPoint at) {
    if (paths.isEmpty()) return;
    loadPicture(paths.front());
    if (paths.size() < 2) return;
    const QString status = tr("Загружен первый файл из %1: %2")
                               .arg(paths.size())
                               .arg(QFileInfo(paths.front()).fileName());
    QToolTip::showText(Image1->mapToGlobal(at), status, Image1, QRect(), kStatusShownMs);
}

void TForm1::N7Click() {
    // As with a loaded file: decoded and checked before anything changes.
    const Bitmap pasted = PictureFromClipboard();
    (void)selection();
    takeBackdrop(pasted);
}

void TForm1::restoreDialogFolders() {
    const UserSettings settings;
    OpenPictureDialog1.InitialDir = settings.value(kOpenFolder).toString();
    bool ok = false;
    const int filter = settings.value(kOpenFilter).toInt(&ok);
    if (ok && filter >= 1) OpenPictureDialog1.FilterIndex = filter;
    // The save dialog's name and filter start the same each time; only its folder is kept.
    SavePictureDialog1.InitialDir = settings.value(kSaveFolder).toString();
}

void TForm1::rememberOpenDialog() const {
    UserSettings settings;
    settings.setValue(kOpenFolder, OpenPictureDialog1.InitialDir);
    settings.setValue(kOpenFilter, OpenPictureDialog1.FilterIndex);
}

void TForm1::rememberSaveDialog() const {
    UserSettings settings;
    settings.setValue(kSaveFolder, SavePictureDialog1.InitialDir);
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartFiles.h"

#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"

#include <QFileInfo>
#include <QTimer>

#include <exception>

namespace rovedaru {

bool IsPresetFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("rovedaru"), Qt::CaseInsensitive) == 0;
}

StartFiles StartFilesOf(const QStringList& files) {
    StartFiles start;
    for (const QString& file : files) {
        if (IsPresetFile(file))
            start.preset = file;
        else if (start.picture.isEmpty())
            start.picture = file;
    }
    return start;
}

namespace {

// Runs `work`; an error it raises is shown in the error box once the
// window's start is done, not in the middle of it.
void ToldAfterStart(MainWindow& window, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        QTimer::singleShot(0, &window, [error = std::current_exception()] {
            Guarded([&] { std::rethrow_exception(error); });
        });
    }
}

}  // namespace

void OpenStartFiles(MainWindow& window, const StartFiles& files) {
    if (files.picture.isEmpty() && files.preset.isEmpty()) return;
    window.startWith([&window, files] {
        // The start's own passes draw the preset's look, as they draw the
        // default one.
        if (!files.preset.isEmpty())
            ToldAfterStart(window, [&] { window.openPreset(files.preset); });
        // The picture once the start is done: until then a change of the
        // window's size lays a new blank backdrop.
        if (!files.picture.isEmpty())
            QTimer::singleShot(0, &window, [&window, picture = files.picture] {
                Guarded([&] {
                    window.settle();
                    window.openPicture(picture);
                });
            });
    });
}

}  // namespace rovedaru

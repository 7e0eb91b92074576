// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartFiles.h"

#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"

#include <QFileInfo>
#include <QTimer>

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

void OpenStartFiles(MainWindow& window, const StartFiles& files) {
    if (files.picture.isEmpty() && files.preset.isEmpty()) return;
    // Queued, so that an error box stands over the window already shown.
    QTimer::singleShot(0, &window, [&window, files] {
        auto open = [&window](void (MainWindow::*opening)(const QString&), const QString& file) {
            if (file.isEmpty()) return;
            Guarded([&] {
                window.settle();
                (window.*opening)(file);
            });
        };
        open(&MainWindow::openPicture, files.picture);
        open(&MainWindow::openPreset, files.preset);
    });
}

}  // namespace rovedaru

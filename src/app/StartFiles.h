// SPDX-License-Identifier: GPL-3.0-or-later
// The files the window is started with, as a file manager hands them over:
// a picture to take as the backdrop and a preset to take the look from.
#pragma once

#include <QString>
#include <QStringList>

namespace rovedaru {

class MainWindow;

// Of several files, the first picture and the last preset; empty for none.
struct StartFiles {
    QString picture;
    QString preset;
};

// A preset by its name's ending, as the preset dialogs offer them
// (*.rovedaru, letter case ignored); every other file is a picture, which
// the picture readers take or refuse by its ending.
[[nodiscard]] bool IsPresetFile(const QString& path);

[[nodiscard]] StartFiles StartFilesOf(const QStringList& files);

// Opens them in the window as it starts: the preset as loading settings
// does, before the start's passes, which then draw its look; the picture as
// Load takes one, once the start is done. Each one's error is shown in the
// error box after the start, and the window goes on without it.
void OpenStartFiles(MainWindow& window, const StartFiles& files);

}  // namespace rovedaru

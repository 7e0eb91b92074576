// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LookFile.h"

#include "formats/KeptSettings.h"
#include "platform/PlatformError.h"
#include "render/Preset.h"

#include <QCoreApplication>

namespace rovedaru {

// Reads a look in two steps, fetching the preset text from the file and then parsing it, and turns
// the failures caught here into errors for the window.
static_assert(kKeptSettingsMaxBytes == kPresetMaxBytes, "a picture keeps a preset");

LetteringSettings LoadLook(const QString& path) {
    QByteArray text;
    try {
        text = ReadLookFile(path);
    } catch (const PictureWithoutSettings& e) {
        throw PlatformError(QCoreApplication::translate("rovedaru::LookFile",
                                                        "%1: в этой картинке нет настроек надписи")
                                .arg(e.path()));
    }
    try {
        return ParsePreset(text);
    } catch (const PresetError& e) {
        // ParsePreset is given only the text, so the path is added here.
        throw PresetFileError(path, e);
    }
}

}  // namespace rovedaru

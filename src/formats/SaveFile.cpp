// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveFile.h"

#include "PlatformError.h"

#include <QFileInfo>
#include <QSaveFile>

namespace rovedaru {

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QSaveFile file(full);
    // QSaveFile writes beside the target and renames at commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(full, file.errorString()));
}

namespace {

// The save dialog's entries after the seven of the picture list.
constexpr int kPngFilter = 8;
constexpr int kPngLetteringFilter = 9;

SaveFormat FormatOfFilter(int filterIndex) {
    switch (filterIndex) {
        case 1: return SaveFormat::Bmp;
        case kPngFilter: return SaveFormat::Png;
        case kPngLetteringFilter: return SaveFormat::PngLettering;
        default: return SaveFormat::Jpeg;
    }
}

QString ExtensionOf(SaveFormat format) {
    switch (format) {
        case SaveFormat::Bmp: return QStringLiteral(".bmp");
        case SaveFormat::Jpeg: return QStringLiteral(".jpg");
        case SaveFormat::Png:
        case SaveFormat::PngLettering: return QStringLiteral(".png");
    }
    return {};
}

}  // namespace

SaveTarget ResolveSaveTarget(const QString& chosen, int filterIndex) {
    SaveTarget target{chosen, FormatOfFilter(filterIndex), false};
    const QString name = QFileInfo(chosen).fileName();
    const QString suffix = name.contains('.') ? name.section('.', -1).toLower() : QString();
    if (suffix == QLatin1String("bmp")) {
        target.format = SaveFormat::Bmp;
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        target.format = SaveFormat::Jpeg;
    } else if (suffix == QLatin1String("png")) {
        if (target.format != SaveFormat::PngLettering) target.format = SaveFormat::Png;
    } else if (!name.contains('.')) {
        target.path += ExtensionOf(target.format);
        target.extensionAdded = true;
    }
    return target;
}

}  // namespace rovedaru

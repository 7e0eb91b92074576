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

SaveTarget ResolveSaveTarget(const QString& chosen, int filterIndex) {
    SaveTarget target{chosen, filterIndex != 1, false};
    const QString name = QFileInfo(chosen).fileName();
    const QString suffix = name.contains('.') ? name.section('.', -1).toLower() : QString();
    if (suffix == QLatin1String("bmp")) {
        target.jpeg = false;
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        target.jpeg = true;
    } else if (!name.contains('.')) {
        target.path += target.jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
        target.extensionAdded = true;
    }
    return target;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StartProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace rovedaru {

bool StartProgram(const QString& path) {
    QString file = path;
    file.replace('\\', '/');
    // An absolute path keeps a relative name from being looked up on PATH.
    const QString absolute = QFileInfo(QDir::current(), file).absoluteFilePath();
    return QProcess::startDetached(absolute, {});
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecoveryFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rovedaru {

namespace {

const QString kLock = QStringLiteral("lock");
const QString kState = QStringLiteral("state");
const QString kDamaged = QStringLiteral(".damaged");

// The lock of `folder`, taken; -1 when another process holds it or there is none.
int TakeLock(const QString& folder, bool create) {
    const QByteArray path = QFile::encodeName(folder + u'/' + kLock);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString RecoveryRoot() {
    // Only an absolute XDG_STATE_HOME counts, as the base directory rules say.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/rovedaru/recovery");
}

std::optional<HeldFolder> HeldFolder::create(const QString& root) {
    if (!QDir().mkpath(root)) return std::nullopt;
    // Made under a name no start looks at, and named only once locked: a
    // start never finds it unlocked.
    const QString name = QStringLiteral("%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    const QString making = root + QStringLiteral("/.new-") + name;
    const QString path = root + u'/' + name;
    if (!QDir().mkdir(making)) return std::nullopt;
    const int fd = TakeLock(making, true);
    if (fd < 0 || !QDir().rename(making, path)) {
        if (fd >= 0) ::close(fd);
        QDir(making).removeRecursively();
        return std::nullopt;
    }
    return HeldFolder(path, fd);
}

std::optional<HeldFolder> HeldFolder::newestDead(const QString& root) {
    std::optional<HeldFolder> newest;
    QDateTime newestTime;
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.startsWith(u'.') || name.contains(kDamaged)) continue;
        const QString path = dir.filePath(name);
        const int fd = TakeLock(path, true);
        if (fd < 0) continue;  // a live window's
        HeldFolder dead(path, fd);
        const QFileInfo state(path + u'/' + kState);
        if (!state.exists()) {
            dead.remove();  // it died before its first copy
            continue;
        }
        if (!newest || state.lastModified() > newestTime) {
            newestTime = state.lastModified();
            newest = std::move(dead);
        }
    }
    return newest;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void HeldFolder::remove() {
    if (path_.isEmpty()) return;
    // The state first: whatever is left is then no copy to restore.
    (void)QFile::remove(path_ + u'/' + kState);
    QDir(path_).removeRecursively();
    release();
}

QString HeldFolder::setAside() {
    QString to = path_ + kDamaged;
    for (int n = 2; QFileInfo::exists(to); ++n) to = path_ + kDamaged + u'-' + QString::number(n);
    if (QDir().rename(path_, to)) path_ = to;
    release();
    return path_;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/SaveFile.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rovedaru {

namespace {

// strerror_r is the GNU one or the POSIX one depending on the library.
[[maybe_unused]] const char* ReasonText(const char* gnu, const char*) { return gnu; }
[[maybe_unused]] const char* ReasonText(int posix, const char* buffer) {
    return posix == 0 ? buffer : "Unknown error";
}

QString SystemReason(int error) {
    char buffer[256] = {};
    return QString::fromLocal8Bit(ReasonText(strerror_r(error, buffer, sizeof buffer), buffer));
}

// The named temporary files of writes in progress, for a signal handler to
// unlink. Plain arrays and lock-free flags, since a handler may read them at
// any instant; a write that finds every slot taken goes on unregistered.
// The table is a megabyte of zeros, initialised as the program is loaded: a
// constructor run at the start would touch every one of its pages.
constexpr int kUnfinishedSlots = 256;
struct UnfinishedSlot {
    std::atomic<bool> taken{false};
    std::atomic<bool> named{false};
    char path[PATH_MAX] = {};
};
constinit UnfinishedSlot unfinished[kUnfinishedSlots];

class TemporaryName {
public:
    explicit TemporaryName(const QByteArray& folder) {
        const quint64 random = QRandomGenerator::global()->generate64();
        path_ = folder + "/.rovedaru-" + QByteArray::number(random, 16);
        if (path_.size() >= PATH_MAX) return;
        for (UnfinishedSlot& s : unfinished) {
            bool expected = false;
            if (!s.taken.compare_exchange_strong(expected, true)) continue;
            std::memcpy(s.path, path_.constData(), size_t(path_.size()) + 1);
            s.named.store(true);
            slot_ = &s;
            return;
        }
    }
    ~TemporaryName() {
        if (!slot_) return;
        slot_->named.store(false);
        slot_->taken.store(false);
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    [[nodiscard]] const char* path() const { return path_.constData(); }

private:
    QByteArray path_;
    UnfinishedSlot* slot_ = nullptr;
};

// How many fresh names to try before giving up on a folder full of them.
constexpr int kNameAttempts = 100;

// Writes every byte, keeps the replaced file's permissions and waits for the
// disk; 0 or the errno of the call that failed.
int WriteOut(int fd, const QByteArray& bytes, const struct stat* replaced) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += written;
        left -= written;
    }
    if (replaced) (void)::fchmod(fd, replaced->st_mode & 07777);
    // Some file systems cannot sync and say EINVAL; their data is as written.
    if (::fsync(fd) != 0 && errno != EINVAL) return errno;
    return 0;
}

// The file named only for the instant between linking and renaming it.
enum class Linked { Done, Unsupported, Failed };
Linked LinkNameless(int fd, const QByteArray& folder, const QByteArray& target, int& error) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const TemporaryName temporary(folder);
        int linked = -1;
#ifdef AT_EMPTY_PATH
        linked = ::linkat(fd, "", AT_FDCWD, temporary.path(), AT_EMPTY_PATH);
#else
        errno = ENOENT;
#endif
        if (linked != 0 && (errno == ENOENT || errno == EPERM || errno == EINVAL)) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            linked =
                ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.path(), AT_SYMLINK_FOLLOW);
        }
        if (linked != 0) {
            if (errno == EEXIST) continue;
            if (errno == ENOENT || errno == EPERM || errno == EINVAL || errno == EXDEV)
                return Linked::Unsupported;
            error = errno;
            return Linked::Failed;
        }
        if (::rename(temporary.path(), target.constData()) != 0) {
            error = errno;
            ::unlink(temporary.path());
            return Linked::Failed;
        }
        return Linked::Done;
    }
    error = EEXIST;
    return Linked::Failed;
}

int WriteNamed(const QByteArray& folder, const QByteArray& target, const QByteArray& bytes,
               const struct stat* replaced) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const TemporaryName temporary(folder);
        const int fd = ::open(temporary.path(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        int error = WriteOut(fd, bytes, replaced);
        if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
        if (!error && ::rename(temporary.path(), target.constData()) != 0) error = errno;
        if (error) ::unlink(temporary.path());
        return error;
    }
    return EEXIST;
}

// 0 or the errno that stopped the write.
int WriteAndReplace(const QString& full, const QByteArray& bytes) {
    QByteArray target = QFile::encodeName(full);
    struct stat existing {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode)) return EISDIR;
    struct stat own {};
    if (::lstat(target.constData(), &own) == 0 && S_ISLNK(own.st_mode)) {
        // A link stays a link: the file it points to is replaced.
        if (char* real = ::realpath(target.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : QByteArray("/");
    // Refused before anything is written rather than at the final rename.
    if (target.size() - slash - 1 > NAME_MAX) return ENAMETOOLONG;
    const struct stat* replaced = replacing ? &existing : nullptr;

    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    errno = EOPNOTSUPP;
#endif
    if (fd < 0) {
        // Kernels and file systems without nameless files say one of these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        return WriteNamed(folder, target, bytes, replaced);
    }
    int error = WriteOut(fd, bytes, replaced);
    Linked linked = Linked::Failed;
    if (!error) linked = LinkNameless(fd, folder, target, error);
    ::close(fd);
    if (linked == Linked::Unsupported) return WriteNamed(folder, target, bytes, replaced);
    return error;
}

}  // namespace

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (const int error = WriteAndReplace(full, bytes))
        throw PlatformError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(full, SystemReason(error)));
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void RemoveUnfinishedFiles() noexcept {
    for (UnfinishedSlot& s : unfinished)
        if (s.named.load()) ::unlink(s.path);
}

}  // namespace rovedaru

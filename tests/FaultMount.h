// SPDX-License-Identifier: GPL-3.0-or-later
// Small file systems made by the tests to meet faults from outside: a tmpfs of
// a few KB that fills up, a read-only one, a read-only view of a folder.
// Mounting needs root (CAP_SYS_ADMIN); without it the tests skip.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <ostream>

#include <sys/mount.h>

// Readable failures: GoogleTest would print a QString's UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace rovedaru::test {

class FaultMount {
public:
    enum Kind { SmallTmpfs, ReadOnlyTmpfs, ReadOnlyBind };
    explicit FaultMount(Kind kind) {
        const QByteArray at = QFile::encodeName(dir_.path());
        if (kind == ReadOnlyBind) {
            const QByteArray from = QFile::encodeName(source_.path());
            mounted_ = ::mount(from.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (mounted_ && ::mount(nullptr, at.constData(), nullptr,
                                    MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                why_ = std::strerror(errno);
                ::umount2(at.constData(), MNT_DETACH);
                mounted_ = false;
                return;
            }
        } else {
            const unsigned long flags = kind == ReadOnlyTmpfs ? MS_RDONLY : 0;
            mounted_ = ::mount("tmpfs", at.constData(), "tmpfs", flags, "size=16k") == 0;
        }
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~FaultMount() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    FaultMount(const FaultMount&) = delete;
    FaultMount& operator=(const FaultMount&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    // Why mounting failed, for the skip message.
    [[nodiscard]] QString skipReason() const {
        return QStringLiteral("mounting a test file system needs root (CAP_SYS_ADMIN): %1")
            .arg(why_);
    }
    [[nodiscard]] QString path() const { return dir_.path(); }
    [[nodiscard]] QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Where files are put before a read-only view of them is mounted.
    [[nodiscard]] QString sourcePath(const QString& name) const { return source_.filePath(name); }

    // Fills what is left of the file system, so that the next write fails.
    void fill() const {
        QFile filler(dir_.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QTemporaryDir source_;
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// Every entry of a folder, hidden ones included: a temporary file left
// behind shows here.
inline QStringList AllEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void WriteContents(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

}  // namespace rovedaru::test

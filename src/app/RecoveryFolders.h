// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows keep their recovery copies: a folder each under
// $XDG_STATE_HOME/rovedaru/recovery (~/.local/state/rovedaru/recovery), with
// a file `lock` that the window holds locked (flock) while it lives, so that
// a copy nobody holds is one a window left when it died.
#pragma once

#include <QString>

#include <optional>

namespace rovedaru {

[[nodiscard]] QString RecoveryRoot();

// A copy's folder with its lock held.
class HeldFolder {
public:
    // A new folder for this window's copy; nothing when it cannot be made.
    [[nodiscard]] static std::optional<HeldFolder> create(const QString& root);
    // The copy a dead window left most recently, its lock taken so that no
    // other start takes it too; dead folders without a state go on the way.
    [[nodiscard]] static std::optional<HeldFolder> newestDead(const QString& root);

    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    [[nodiscard]] const QString& path() const { return path_; }
    // Removes the folder with everything in it, and lets the lock go.
    void remove();
    // Renames the folder "<name>.damaged" (or "<name>.damaged-N"), where no
    // start looks for copies, and lets the lock go; the new path.
    QString setAside();

private:
    HeldFolder(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
    void release();
    QString path_;
    int fd_ = -1;
};

}  // namespace rovedaru

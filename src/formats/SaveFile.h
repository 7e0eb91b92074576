// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file so that a failure never destroys what was there.
#pragma once

#include <QByteArray>
#include <QString>

namespace rovedaru {

// Writes to a temporary file in the target's folder and renames it over the
// target only once every byte is on disk. On failure the target is untouched,
// no temporary file is left, and PlatformError "Cannot create file "<full
// path>". <reason>" is raised, the reason being the system's own words for
// the first call that failed ("No space left on device", "File too large",
// "Read-only file system", "File name too long", "Is a directory" when the
// name is a folder's). A file that replaces another keeps its permissions.
// NOTE: the file exists without a name while it is written; it has one only
// for the instant between linking and renaming it (or throughout, where the
// file system cannot make nameless files), which is what
// RemoveUnfinishedFiles is for.
void WriteFileSafely(const QString& path, const QByteArray& bytes);

// Unlinks the named temporary files of writes still in progress, in any
// thread. Async-signal-safe: for a handler of a signal that ends the process.
void RemoveUnfinishedFiles() noexcept;

// A write past the file size limit (RLIMIT_FSIZE) raises SIGXFSZ, which ends
// the process unless ignored; ignored, the write fails with "File too large"
// and is reported like any other failure. Programs call this at start.
void IgnoreFileSizeSignal();

}  // namespace rovedaru

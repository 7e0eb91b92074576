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

// What the save command writes, decided from the file's own name: an
// extension is added only when that name has no dot; .bmp, .jpg and .jpeg
// (any case) decide the format, and .png a PNG; otherwise the filter index
// does (1: BMP, 8: PNG, 9: the lettering alone as PNG, any other: JPEG) and
// the added extension matches it. A .png name is the lettering alone only
// under filter 9.
enum class SaveFormat { Bmp, Jpeg, Png, PngLettering };
struct SaveTarget {
    QString path;
    SaveFormat format = SaveFormat::Bmp;
    bool extensionAdded = false;
};
[[nodiscard]] SaveTarget ResolveSaveTarget(const QString& chosen, int filterIndex);

}  // namespace rovedaru

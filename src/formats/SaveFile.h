// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file so that a failure never destroys what was there.
#pragma once

#include <QByteArray>
#include <QString>

namespace rovedaru {

// Writes to a temporary file in the target's folder and renames it over the
// target only once every byte is on disk. On failure the target is untouched
// and PlatformError "Cannot create file "<full path>". <system error>" is raised.
void WriteFileSafely(const QString& path, const QByteArray& bytes);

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

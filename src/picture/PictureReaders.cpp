/*
 * Picks a decoder by the file's suffix, reads the whole file into memory and passes the bytes on.
 * Failures found here are thrown as PlatformError. The size check is separate: the metafile
 * decoder calls it once width and height are known, before it creates the bitmap.
 */
#include "PictureReaders.h"

#include "PlatformError.h"

#include <QFile>
#include <QFileInfo>

namespace rovedaru {

namespace {

// No picture within the limits needs a larger file.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

}  // namespace

void CheckPictureSize(qint64 width, qint64 height) {
    // The sides are tested first, so an oversized one never reaches the multiplication. Zero or
    // negative sides can pass; callers must rule them out.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw PlatformError(
            QStringLiteral("The picture is too large (%1 x %2 pixels).").arg(width).arg(height));
}

QByteArray ReadPictureFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(full);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(full, file.errorString()));
    // Checked before readAll, which would load it all into memory.
    if (file.size() > kMaxFileSize)
        throw PlatformError(QStringLiteral("The file \"%1\" is too large.").arg(full));
    QByteArray data = file.readAll();
    // readAll has no failure result of its own, so only error() tells a failed read from a short
    // file.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(full, file.errorString()));
    return data;
}

Bitmap LoadPictureFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    Bitmap (*decode)(const QByteArray&) = nullptr;
    if (suffix == QLatin1String("bmp")) decode = DecodeBmp;
    else if (suffix == QLatin1String("ico")) decode = DecodeIcon;
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) decode = DecodeJpeg;
    else if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) decode = DecodeMetafile;
    // An unknown suffix fails before the file is opened.
    if (!decode)
        throw PlatformError(QStringLiteral("Unsupported picture file \"%1\"").arg(path));
    return decode(ReadPictureFile(path));
}

}  // namespace rovedaru

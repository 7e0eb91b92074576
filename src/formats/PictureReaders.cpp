// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureReaders.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>

namespace rovedaru {

namespace {

// No picture within the limits needs a larger file.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

}  // namespace

// Sides equal to kMaxSide and areas equal to kMaxPixels still pass. The sides are tested first, so
// the product is formed only when neither exceeds kMaxSide, which keeps huge claimed sizes from
// overflowing it.
void CheckPictureSize(qint64 width, qint64 height) {
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw PlatformError(
            QStringLiteral("The picture is too large (%1 x %2 pixels).").arg(width).arg(height));
}

// ClaimFitsData decides; a refusal becomes a PlatformError carrying the three numbers it was
// given.
void CheckClaimAgainstData(qint64 width, qint64 height, qint64 dataBytes) {
    if (!ClaimFitsData(width, height, dataBytes))
        throw PlatformError(QStringLiteral("The picture is larger than its file can hold "
                                           "(%1 x %2 pixels from %3 bytes).")
                                .arg(width)
                                .arg(height)
                                .arg(dataBytes));
}

QByteArray ReadPictureFile(const QString& path) {
    // Made absolute so that messages name the full path, whatever the working directory.
    const QString full = QFileInfo(path).absoluteFilePath();
    QFile file(full);
    // Builds the error when called, so errorString() describes whichever step just failed, the
    // opening or the reading.
    auto cannotOpen = [&] {
        return PlatformError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(full, file.errorString()),
            file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly)) throw cannotOpen();
    // Tested before readAll() takes memory for the contents. A file of exactly 1073741824 bytes is
    // still read.
    if (file.size() > kMaxFileSize)
        throw PlatformError(QStringLiteral("The file \"%1\" is too large.").arg(full),
                            QStringLiteral("The file is too large (%1 bytes, at most %2).")
                                .arg(file.size())
                                .arg(kMaxFileSize));
    QByteArray data = file.readAll();
    // readAll() returns what it got even after an error, so without this test a truncated picture
    // would reach the decoder.
    if (file.error() != QFileDevice::NoError) throw cannotOpen();
    return data;
}

namespace {

using Decoder = Bitmap (*)(const QByteArray&);

// Chooses by name alone, never by content. Only the part after the last dot counts, in any case:
// "a.b.PNG" gives "png". A name without a dot has an empty suffix and throws.
Decoder DecoderFor(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("bmp")) return DecodeBmp;
    if (suffix == QLatin1String("ico")) return DecodeIcon;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return DecodeJpeg;
    if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) return DecodeMetafile;
    if (suffix == QLatin1String("png")) return DecodePng;
    if (suffix == QLatin1String("webp")) return DecodeWebp;
    if (suffix == QLatin1String("gif")) return DecodeGif;
    throw PlatformError(QStringLiteral("Unsupported picture file \"%1\"").arg(name),
                        QStringLiteral("Unsupported picture file (the pictures read are BMP, ICO, "
                                       "JPEG, WMF, EMF, PNG, WebP and GIF, by their names' "
                                       "endings)"));
}

}  // namespace

// The name serves only to pick the decoder; no file is opened.
Bitmap DecodePicture(const QByteArray& file, const QString& name) { return DecoderFor(name)(file); }

Bitmap LoadPictureFile(const QString& path) {
    // An unsupported ending therefore raises its own error even when the file is missing or too
    // large.
    const Decoder decode = DecoderFor(path);  // before reading anything
    return decode(ReadPictureFile(path));
}

}  // namespace rovedaru

/*
 * Rejects every JPEG with a PlatformError, whatever bytes it is given.
 */
#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeJpeg(const QByteArray&) { throw PlatformError(QStringLiteral("JPEG error #1")); }

}  // namespace rovedaru

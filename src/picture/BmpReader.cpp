/*
 * Refuses any bitmap data by throwing a PlatformError, without reading it.
 */
#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeBmp(const QByteArray&) { throw PlatformError(QStringLiteral("Bitmap image is not valid")); }

}  // namespace rovedaru

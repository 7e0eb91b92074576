/*
 * Rejects every icon with a PlatformError, whatever bytes it is given.
 */
#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeIcon(const QByteArray&) { throw PlatformError(QStringLiteral("Icon image is not valid")); }

}  // namespace rovedaru

#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodePng(const QByteArray&) {
    throw PlatformError(QStringLiteral("PNG pictures cannot be read yet"));
}

}  // namespace rovedaru

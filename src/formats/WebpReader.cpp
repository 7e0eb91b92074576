#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeWebp(const QByteArray&) {
    throw PlatformError(QStringLiteral("WebP pictures cannot be read yet"));
}

}  // namespace rovedaru

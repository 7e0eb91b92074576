#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeGif(const QByteArray&) {
    throw PlatformError(QStringLiteral("GIF pictures cannot be read yet"));
}

}  // namespace rovedaru

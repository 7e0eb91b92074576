#include "PictureReaders.h"
#include "PlatformError.h"

namespace rovedaru {

Bitmap DecodeMetafile(const QByteArray&) { throw PlatformError(QStringLiteral("Metafile is not valid")); }

}  // namespace rovedaru

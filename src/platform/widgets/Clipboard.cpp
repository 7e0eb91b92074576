#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rovedaru {

void PutOnClipboard(const Bitmap& bitmap) {
    QGuiApplication::clipboard()->setImage(bitmap.image().convertToFormat(QImage::Format_RGB32));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace rovedaru {

namespace {

// A picture with transparency. Qt offers it in every image type it writes;
// those without alpha, made of it as it is, would show its transparent
// pixels black, so they get the picture over white.
class TransparentPicture : public QMimeData {
public:
    explicit TransparentPicture(const QImage& image) { setImageData(image); }

protected:
    // Runs when a type's data is asked for, so a picture without alpha is encoded only when
    // something wants it. All other types, the stored PNG and SVG bytes among them, go through the
    // base class.
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        static const QStringList opaque{"image/bmp", "image/jpeg", "image/jpg", "image/pbm",
                                        "image/pgm", "image/ppm",  "image/xbm"};
        if (!opaque.contains(type)) return QMimeData::retrieveData(type, as);
        const QImage image = qvariant_cast<QImage>(imageData());
        QImage overWhite(image.size(), QImage::Format_RGB32);
        overWhite.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before save reads the picture.
        QPainter(&overWhite).drawImage(0, 0, image);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A buffer has no file name to tell the format, so it comes from the type: dropping the
        // six characters of "image/" turns "image/bmp" into "BMP".
        overWhite.save(&buffer, type.mid(6).toUpper().toLatin1().constData());
        return bytes;
    }
};

}  // namespace

void PutOnClipboard(const Bitmap& bitmap) {
    // RGB32 carries no alpha, so what is offered is opaque.
    QGuiApplication::clipboard()->setImage(bitmap.image().convertToFormat(QImage::Format_RGB32));
}

void PutTextOnClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void PutPngOnClipboard(const QByteArray& png, const QImage& image, const QByteArray& svg) {
    auto* data = new TransparentPicture(image);
    data->setData(QStringLiteral("image/png"), png);
    if (!svg.isEmpty()) data->setData(QStringLiteral("image/svg+xml"), svg);
    // The clipboard takes ownership of the data here, so it is not deleted in this function.
    QGuiApplication::clipboard()->setMimeData(data);
}

ClipboardPicture PictureOnClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPicture offered;
    if (const QMimeData* data = clipboard->mimeData()) {
        offered.png = data->data(QStringLiteral("image/png"));
        offered.bmp = data->data(QStringLiteral("image/bmp"));
    }
    // Both arrays are empty when their types are not offered; otherwise image stays null and the
    // caller decodes the bytes.
    if (offered.png.isEmpty() && offered.bmp.isEmpty()) offered.image = clipboard->image();
    return offered;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace rovedaru {

void PutOnClipboard(const Bitmap& bitmap) {
    // RGB32 carries no alpha, so the picture is offered as opaque.
    QGuiApplication::clipboard()->setImage(bitmap.image().convertToFormat(QImage::Format_RGB32));
}

void PutTextOnClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void PutPngOnClipboard(const QByteArray& png, const QImage& image, const QByteArray& svg) {
    // Not deleted here: setMimeData at the end hands ownership to the clipboard.
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), png);
    // Without SVG bytes the format is not offered at all, rather than offered empty.
    if (!svg.isEmpty()) data->setData(QStringLiteral("image/svg+xml"), svg);
    QGuiApplication::clipboard()->setMimeData(data);
}

ClipboardPicture PictureOnClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardPicture offered;
    if (const QMimeData* data = clipboard->mimeData()) {
        // A format the clipboard lacks gives an empty array, which the test below relies on.
        offered.png = data->data(QStringLiteral("image/png"));
        offered.bmp = data->data(QStringLiteral("image/bmp"));
    }
    // The decoded image is fetched only when neither encoded form is there.
    if (offered.png.isEmpty() && offered.bmp.isEmpty()) offered.image = clipboard->image();
    return offered;
}

}  // namespace rovedaru

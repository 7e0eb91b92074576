#include "PictureControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace rovedaru {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Moves matter with no button held too (the colour field picks on hover).
    setMouseTracking(true);
}

void PictureControl::assign(const Bitmap& bitmap) {
    picture_ = bitmap;
    changed();
}

void PictureControl::setTransparent(bool transparent) {
    transparent_ = transparent;
    changed();
}

void PictureControl::changed() {
    shown_ = QImage();
    // Converted here, once, so that painting is a plain copy.
    if (picture_.pixelFormat() == PixelFormat::Mono)
        shown_ = picture_.image().convertToFormat(QImage::Format_RGB32);
    if (transparent_ && !picture_.isEmpty()) {
        shown_ = picture_.image().convertToFormat(QImage::Format_ARGB32);
        const QRgb key = shown_.pixel(0, shown_.height() - 1);
        for (int y = 0; y < shown_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
            for (int x = 0; x < shown_.width(); ++x)
                if (line[x] == key) line[x] = 0;
        }
    }
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture_.isEmpty()) return;
    QPainter p(this);
    const QImage& image = shown_.isNull() ? picture_.image() : shown_;
    p.drawImage(pictureOffset(), image);
}

QPoint PictureControl::pictureOffset() const {
    if (!center_) return QPoint(0, 0);
    return QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
}

void PictureControl::mousePressEvent(QMouseEvent* e) { DispatchButton(e, OnMouseDown); }
void PictureControl::mouseMoveEvent(QMouseEvent* e) { DispatchMove(e, OnMouseMove); }
void PictureControl::mouseReleaseEvent(QMouseEvent* e) { DispatchButton(e, OnMouseUp); }

}  // namespace rovedaru

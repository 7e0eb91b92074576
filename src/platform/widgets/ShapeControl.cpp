#include "ShapeControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace rovedaru {

ShapeControl::ShapeControl(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);  // hovering sets the pointer shape
    setAttribute(Qt::WA_NoSystemBackground);
}

void ShapeControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture below is already in the backing store: invert it.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void ShapeControl::dispatch(QMouseEvent* e, const MouseButtonHandler& handler) {
    TMouseButton b;
    if (handler && ToTMouseButton(e->button(), &b)) {
        const QPoint at = e->position().toPoint();
        handler(b, e->modifiers(), at.x(), at.y());
    }
}

void ShapeControl::mousePressEvent(QMouseEvent* e) { dispatch(e, OnMouseDown); }
void ShapeControl::mouseReleaseEvent(QMouseEvent* e) { dispatch(e, OnMouseUp); }

void ShapeControl::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) {
        const QPoint at = e->position().toPoint();
        OnMouseMove(e->modifiers(), at.x(), at.y());
    }
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ShapeControl.h"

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

void ShapeControl::mousePressEvent(QMouseEvent* e) { DispatchButton(e, OnMouseDown); }
void ShapeControl::mouseMoveEvent(QMouseEvent* e) { DispatchMove(e, OnMouseMove); }
void ShapeControl::mouseReleaseEvent(QMouseEvent* e) { DispatchButton(e, OnMouseUp); }

}  // namespace rovedaru

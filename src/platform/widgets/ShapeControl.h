// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle control drawn as a dashed outline in the inverse colours of
// whatever lies below it, with no fill.
#pragma once

#include "platform/widgets/MouseHandlers.h"

#include <QWidget>

namespace rovedaru {

class ShapeControl : public QWidget {
public:
    explicit ShapeControl(QWidget* parent = nullptr);

    MouseButtonHandler OnMouseDown;
    MouseMoveHandler OnMouseMove;
    MouseButtonHandler OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MouseHandlers.h"

#include <QMouseEvent>

namespace rovedaru {

// Turns Qt mouse events into plain handler calls. A press or release goes through ToTMouseButton
// first, where false drops the event and leaves `*out` unwritten; a move has no button to
// translate and goes straight to its handler.
bool ToTMouseButton(Qt::MouseButton button, TMouseButton* out) {
    switch (button) {
        case Qt::LeftButton: *out = TMouseButton::mbLeft; return true;
        case Qt::RightButton: *out = TMouseButton::mbRight; return true;
        case Qt::MiddleButton: *out = TMouseButton::mbMiddle; return true;
        default: return false;
    }
}

void DispatchButton(const QMouseEvent* e, const MouseButtonHandler& handler) {
    TMouseButton b;
    if (handler && ToTMouseButton(e->button(), &b)) {
        // Rounds to the nearest whole pixel: (10.6, 4.2) becomes (11, 4).
        const QPoint at = e->position().toPoint();
        handler(b, e->modifiers(), at.x(), at.y());
    }
}

void DispatchMove(const QMouseEvent* e, const MouseMoveHandler& handler) {
    if (handler) {
        const QPoint at = e->position().toPoint();
        handler(e->modifiers(), at.x(), at.y());
    }
}

}  // namespace rovedaru

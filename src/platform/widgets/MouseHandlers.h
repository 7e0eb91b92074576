// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse events a control hands to the window's handlers.
#pragma once

#include <Qt>

#include <functional>

class QMouseEvent;

namespace rovedaru {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Handlers get the button (for press and release), the held modifier keys and
// the pointer's position in the control's own coordinates.
using MouseButtonHandler = std::function<void(TMouseButton, Qt::KeyboardModifiers, int x, int y)>;
using MouseMoveHandler = std::function<void(Qt::KeyboardModifiers, int x, int y)>;
using NotifyHandler = std::function<void()>;

// Left, right, middle; any other button is not reported.
bool ToTMouseButton(Qt::MouseButton button, TMouseButton* out);

// Hand a press or release, or a move, to a handler, if there is one.
void DispatchButton(const QMouseEvent* e, const MouseButtonHandler& handler);
void DispatchMove(const QMouseEvent* e, const MouseMoveHandler& handler);

}  // namespace rovedaru

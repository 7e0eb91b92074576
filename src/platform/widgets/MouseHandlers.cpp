#include "MouseHandlers.h"

namespace rovedaru {

bool ToTMouseButton(Qt::MouseButton button, TMouseButton* out) {
    switch (button) {
        case Qt::LeftButton: *out = TMouseButton::mbLeft; return true;
        case Qt::RightButton: *out = TMouseButton::mbRight; return true;
        case Qt::MiddleButton: *out = TMouseButton::mbMiddle; return true;
        default: return false;
    }
}

}  // namespace rovedaru

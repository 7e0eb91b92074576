// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OutlineRing.h"

#include <QPainterPathStroker>

namespace rovedaru {

// Turns a path's edges into a shape to be filled, using Qt's stroker.
QPainterPath OutlineRing(const QPainterPath& path, int width) {
    QPainterPathStroker stroker;
    // The stroke straddles the edge: width 3 strokes 6, 3 each side.
    stroker.setWidth(2.0 * width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path);
}

}  // namespace rovedaru

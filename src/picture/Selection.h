// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of the selection: the rubber band and the frame's move and resize
// rules, as plain functions.
#pragma once

#include "platform/Bitmap.h"

#include <QPoint>
#include <QRect>
#include <Qt>

namespace rovedaru {

// Inverts a dashed outline through both corners, given in either order. The
// same pixels are inverted every time, so drawing it twice restores the
// picture exactly and erasing needs no saved copy. Coinciding corners draw
// nothing.
void DrawRubberBand(Bitmap& picture, QPoint a, QPoint b);

// The frame's bounds as stored: width and height may be zero or negative
// while an edge is dragged past the opposite one.
struct FrameBounds {
    int left = 8;
    int top = 8;
    int width = 65;
    int height = 121;

    [[nodiscard]] int right() const { return left + width; }
    [[nodiscard]] int bottom() const { return top + height; }
    [[nodiscard]] bool isEmpty() const { return width <= 0 || height <= 0; }
    // Left not right of right, top not below bottom.
    [[nodiscard]] FrameBounds ordered() const;
    [[nodiscard]] QRect rect() const { return QRect(left, top, width, height); }
    [[nodiscard]] static FrameBounds FromCorners(int left, int top, int right, int bottom) {
        return {left, top, right - left, bottom - top};
    }
    friend bool operator==(const FrameBounds&, const FrameBounds&) = default;
};

// A press at (x, y), in the frame's own coordinates, grips it for moving
// everywhere but the bottom-right corner square of 10 pixels.
[[nodiscard]] bool GripsForMoving(const FrameBounds& frame, int x, int y);

struct FrameMove {
    FrameBounds bounds;
    Qt::CursorShape cursor;
};

// One pointer move over the frame, (x, y) in its own coordinates as the event
// arrived. The steps run in order and each sees the bounds the earlier ones
// left: move (pointer more than 10 inside every edge, when gripped); then the
// top, bottom, right and left bands of 6 pixels, each setting the pointer
// shape and, with a button held, pulling its edge to the pointer.
[[nodiscard]] FrameMove MoveOverFrame(FrameBounds frame, Qt::CursorShape cursor, int x, int y,
                                      bool dragging, bool held, QPoint grip);

}  // namespace rovedaru

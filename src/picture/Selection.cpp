// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Selection.h"

#include <algorithm>
#include <set>

namespace rovedaru {

namespace {

// Dashes of 4 pixels with gaps of 4 along each edge.
bool DashOn(int along) { return (along & 4) == 0; }

// Points off the picture are skipped, so a band may reach past its edges. Every format but Mono is
// handled as 32 bits per pixel.
void Invert(QImage& image, int x, int y) {
    if (!image.valid(x, y)) return;
    if (image.format() == QImage::Format_Mono) {
        image.setPixel(x, y, image.pixelIndex(x, y) ^ 1);
        return;
    }
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Flips the three colour bytes and leaves the alpha byte alone.
    line[x] ^= 0x00FFFFFF;
}

}  // namespace

void DrawRubberBand(Bitmap& picture, QPoint a, QPoint b) {
    // Coinciding corners draw nothing: the first band of a drag erases such
    // a rectangle before there is anything to erase.
    if (a == b) return;
    const int x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    const int y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    // Each outline pixel once, so corners are not inverted twice.
    std::set<std::pair<int, int>> pixels;
    // Dashes are counted from the smaller coordinate, not from a, so swapped corners give the same
    // pixels: offsets 0 to 3 are on, 4 to 7 off.
    for (int x = x0; x <= x1; ++x)
        if (DashOn(x - x0)) {
            pixels.emplace(x, y0);
            pixels.emplace(x, y1);
        }
    for (int y = y0; y <= y1; ++y)
        if (DashOn(y - y0)) {
            pixels.emplace(x0, y);
            pixels.emplace(x1, y);
        }
    QImage& image = picture.image();
    for (auto [x, y] : pixels) Invert(image, x, y);
}

// Left 50 with width -20 has its right at 30, and comes out as left 30, width 20.
FrameBounds FrameBounds::ordered() const {
    return FromCorners(std::min(left, right()), std::min(top, bottom()), std::max(left, right()),
                       std::max(top, bottom()));
}

bool GripsForMoving(const FrameBounds& f, int x, int y) {
    return f.height - y > 10 || f.width - x > 10;
}

FrameMove MoveOverFrame(FrameBounds f, Qt::CursorShape cursor, int x, int y, bool dragging,
                        bool held, QPoint grip) {
    if (dragging && x > 10 && y > 10 && f.width - x > 10 && f.height - y > 10) {
        // Coordinates are relative to the frame, so shifting by the offset from the grip puts the
        // grip back under the pointer: grip 20, x 25 moves left from 8 to 13.
        f.left += x - grip.x();
        f.top += y - grip.y();
    }
    if (y > 10) cursor = Qt::SizeAllCursor;
    if (y < 6) {
        cursor = Qt::SizeVerCursor;
        if (held) f = FrameBounds::FromCorners(f.left, f.top + y, f.right(), f.bottom());
    }
    if (f.height - y < 6) {
        cursor = Qt::SizeVerCursor;
        // The height becomes y: at height 121, y 118 pulls the bottom up by 3.
        if (held) f = FrameBounds::FromCorners(f.left, f.top, f.right(), f.bottom() + y - f.height);
    }
    // Tested after the vertical bands, so in a corner both edges move but the horizontal shape
    // wins.
    if (f.width - x < 6) {
        cursor = Qt::SizeHorCursor;
        if (held) f = FrameBounds::FromCorners(f.left, f.top, f.right() + x - f.width, f.bottom());
    }
    if (x < 6) {
        cursor = Qt::SizeHorCursor;
        if (held) f = FrameBounds::FromCorners(f.left + x, f.top, f.right(), f.bottom());
    }
    return {f, cursor};
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Selection.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>

namespace rovedaru {
namespace {

// The fixed seed gives the same pixels on each run, so a failure can be repeated. The OR with
// 0xFF000000 sets the alpha byte, which leaves only the colour bits to vary.
Bitmap Noise(int w, int h) {
    Bitmap b(w, h);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.image().setPixel(x, y, rng.generate() | 0xFF000000);
    return b;
}

TEST(RubberBand, DrawingItTwiceRestoresEveryPixel) {
    const Bitmap original = Noise(120, 90);
    for (auto [a, b] : {std::pair{QPoint(10, 5), QPoint(100, 80)},
                        std::pair{QPoint(100, 80), QPoint(10, 5)},       // corners reversed
                        std::pair{QPoint(30, 30), QPoint(30, 60)},       // a line
                        std::pair{QPoint(-20, 40), QPoint(200, 60)}}) {  // beyond the picture
        Bitmap picture = original;
        DrawRubberBand(picture, a, b);
        // Without this check a DrawRubberBand that draws nothing would pass the restore check
        // below.
        EXPECT_NE(picture.image(), original.image());
        DrawRubberBand(picture, a, b);
        EXPECT_EQ(picture.image(), original.image());
    }
    Bitmap click = original;
    // Both corners on one point draw nothing: a single call, with no second one to undo it, leaves
    // the picture equal to the original.
    DrawRubberBand(click, {30, 30}, {30, 30});
    EXPECT_EQ(click.image(), original.image());
    // Either corner order inverts the same pixels.
    Bitmap one = original, other = original;
    DrawRubberBand(one, {10, 5}, {100, 80});
    DrawRubberBand(other, {100, 5}, {10, 80});
    EXPECT_EQ(one.image(), other.image());
    // Only the outline changes, and it changes to the inverse.
    EXPECT_EQ(one.pixel(50, 40), original.pixel(50, 40));
    // Exclusive or with 0xFFFFFF flips the 24 colour bits. This pixel is a corner, where two sides
    // meet: if each side inverted it, it would end up unchanged and the check would fail.
    EXPECT_EQ(one.pixel(10, 5), original.pixel(10, 5) ^ 0xFFFFFF);
}

TEST(RubberBand, WorksOnTwoColourPictures) {
    Bitmap picture(40, 30, PixelFormat::Mono);
    DrawRubberBand(picture, {2, 2}, {30, 20});
    // One band turns the corner black and the second turns it white again: on two colours the
    // inverse is the other colour.
    EXPECT_EQ(picture.pixel(2, 2), clBlack);
    DrawRubberBand(picture, {2, 2}, {30, 20});
    EXPECT_EQ(picture.pixel(2, 2), clWhite);
}

TEST(FrameGeometry, CornersAreOrderedAndTheBottomRightSquareGripsNothing) {
    // The corners come in as bottom right, then top left. Ordered, they give left 100, top 50,
    // width 300 - 100 = 200 and height 200 - 50 = 150.
    EXPECT_EQ(FrameBounds::FromCorners(300, 200, 100, 50).ordered(),
              (FrameBounds{100, 50, 200, 150}));
    EXPECT_EQ((FrameBounds{100, 50, 200, 150}).ordered(), (FrameBounds{100, 50, 200, 150}));
    EXPECT_TRUE((FrameBounds{0, 0, 30, 30}).isEmpty() == false);
    EXPECT_TRUE((FrameBounds{5, 5, 0, 0}).isEmpty());
    const FrameBounds f{200, 100, 100, 100};
    // The point is in the frame's own coordinates. On this 100 by 100 frame the square needs both
    // coordinates at 90 or more, so (89, 95) and (95, 50), with one below, still grip for moving.
    EXPECT_FALSE(GripsForMoving(f, 95, 95));
    EXPECT_FALSE(GripsForMoving(f, 90, 90));
    EXPECT_TRUE(GripsForMoving(f, 89, 95));
    EXPECT_TRUE(GripsForMoving(f, 95, 50));
    EXPECT_TRUE(GripsForMoving(f, 50, 50));
}

struct MoveCase {
    const char* what;
    FrameBounds start;
    QPoint grip;
    bool dragging, held;
    QPoint at;  // pointer in the frame's coordinates
    FrameBounds expected;
    Qt::CursorShape cursor;
};

// GoogleTest finds this overload through the namespace of MoveCase and prints the case's
// description in place of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class FrameMoves : public testing::TestWithParam<MoveCase> {};

// The cursor handed in is the pointing hand, so a case that expects that shape shows the zone
// leaving the cursor as it was.
TEST_P(FrameMoves, FollowTheZones) {
    const MoveCase& c = GetParam();
    const FrameMove step = MoveOverFrame(c.start, Qt::PointingHandCursor, c.at.x(), c.at.y(),
                                         c.dragging, c.held, c.grip);
    EXPECT_EQ(step.bounds, c.expected);
    EXPECT_EQ(step.cursor, c.cursor);
}

// The right edge is at 300 and the bottom at 200. A move adds pointer minus grip: (57, 46) from
// (50, 50) takes left to 207 and top to 96. Dragging the left edge to 5 gives left 205 and width
// 95, so the right edge stays at 300.
const FrameBounds kFrame{200, 100, 100, 100};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FrameMoves,
    testing::Values(
        MoveCase{"move by (7, -4)", kFrame, {50, 50}, true, true, {57, 46}, {207, 96, 100, 100}, Qt::SizeAllCursor},
        MoveCase{"gripped 8 inside the left edge, 1 right", kFrame, {8, 50}, true, true, {9, 50}, kFrame, Qt::SizeAllCursor},
        MoveCase{"gripped 8 inside, 2 right", kFrame, {8, 50}, true, true, {10, 50}, kFrame, Qt::SizeAllCursor},
        MoveCase{"gripped 8 inside, 3 right jumps", kFrame, {8, 50}, true, true, {11, 50}, {203, 100, 100, 100}, Qt::SizeAllCursor},
        MoveCase{"gripped 8 inside, 3 left drags the edge", kFrame, {8, 50}, true, true, {5, 50}, {205, 100, 95, 100}, Qt::SizeHorCursor},
        MoveCase{"top band pulls the top to the pointer", kFrame, {30, 3}, true, true, {35, 3}, {200, 103, 100, 97}, Qt::SizeVerCursor},
        MoveCase{"corner square: right and bottom", kFrame, {95, 95}, false, true, {103, 98}, {200, 100, 103, 98}, Qt::SizeHorCursor},
        MoveCase{"narrow frame: right rule, then left rule", {200, 100, 10, 100}, {5, 50}, false, true, {5, 50}, {205, 100, 0, 100}, Qt::SizeHorCursor},
        MoveCase{"fast drag out of the move zone resizes", kFrame, {50, 50}, true, true, {50, 95}, {200, 100, 100, 95}, Qt::SizeVerCursor},
        MoveCase{"hover changes only the pointer", kFrame, {0, 0}, false, false, {3, 50}, kFrame, Qt::SizeHorCursor},
        MoveCase{"between 6 and 10 below the top keeps the shape", kFrame, {0, 0}, false, false, {50, 8}, kFrame, Qt::PointingHandCursor}));
// clang-format on

TEST(FrameGeometry, DragTwentyUpFromThreeBelowTheTop) {
    FrameBounds f = kFrame;
    Qt::CursorShape cursor = Qt::PointingHandCursor;
    const QPoint grip(30, 3);
    // The pointer in the parent's coordinates: first a sideways move, then up
    // in steps of 5 to 20 above where it was pressed.
    std::vector<QPoint> pointer = {{231, 103}};
    for (int up = 5; up <= 20; up += 5) pointer.push_back({231, 103 - up});
    for (QPoint p : pointer) {
        // The bounds change at each step, so the pointer is converted with the frame as the last
        // step left it. Whether the press grips for moving is taken from the starting frame, so it
        // stays the same through the drag.
        const FrameMove step =
            MoveOverFrame(f, cursor, p.x() - f.left, p.y() - f.top,
                          GripsForMoving(kFrame, grip.x(), grip.y()), true, grip);
        f = step.bounds;
        cursor = step.cursor;
        // The first, sideways move already pulls the top from 100 to 103, the pointer's height;
        // the later steps take it to 98, 93, 88 and 83.
        EXPECT_EQ(f.top, p.y());
    }
    EXPECT_EQ(f.top, 100 - 17);
    EXPECT_EQ(f.height, 117);
    EXPECT_EQ(f.bottom(), kFrame.bottom());
}

}  // namespace
}  // namespace rovedaru

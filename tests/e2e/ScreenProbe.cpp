// SPDX-License-Identifier: GPL-3.0-or-later
// Grabs the whole X screen into a PNG and looks for the default lettering in
// the middle of it: the black face and the trail greys beside it, on a white
// backdrop that reaches both sides of the maximized window.
//   screen_probe OUT.png   -> exit 0 when all are found, 1 otherwise
// Two more uses compare a screenshot with a picture the command line drew:
//   screen_probe --picture-area SHOT.png      -> "X Y W H" of the picture area
//   screen_probe --same SHOT.png X Y REF.png  -> exit 0 when SHOT holds REF at (X, Y)
// and one looks at a screenshot of a screen of twice the pixel density:
//   screen_probe --device-steps SHOT.png      -> exit 0 when the lettering's
//     edges step at device pixels: however the 2 x 2 blocks are laid, many
//     hold more than one colour, and antialiasing greys lie between
// and one cuts a part out of a screenshot, for --same to look for later:
//   screen_probe --crop SHOT.png X Y W H OUT.png
// One more writes a window as it shows on the screen, for the pictures of
// the README (scripts/screenshots.sh):
//   screen_probe --window WINDOW OUT.png      -> WINDOW an X window id, 0 the screen
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The picture area: the white runs through a point below the lettering and
// down the left edge. The sunken frame around the area is dark at the top and
// left but light at the bottom and right, and the runs take in its two white
// lines there.
QRect PictureArea(const QImage& shot) {
    const QRgb white = qRgb(255, 255, 255);
    // Below the lettering on the middle column, and at the left edge.
    const int y = shot.height() / 2 + 150, x = 20;
    int left = shot.width() / 2, right = left, top = y, bottom = y;
    while (left > 0 && shot.pixel(left - 1, y) == white) --left;
    while (right + 1 < shot.width() && shot.pixel(right + 1, y) == white) ++right;
    while (top > 0 && shot.pixel(x, top - 1) == white) --top;
    while (bottom + 1 < shot.height() && shot.pixel(x, bottom + 1) == white) ++bottom;
    constexpr int kFrame = 2;
    return QRect(QPoint(left, top), QPoint(right - kFrame, bottom - kFrame));
}

int Same(const QImage& shot, QPoint at, const QImage& reference) {
    const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
    if (ref.isNull() || !shot.rect().contains(QRect(at, ref.size()))) {
        std::printf("the picture does not lie within the screenshot\n");
        return 1;
    }
    int differ = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            differ += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFF) != (ref.pixel(x, y) & 0xFFFFFF);
    std::printf("%d of %d pixels differ\n", differ, ref.width() * ref.height());
    return differ == 0 ? 0 : 1;
}

// Blocks of 2 x 2 pixels in the middle of the shot, laid from (dx, dy), that
// hold more than one colour: a picture enlarged twice has none for one of
// the four ways of laying them.
int MixedBlocks(const QImage& shot, const QRect& area, int dx, int dy) {
    int mixed = 0;
    for (int y = area.top() + dy; y + 1 <= area.bottom(); y += 2)
        for (int x = area.left() + dx; x + 1 <= area.right(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            mixed += shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p ||
                     shot.pixel(x + 1, y + 1) != p;
        }
    return mixed;
}

int DeviceSteps(const QImage& shot) {
    if (shot.isNull()) return 1;
    const QRect middle(shot.width() / 2 - 600, shot.height() / 2 - 300, 1200, 600);
    const QRect area = middle & shot.rect();
    int fewest = -1;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int n = MixedBlocks(shot, area, dx, dy);
            fewest = fewest < 0 ? n : std::min(fewest, n);
        }
    // Edge pixels neither black nor white nor a trail layer's grey: the
    // antialiasing between face and trail or backdrop.
    int between = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            between += qRed(c) > 0 && qRed(c) < 126;
        }
    std::printf("mixed 2x2 blocks, fewest over the four layings: %d; dark antialiased pixels: %d\n",
                fewest, between);
    return fewest > 500 && between > 200 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--picture-area") {
        const QRect r = PictureArea(QImage(QString::fromLocal8Bit(argv[2])));
        std::printf("%d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--device-steps")
        return DeviceSteps(
            QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32));
    if (argc == 6 && QByteArray(argv[1]) == "--same") {
        const QImage shot =
            QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
        return Same(shot, QPoint(std::atoi(argv[3]), std::atoi(argv[4])),
                    QImage(QString::fromLocal8Bit(argv[5])));
    }
    if (argc == 8 && QByteArray(argv[1]) == "--crop") {
        const QImage shot(QString::fromLocal8Bit(argv[2]));
        const QRect part(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                         std::atoi(argv[6]));
        if (shot.isNull() || !shot.rect().contains(part)) return 1;
        return shot.copy(part).save(QString::fromLocal8Bit(argv[7])) ? 0 : 1;
    }
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--window") {
        bool ok = false;
        const WId window = QByteArray(argv[2]).toULongLong(&ok, 0);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        return ok && !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc < 2) return 2;
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(QString::fromLocal8Bit(argv[1]));

    // The lettering is centred in the picture area, which is centred on the
    // maximized window, give or take the two bands.
    const QRect middle(shot.width() / 2 - 300, shot.height() / 2 - 150, 600, 300);
    int black = 0, greys = 0, white = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (r == 0 && g == 0 && b == 0)
                ++black;
            else if (r == 255 && g == 255 && b == 255)
                ++white;
            else if (r == g && g == b && r >= 126 && r <= 210)
                ++greys;
        }
    // A backdrop made at a smaller size than the window's leaves the window's
    // own colour at the sides of the picture area.
    const int row = shot.height() / 2;
    const bool wide = shot.pixel(20, row) == qRgb(255, 255, 255) &&
                      shot.pixel(shot.width() - 20, row) == qRgb(255, 255, 255);
    std::printf("black %d, trail greys %d, white %d, backdrop %s\n", black, greys, white,
                wide ? "full width" : "narrower than the window");
    return black > 1000 && greys > 1000 && white > 10000 && wide ? 0 : 1;
}

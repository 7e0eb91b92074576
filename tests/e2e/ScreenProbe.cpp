// SPDX-License-Identifier: GPL-3.0-or-later
// Grabs the whole X screen into a PNG and looks for the default lettering in
// the middle of it: the black face and the trail greys beside it, on a white
// backdrop that reaches both sides of the maximized window.
//   screen_probe OUT.png   -> exit 0 when all are found, 1 otherwise
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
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

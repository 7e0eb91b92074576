// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Glyphs.h"

#include "app/Language.h"
#include "render/LetteringSettings.h"
#include "render/RenderPass.h"

#include <QCoreApplication>

#include <QPainter>
#include <QPainterPath>

#include <map>

namespace rovedaru {

namespace {

// Draws the button images in code, at the device pixel ratio asked for. Letters and words go
// through the lettering renderer in Lettering, while shapes are painted with QPainter on
// transparent pixmaps in Drawn. The order of the colours handed to LetterToggle and Drawn is the
// order of the button states in the resulting vector, so it must not be shuffled. TheGlyphs keeps
// each finished set under its language and ratio, since the letters and words are translated.
const TColor kDarkGrey = RGB(64, 64, 64);
const TColor kLightGrey = RGB(192, 192, 192);
const TColor kGrey = RGB(128, 128, 128);
const TColor kRedish = RGB(255, 0, 0);
const TColor kDarkRed = RGB(128, 0, 0);

// The constructor fills this by position, so the order of the fields matters. The zeros it gives
// for face and shadow in the toggles are overwritten by LetterToggle.
struct Letters {
    QString text;
    int cellHeight;
    int averageWidth;
    TColor face;
    TColor shadow;
    int trail = 17;  // the trail length: the face stands (trail + 1) * trail / 100 pixels off
    bool italic = false;
    bool underline = false;
    bool bold = false;
};

// Lettering drawn by the program's own renderer: trail then face, on the
// button face colour.
QPixmap Lettering(QSize size, const Letters& l, double ratio) {
    LetteringSettings s;
    s.text = l.text;
    s.face = QStringLiteral("Arial");
    s.size = 0;
    s.height = l.cellHeight;
    s.width = l.averageWidth;
    s.trail = l.trail;
    s.intensity = 0;
    s.direction = TrailDirection::Right;
    s.trailColour = l.shadow;
    s.faceColour = l.face;
    s.italic = l.italic;
    s.underline = l.underline;
    s.bold = l.bold;
    // Centre the trail and the face together.
    const int depth = (l.trail + 1) * l.trail / 100;
    // A trail of 14 gives a depth of 15 * 14 / 100 = 2 and one of 17 gives 3; both shift by 1
    // after integer division.
    s.shiftX = depth / 2;
    s.shiftY = depth / 2;
    Bitmap backdrop(size.width(), size.height());
    backdrop.canvas().setBrushColor(clBtnFace);
    backdrop.canvas().FillRect(QRect(QPoint(0, 0), size));

    if (ratio != 1.0) {
        QPixmap pm =
            QPixmap::fromImage(RenderPassAtScale(s, PassCarry(), {size}, ratio, &backdrop).image());
        // Without the ratio Qt would take device pixels for logical ones and show the image
        // enlarged.
        pm.setDevicePixelRatio(ratio);
        return pm;
    }
    Bitmap picture;
    PassCarry carry;
    (void)RenderPass(s, carry, {size}, &backdrop, picture);
    return QPixmap::fromImage(picture.image());
}

QPixmap Blank(QSize size, double ratio) {
    QPixmap pm(ScaledSize(size, ratio));
    // Set before a painter opens on the pixmap, so the drawing code can use the same logical
    // coordinates at every ratio.
    pm.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    pm.fill(Qt::transparent);
    return pm;
}

// Four images of a lettered toggle: up, disabled, pressed, held down.
std::vector<QPixmap> LetterToggle(QSize size, Letters l, TColor up, TColor pressed, TColor held,
                                  double ratio) {
    std::vector<QPixmap> images;
    for (TColor face : {up, kGrey, pressed, held}) {
        l.face = face;
        // The disabled image is recognised by its grey face alone; it gets a lighter shadow so
        // that face and shadow stay apart.
        l.shadow = face == kGrey ? kLightGrey : kGrey;
        images.push_back(Lettering(size, l, ratio));
    }
    return images;
}

// Makes one image for each colour, in the order given, so the length of the list decides how many
// states the button has.
template <typename Draw>
std::vector<QPixmap> Drawn(double ratio, QSize size, std::initializer_list<QColor> colours,
                           Draw draw) {
    std::vector<QPixmap> images;
    for (const QColor& colour : colours) {
        QPixmap pm = Blank(size, ratio);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, colour);
        images.push_back(pm);
    }
    return images;
}

// Here d is the unit vector along the line and n the one across it, so the two ends must differ or
// the division is by zero. From (2, 8) to (33, 8), d is (1, 0) and the head at the far end has its
// corners at (33, 8), (28, 12) and (28, 4).
void DoubleArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.setPen(QPen(colour, 2));
    p.drawLine(from, to);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, to - d * 5 + n * 4, to - d * 5 - n * 4}));
    p.drawPolygon(QPolygonF({from, from + d * 5 + n * 4, from + d * 5 - n * 4}));
}

}  // namespace

Glyphs::Glyphs(double ratio) {
    const QSize small(17, 17);
    // The letters and words on the buttons are in the window's language.
    italic = LetterToggle(
        small,
        {QCoreApplication::translate("rovedaru::Glyphs", "К", "the italic toggle's letter"), 17, 7,
         0, 0, 14, true},
        clBlack, kRedish, kDarkRed, ratio);
    underline = LetterToggle(
        small,
        {QCoreApplication::translate("rovedaru::Glyphs", "Ч", "the underline toggle's letter"), 17,
         7, 0, 0, 14, false, true},
        clBlack, kRedish, kDarkRed, ratio);
    bold = LetterToggle(
        small,
        {QCoreApplication::translate("rovedaru::Glyphs", "Ж", "the bold toggle's letter"), 17, 8, 0,
         0, 14, false, false, true},
        RGB(85, 85, 0), kRedish, kDarkRed, ratio);

    faceOff =
        Drawn(ratio, small, {Qt::black, Qt::gray, Qt::red, QColor(192, 192, 192)},
              [](QPainter& p, const QColor& c) {
                  // The corner of an extruded letter: outline without a face.
                  p.setPen(QPen(c, 1));
                  p.setBrush(Qt::NoBrush);
                  p.drawPolygon(QPolygonF({{3, 2}, {7, 2}, {7, 11}, {14, 11}, {14, 15}, {3, 15}}));
                  // These two strokes run up and to the right from corners of the L-shaped outline
                  // to give it depth.
                  p.drawLine(QPointF(7, 2), QPointF(9, 0));
                  p.drawLine(QPointF(14, 11), QPointF(16, 9));
              });
    // Up, pressed and held down share black, so only the disabled image looks different.
    blackWhite = Drawn(ratio, {21, 21}, {Qt::black, Qt::gray, Qt::black, Qt::black},
                       [](QPainter& p, const QColor& c) {
                           p.fillRect(0, 0, 21, 21, Qt::cyan);
                           p.setPen(Qt::NoPen);
                           p.setBrush(Qt::white);
                           p.drawEllipse(QRectF(2, 2, 17, 17));
                           p.setBrush(c);
                           // Angles are in sixteenths of a degree, counter-clockwise from three
                           // o'clock: starting at 90 and sweeping 180 fills the left half.
                           p.drawPie(QRectF(2, 2, 17, 17), 90 * 16, 180 * 16);
                       });
    proportional = Drawn(ratio, {21, 21}, {Qt::black, Qt::gray, Qt::red, Qt::blue},
                         [](QPainter& p, const QColor& c) {
                             p.setPen(QPen(c, 2));
                             p.drawRect(QRectF(3, 3, 15, 15));
                             p.setPen(QPen(c, 1));
                             p.drawLine(QPointF(4, 4), QPointF(17, 17));
                             p.drawLine(QPointF(17, 4), QPointF(4, 17));
                         });
    // One colour makes one image, so this button has no separate disabled or pressed picture.
    sequence = Drawn(ratio, {21, 21}, {QColor(64, 64, 64)}, [](QPainter& p, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(
            QPolygonF({{2, 8}, {11, 8}, {11, 3}, {19, 10.5}, {11, 18}, {11, 13}, {2, 13}}));
    });
    const QColor brown(150, 75, 0);
    leftRight = Drawn(ratio, {37, 17}, {brown}, [&](QPainter& p, const QColor& c) {
        // The grey arrow is drawn first, 2 pixels right and down, so that the coloured one covers
        // it and it reads as a shadow.
        DoubleArrow(p, {4, 10}, {35, 10}, Qt::gray);
        DoubleArrow(p, {2, 8}, {33, 8}, c);
    });
    upDown = Drawn(ratio, {17, 29}, {brown}, [&](QPainter& p, const QColor& c) {
        DoubleArrow(p, {10, 4}, {10, 27}, Qt::gray);
        DoubleArrow(p, {8, 2}, {8, 25}, c);
    });

    // Gives a single image. The size comes from the caller and does not follow the length of the
    // translated text, so a longer translation needs a larger size here.
    auto word = [ratio](const QString& text, QSize size) {
        return std::vector<QPixmap>{
            Lettering(size, {text, 22, 8, kDarkGrey, kLightGrey, 17}, ratio)};
    };
    save = word(QCoreApplication::translate("rovedaru::Glyphs", "Сохранить", "the save button"),
                {113, 26});
    selection =
        word(QCoreApplication::translate("rovedaru::Glyphs", "Выделение", "the selection button"),
             {113, 26});
    copy = word(QCoreApplication::translate("rovedaru::Glyphs", "Копирование", "the copy button"),
                {133, 26});
    exit =
        word(QCoreApplication::translate("rovedaru::Glyphs", "Выход", "the exit button"), {65, 26});

    editor = Drawn(ratio, {61, 61}, {Qt::red}, [](QPainter& p, const QColor& c) {
        // A red cartoon cat.
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(c);
        // The ears come before the head, whose ellipse then covers their lower edges.
        p.drawPolygon(QPolygonF({{12, 22}, {14, 4}, {27, 15}}));
        p.drawPolygon(QPolygonF({{49, 22}, {47, 4}, {34, 15}}));
        p.drawEllipse(QRectF(8, 12, 45, 40));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(18, 24, 9, 11));
        p.drawEllipse(QRectF(34, 24, 9, 11));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(21, 28, 4, 6));
        p.drawEllipse(QRectF(37, 28, 4, 6));
        p.drawPolygon(QPolygonF({{28, 38}, {33, 38}, {30.5, 41}}));
        p.setBrush(Qt::NoBrush);
        // Each arc is the lower half of its ellipse, and the two side by side make the mouth.
        p.drawArc(QRectF(24, 38, 7, 6), 180 * 16, 180 * 16);
        p.drawArc(QRectF(30, 38, 7, 6), 180 * 16, 180 * 16);
        for (int dy : {-2, 2}) {
            // The whiskers fan out: with dy at -2 and 2 the inner ends lie at 39 and 43, the outer
            // ones at 33 and 45.
            p.drawLine(QPointF(20, 41 + dy), QPointF(2, 39 + 3 * dy));
            p.drawLine(QPointF(41, 41 + dy), QPointF(59, 39 + 3 * dy));
        }
    });
}

const Glyphs& TheGlyphs(double ratio) {
    // Drawn once for each language and ratio.
    static std::map<std::pair<Language, double>, Glyphs> drawn;
    // The set is built only when the key is new. Map entries do not move, so a returned reference
    // stays valid as others are added, but it keeps its old language: ask again after a switch.
    return drawn.try_emplace({CurrentLanguage(), ratio}, ratio).first->second;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icon as extruded lettering, the program's own look: an
// "R" stacked from lighter to darker copies with a red face. Writes a
// scalable SVG and PNGs of the usual sizes.
//   rovedaru_icon OUTPUT_FOLDER
#include "platform/Font.h"
#include "render/RenderPass.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

using namespace rovedaru;

namespace {

// One filled outline in the 256-unit space. The same list feeds the SVG and each PNG, and its
// order is the paint order: a later layer covers an earlier one.
struct Layer {
    QPainterPath path;
    QColor colour;
};

// The letter in a 256-unit square, back to front.
std::vector<Layer> Layers() {
    LOGFONT lf;
    lf.lfHeight = 230;
    lf.lfWidth = 120;
    lf.lfWeight = 1000;
    lf.setFaceName(QStringLiteral("Liberation Sans"));
    const auto font = Font::Create(lf);
    const QString letter = QStringLiteral("R");
    const QRectF box = font->TextPath(letter).boundingRect();
    const int depth = 28;
    // The glyph's box centre is moved to 128 plus half the depth, 142 on both axes, so that the
    // stack, which grows up and to the left, is centred on 128: its copies run from 142 at i = 0
    // to 114 at i = 28.
    const QPointF start(128 - box.center().x() + depth / 2.0, 128 - box.center().y() + depth / 2.0);
    std::vector<Layer> layers;
    for (int i = 0; i <= depth; i += 2) {
        // The grey rises with i: the rearmost copy is (60, 60, 70), the last, at i = 28, is (172,
        // 172, 182).
        const int lift = i * 4;
        layers.push_back({font->TextPath(letter).translated(start - QPointF(i, i)),
                          QColor(60 + lift, 60 + lift, 70 + lift)});
    }
    // The red face goes one more step out, to offset 30, and comes last so that nothing covers it.
    layers.push_back({font->TextPath(letter).translated(start - QPointF(depth + 2, depth + 2)),
                      QColor(200, 20, 40)});
    return layers;
}

QString SvgPath(const QPainterPath& path) {
    QString d;
    QTextStream out(&d);
    // Five significant digits, not decimals: 123.456 is written as 123.46.
    out.setRealNumberPrecision(5);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement: out << 'M' << e.x << ' ' << e.y; break;
            case QPainterPath::LineToElement: out << 'L' << e.x << ' ' << e.y; break;
            case QPainterPath::CurveToElement: {
                // Qt stores a cubic curve as three elements: this one is the first control point,
                // the next two are the second control point and the end. Skipping them keeps the
                // loop from reading them as separate elements.
                const auto c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
                out << 'C' << e.x << ' ' << e.y << ' ' << c2.x << ' ' << c2.y << ' ' << to.x << ' '
                    << to.y;
                i += 2;
                break;
            }
            default: break;
        }
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's fonts need the application object, so it exists before Layers() runs.
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the output folder itself, since opening a QFile does not create folders.
    out.mkpath(QStringLiteral("."));
    const std::vector<Layer> layers = Layers();

    QFile svg(out.filePath(QStringLiteral("rovedaru.svg")));
    if (!svg.open(QIODevice::WriteOnly)) return 1;
    QTextStream s(&svg);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
         "256\">\n"
      << "<rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"40\" fill=\"#f4f1e8\"/>\n";
    for (const Layer& l : layers)
        s << "<path fill=\"" << l.colour.name() << "\" fill-rule=\"nonzero\" d=\""
          << SvgPath(l.path) << "\"/>\n";
    s << "</svg>\n";
    svg.close();

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps the drawing in 256-unit coordinates at each size: at 16 pixels the factor is
        // 0.0625, and the 240-unit plate is 15 pixels wide.
        p.scale(size / 256.0, size / 256.0);
        p.setPen(Qt::NoPen);
        // The plate's colour, place and corner radius repeat those of the SVG's rect; change both
        // together.
        p.setBrush(QColor(0xf4, 0xf1, 0xe8));
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
        for (const Layer& l : layers) p.fillPath(l.path, l.colour);
        p.end();
        // Both %1 take the size, giving "16x16".
        const QString folder = QStringLiteral("%1x%1").arg(size);
        out.mkpath(folder);
        if (!image.save(out.filePath(folder + QStringLiteral("/rovedaru.png")))) return 1;
    }
    return 0;
}

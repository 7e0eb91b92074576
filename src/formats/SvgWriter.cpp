// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/SvgWriter.h"

#include "formats/PngWriter.h"

#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace rovedaru {

namespace {

// A coordinate to a thousandth of a pixel, without trailing zeros, with a
// point whatever the locale says.
QByteArray Number(double v) {
    if (std::abs(v) < 0.0005) return "0";
    QByteArray out = QByteArray::number(v, 'f', 3);
    while (out.endsWith('0')) out.chop(1);
    if (out.endsWith('.')) out.chop(1);
    return out;
}

QByteArray Colour(TColor colour) {
    const TColor c = ColorToRGB(colour);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

QByteArray PathData(const QPainterPath& path) {
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!d.isEmpty()) d += ' ';
        switch (e.type) {
            case QPainterPath::MoveToElement: d += 'M'; break;
            case QPainterPath::LineToElement: d += 'L'; break;
            case QPainterPath::CurveToElement: d += 'C'; break;
            case QPainterPath::CurveToDataElement: break;
        }
        d += Number(e.x) + ' ' + Number(e.y);
    }
    return d;
}

// One use of the text line: its fill, and for a grown layer a stroke twice
// the outline's width, half of it outside the edges, with round joins.
QByteArray Use(const VectorScene& scene, const VectorScene::Layer& l, const QByteArray& paint,
               bool withOpacity) {
    QByteArray out = "<use xlink:href=\"#text\" x=\"" + Number(l.at.x()) + "\" y=\"" +
                     Number(l.at.y()) + "\" fill=\"" + paint + '"';
    if (l.grown)
        out += " stroke=\"" + paint + "\" stroke-width=\"" + Number(2.0 * scene.outline) +
               "\" stroke-linejoin=\"round\"";
    if (withOpacity && l.opacity < 255) out += " opacity=\"" + Number(l.opacity / 255.0) + '"';
    return out + "/>\n";
}

}  // namespace

QByteArray EncodeSvg(const VectorScene& scene) {
    const QRect& v = scene.view;
    const QByteArray box = "x=\"" + Number(v.x()) + "\" y=\"" + Number(v.y()) + "\" width=\"" +
                           Number(v.width()) + "\" height=\"" + Number(v.height()) + '"';
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
        Number(v.width()) + "\" height=\"" + Number(v.height()) + "\" viewBox=\"" + Number(v.x()) +
        ' ' + Number(v.y()) + ' ' + Number(v.width()) + ' ' + Number(v.height()) + "\">\n";

    out += "<defs>\n";
    const TextGlyphs& text = scene.text;
    for (size_t i = 0; i < text.shapes.size(); ++i)
        out += "<path id=\"g" + QByteArray::number(qulonglong(i)) + "\" d=\"" +
               PathData(text.shapes[i]) + "\"/>\n";
    out += "<g id=\"text\"";
    if (scene.turn != 0) out += " transform=\"rotate(" + Number(-scene.turn) + ")\"";
    out += ">\n";
    for (const TextGlyphs::Placed& g : text.glyphs)
        out += "<use xlink:href=\"#g" + QByteArray::number(g.shape) + "\" x=\"" + Number(g.at.x()) +
               "\" y=\"" + Number(g.at.y()) + "\"/>\n";
    for (const QRectF& u : text.underlines)
        out += "<rect x=\"" + Number(u.x()) + "\" y=\"" + Number(u.y()) + "\" width=\"" +
               Number(u.width()) + "\" height=\"" + Number(u.height()) + "\"/>\n";
    out += "</g>\n";
    if (!scene.group.empty()) {
        // The group's opacities as greys, back to front: where layers meet,
        // the one in front decides, as it decides the colour.
        out += "<mask id=\"group\" maskUnits=\"userSpaceOnUse\" " + box + ">\n";
        for (const VectorScene::Layer& l : scene.group)
            out += Use(scene, l, Colour(RGB(l.opacity, l.opacity, l.opacity)), false);
        out += "</mask>\n";
    }
    out += "</defs>\n";

    switch (scene.under) {
        case VectorScene::Under::Nothing: break;
        case VectorScene::Under::Colour:
            out += "<rect " + box + " fill=\"" + Colour(scene.colour) + "\"/>\n";
            break;
        case VectorScene::Under::Picture:
            out += "<image x=\"0\" y=\"0\" width=\"" + Number(scene.image.size().width()) +
                   "\" height=\"" + Number(scene.image.size().height()) +
                   "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
                   EncodePng(scene.image).toBase64() + "\"/>\n";
            break;
    }
    if (!scene.group.empty()) {
        out += "<g mask=\"url(#group)\">\n";
        for (const VectorScene::Layer& l : scene.group)
            out += Use(scene, l, Colour(l.colour), false);
        out += "</g>\n";
    }
    for (const VectorScene::Layer& l : scene.layers) out += Use(scene, l, Colour(l.colour), true);
    out += "</svg>\n";
    return out;
}

}  // namespace rovedaru

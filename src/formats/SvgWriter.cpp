// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/SvgWriter.h"

#include "formats/KeptSettings.h"
#include "formats/PngWriter.h"
#include "formats/XmlText.h"
#include "platform/TextMask.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rovedaru {

namespace {

// A coordinate to a thousandth of a pixel (or to `decimals` places),
// without trailing zeros, with a point whatever the locale says.
QByteArray Number(double v, int decimals = 3) {
    QByteArray out = QByteArray::number(v, 'f', decimals);
    while (out.endsWith('0')) out.chop(1);
    if (out.endsWith('.')) out.chop(1);
    return out == "-0" ? "0" : out;
}

QByteArray Colour(TColor colour) {
    const TColor c = ColorToRGB(colour);
    // Room for the hash sign, six hex digits and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Qt stores a cubic curve as one CurveToElement and two CurveToDataElement entries. Only the first
// gets a letter, so the three points follow a single C as SVG expects. A move to (0, 0) and a line
// to (10, 0) give "M0 0 L10 0".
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

// A transform as an SVG matrix, its scale to a millionth.
QByteArray Matrix(const QTransform& t) {
    return "matrix(" + Number(t.m11(), 6) + ' ' + Number(t.m12(), 6) + ' ' + Number(t.m21(), 6) +
           ' ' + Number(t.m22(), 6) + ' ' + Number(t.dx()) + ' ' + Number(t.dy()) + ')';
}

// The text's pictures, each distinct image once: the images, and for each
// picture the index of its image.
struct Images {
    std::vector<QImage> distinct;
    std::vector<size_t> of;
};

Images DistinctImages(const std::vector<TextPicture>& pictures) {
    Images images;
    for (const TextPicture& p : pictures) {
        auto it = std::find(images.distinct.begin(), images.distinct.end(), p.image);
        if (it == images.distinct.end()) {
            images.distinct.push_back(p.image);
            it = images.distinct.end() - 1;
        }
        images.of.push_back(size_t(it - images.distinct.begin()));
    }
    return images;
}

// The pictures' silhouettes, each stamped at `stamps`, as an alpha mask
// named `id` over `box`, in the text's frame.
QByteArray SilhouetteMask(const QByteArray& id, const QRect& box,
                          const std::vector<TextPicture>& pictures, const Images& images,
                          const std::vector<QPointF>& stamps) {
    QByteArray out = "<mask id=\"" + id + "\" maskUnits=\"userSpaceOnUse\" x=\"" + Number(box.x()) +
                     "\" y=\"" + Number(box.y()) + "\" width=\"" + Number(box.width()) +
                     "\" height=\"" + Number(box.height()) + "\" mask-type=\"alpha\">\n";
    for (size_t i = 0; i < pictures.size(); ++i)
        for (const QPointF& d : stamps)
            out += "<use xlink:href=\"#p" + QByteArray::number(qulonglong(images.of[i])) +
                   "\" transform=\"" +
                   Matrix(pictures[i].place * QTransform::fromTranslate(d.x(), d.y())) + "\"/>\n";
    return out + "</mask>\n";
}

// One use of the text line: its fill, and for a grown layer a stroke twice
// the outline's width, half of it outside the edges, with round joins. With
// pictures a grown layer takes the line whose silhouettes are grown, and the
// face the line with the pictures themselves.
QByteArray Use(const VectorScene& scene, const VectorScene::Layer& l, const QByteArray& paint,
               bool withOpacity) {
    const char* line = "#text";
    if (!scene.text.pictures.empty() && l.ownColours)
        line = "#own";
    else if (!scene.text.pictures.empty() && l.grown && scene.outline > 0)
        line = "#grown";
    QByteArray out = QByteArray("<use xlink:href=\"") + line + '"';
    if (l.scale == 1.0)
        out += " x=\"" + Number(l.at.x()) + "\" y=\"" + Number(l.at.y()) + '"';
    else
        out += " transform=\"translate(" + Number(l.at.x()) + ' ' + Number(l.at.y()) + ") scale(" +
               Number(l.scale, 6) + ")\"";
    out += " fill=\"" + paint + '"';
    // A scaled copy's stroke is scaled with it: it is made as much wider.
    if (l.grown)
        out += " stroke=\"" + paint + "\" stroke-width=\"" + Number(2.0 * scene.outline / l.scale) +
               "\" stroke-linejoin=\"round\"";
    if (withOpacity && l.opacity < 255) out += " opacity=\"" + Number(l.opacity / 255.0) + '"';
    return out + "/>\n";
}

// The lines of a text with pictures, in the definitions: each distinct
// picture once as PNG; the line of a flat colour, its outlines and the
// pictures' silhouettes filled in the colour through an alpha mask of them;
// a grown line the same with the silhouettes grown as the pass grows them;
// and the face's line, its outlines and the pictures as they are.
QByteArray PictureLines(const VectorScene& scene, const QByteArray& turned) {
    const std::vector<TextPicture>& pictures = scene.text.pictures;
    const Images images = DistinctImages(pictures);
    QByteArray out;
    for (size_t i = 0; i < images.distinct.size(); ++i) {
        const QImage& image = images.distinct[i];
        // Written with straight alpha, as a transparent bitmap is.
        Bitmap straight(image.width(), image.height(), PixelFormat::Transparent);
        straight.image() = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        out += "<image id=\"p" + QByteArray::number(qulonglong(i)) + "\" width=\"" +
               Number(image.width()) + "\" height=\"" + Number(image.height()) +
               "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64," +
               EncodePng(straight).toBase64() + "\"/>\n";
    }
    // The box the silhouettes fill, grown by `outline` and a pixel more.
    const auto box = [&](int outline) {
        QRectF r;
        for (const TextPicture& p : pictures) r |= p.place.mapRect(QRectF(p.image.rect()));
        return r.toAlignedRect().adjusted(-outline - 1, -outline - 1, outline + 1, outline + 1);
    };
    const auto filled = [](const QRect& r, const QByteArray& mask) {
        return "<rect x=\"" + Number(r.x()) + "\" y=\"" + Number(r.y()) + "\" width=\"" +
               Number(r.width()) + "\" height=\"" + Number(r.height()) +
               "\" stroke=\"none\" mask=\"url(#" + mask + ")\"/>\n";
    };
    out += SilhouetteMask("silhouettes", box(0), pictures, images, {{0, 0}});
    out += "<g id=\"text\"" + turned + ">\n<use xlink:href=\"#outlines\"/>\n" +
           filled(box(0), "silhouettes") + "</g>\n";
    const auto any = [&](bool VectorScene::Layer::*flag) {
        const auto set = [flag](const VectorScene::Layer& l) { return l.*flag; };
        return std::any_of(scene.group.begin(), scene.group.end(), set) ||
               std::any_of(scene.layers.begin(), scene.layers.end(), set);
    };
    if (scene.outline > 0 && any(&VectorScene::Layer::grown)) {
        out += SilhouetteMask("grown-silhouettes", box(scene.outline), pictures, images,
                              SilhouetteStamps(scene.outline));
        out += "<g id=\"grown\"" + turned + ">\n<use xlink:href=\"#outlines\"/>\n" +
               filled(box(scene.outline), "grown-silhouettes") + "</g>\n";
    }
    if (any(&VectorScene::Layer::ownColours)) {
        out += "<g id=\"own\"" + turned + ">\n<use xlink:href=\"#outlines\"/>\n";
        for (size_t i = 0; i < pictures.size(); ++i)
            out += "<use xlink:href=\"#p" + QByteArray::number(qulonglong(images.of[i])) +
                   "\" transform=\"" + Matrix(pictures[i].place) + "\"/>\n";
        out += "</g>\n";
    }
    return out;
}

// A blurred silhouette's filter, named `id`: the alpha of what it is laid
// on, blurred, spread, in the silhouette's colour.
QByteArray SoftFilter(const QByteArray& id, const VectorScene::Soft& soft, const QByteArray& box) {
    QByteArray out = "<filter id=\"" + id + "\" filterUnits=\"userSpaceOnUse\" " + box +
                     " color-interpolation-filters=\"sRGB\">\n<feGaussianBlur in=\"SourceAlpha\" "
                     "stdDeviation=\"" +
                     Number(soft.sigma) + "\" result=\"blur\"/>\n";
    if (soft.spread > 0) {
        const double slope = soft.spread >= 100 ? 255.0 : 100.0 / (100 - soft.spread);
        out +=
            "<feComponentTransfer in=\"blur\" result=\"blur\"><feFuncA type=\"linear\" "
            "slope=\"" +
            Number(slope) + "\"/></feComponentTransfer>\n";
    }
    out += "<feFlood flood-color=\"" + Colour(soft.colour) + "\" flood-opacity=\"" +
           Number(soft.opacity / 255.0) + "\" result=\"colour\"/>\n" +
           "<feComposite in=\"colour\" in2=\"blur\" operator=\"in\"/>\n</filter>\n";
    return out;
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
    // The lettering is one group that stands alone, its definitions in it:
    // pasted elsewhere, it is one object that carries its look.
    out += "<g id=\"rovedaru-lettering\">\n<title>" + XmlText(scene.title) + "</title>\n";
    if (!scene.settings.isEmpty())
        out += "<metadata><rovedaru:settings xmlns:rovedaru=\"" + QByteArray(kSettingsNamespace) +
               "\">" + XmlText(QString::fromUtf8(scene.settings)) +
               "</rovedaru:settings></metadata>\n";
    out += "<defs>\n";
    const TextGlyphs& text = scene.text;
    for (size_t i = 0; i < text.shapes.size(); ++i)
        out += "<path id=\"g" + QByteArray::number(qulonglong(i)) + "\" d=\"" +
               PathData(text.shapes[i]) + "\"/>\n";
    const QByteArray turned =
        scene.turn != 0 ? " transform=\"rotate(" + Number(-scene.turn) + ")\"" : QByteArray();
    // Without pictures the text line is the glyphs and underlines, turned;
    // with them those are the line's outlines, which each line uses.
    out += text.pictures.empty() ? "<g id=\"text\"" + turned + ">\n" : "<g id=\"outlines\">\n";
    for (const TextGlyphs::Placed& g : text.glyphs)
        out += "<use xlink:href=\"#g" + QByteArray::number(g.shape) + "\" x=\"" + Number(g.at.x()) +
               "\" y=\"" + Number(g.at.y()) + "\"/>\n";
    for (const QRectF& u : text.underlines)
        out += "<rect x=\"" + Number(u.x()) + "\" y=\"" + Number(u.y()) + "\" width=\"" +
               Number(u.width()) + "\" height=\"" + Number(u.height()) + "\"/>\n";
    out += "</g>\n";
    if (!text.pictures.empty()) out += PictureLines(scene, turned);
    if (!scene.group.empty()) {
        // The group's opacities as greys, back to front: where layers meet,
        // the one in front decides, as it decides the colour.
        out += "<mask id=\"group\" maskUnits=\"userSpaceOnUse\" " + box + ">\n";
        for (const VectorScene::Layer& l : scene.group)
            out += Use(scene, l, Colour(RGB(l.opacity, l.opacity, l.opacity)), false);
        out += "</mask>\n";
    }
    const bool gradient = std::any_of(scene.layers.begin(), scene.layers.end(),
                                      [](const auto& l) { return l.gradient; });
    if (gradient) {
        // In the picture's own pixels, over a rect the face masks: glyphs
        // each have their own frame, which a gradient would follow.
        const VectorScene::Gradient& g = scene.faceGradient;
        out += "<linearGradient id=\"face-gradient\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
               Number(g.from.x()) + "\" y1=\"" + Number(g.from.y()) + "\" x2=\"" +
               Number(g.to.x()) + "\" y2=\"" + Number(g.to.y()) + "\">\n";
        for (const auto& [place, colour] : g.stops)
            out += "<stop offset=\"" + Number(place, 4) + "\" stop-color=\"" + Colour(colour) +
                   "\"/>\n";
        out += "</linearGradient>\n";
        for (VectorScene::Layer l : scene.layers) {
            if (!l.gradient) continue;
            l.ownColours = false;  // the mask takes the silhouettes
            out += "<mask id=\"face\" maskUnits=\"userSpaceOnUse\" " + box + ">\n" +
                   Use(scene, l, "#ffffff", false) + "</mask>\n";
        }
    }
    for (size_t i = 0; i < scene.soft.size(); ++i)
        out += SoftFilter("soft" + QByteArray::number(qulonglong(i)), scene.soft[i], box);
    out += "</defs>\n";

    // A layer in a gradient is a rect in it through the face's mask, but in
    // a silhouette only its alpha counts.
    const auto layer = [&](const VectorScene::Layer& l, bool alphaOnly) -> QByteArray {
        if (l.gradient && !alphaOnly)
            return "<rect " + box + " fill=\"url(#face-gradient)\" mask=\"url(#face)\"/>\n";
        return Use(scene, l, Colour(l.colour), true);
    };
    const auto group = [&] {
        if (scene.group.empty()) return QByteArray();
        QByteArray drawn = "<g mask=\"url(#group)\">\n";
        for (const VectorScene::Layer& l : scene.group)
            drawn += Use(scene, l, Colour(l.colour), false);
        return drawn + "</g>\n";
    };
    // A blurred silhouette: the lettering, or the face alone, moved by its
    // offset, through its filter.
    const auto softly = [&](size_t i) {
        const VectorScene::Soft& soft = scene.soft[i];
        QByteArray drawn = "<g filter=\"url(#soft" + QByteArray::number(qulonglong(i)) +
                           ")\">\n<g transform=\"translate(" + Number(soft.offset.x()) + ' ' +
                           Number(soft.offset.y()) + ")\">\n";
        if (!soft.faceOnly) drawn += group();
        for (const VectorScene::Layer& l : scene.layers)
            if (!soft.faceOnly || (l.ofFace && !l.grown)) drawn += layer(l, true);
        return drawn + "</g>\n</g>\n";
    };
    for (size_t i = 0; i < scene.soft.size(); ++i)
        if (!scene.soft[i].faceOnly) out += softly(i);
    out += group();
    bool faced = false;
    for (const VectorScene::Layer& l : scene.layers) {
        if (!faced && l.ofFace) {
            faced = true;
            for (size_t i = 0; i < scene.soft.size(); ++i)
                if (scene.soft[i].faceOnly) out += softly(i);
        }
        out += layer(l, false);
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace rovedaru

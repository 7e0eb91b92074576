// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderPass.h"

#include <QCoreApplication>

#include <cstdlib>

namespace rovedaru {

TColor LayerColorOf(TColor shadow, int layer, int intensity) {
    return Lighten(shadow, layer * intensity / 2);
}

QPoint TextPosition(const RenderState& s, QSize image, QSize extent) {
    const int y = (image.height() - extent.height()) / 2 - (s.Layer * s.TrailLength) / 100 +
                  s.HalfLayer + s.ShiftY + s.SlopeDY;
    const int x = (image.width() - extent.width()) / 2 -
                  (s.Layer * s.Direction * s.TrailLength) / 100 + s.HalfLayer + s.ShiftX +
                  s.SlopeDX;
    return QPoint(x, y);
}

QString ShowShade(RenderState& s, const ShadeControls& c) {
    const QString caption =
        QCoreApplication::translate("rovedaru::ShowShade",
                                    "Выберите цвет тени: R=%1,G=%2, B=%3, Height= %4")
            .arg(s.ShadeR)
            .arg(s.ShadeG)
            .arg(s.ShadeB)
            .arg(c.trailPosition);
    if (c.imageOuter.width() > c.formOuter.width() - 20 ||
        c.imageOuter.height() < c.formOuter.height() - 20) {
        s.TrailLength = c.trailPosition;
        s.Intensity = c.intensityPosition;
    }
    return caption;
}

namespace {

// The face's colour and place; the canvas takes the colour as DrawFace does.
Canvas::TextLayer PrepareFace(RenderState& s, Canvas& canvas, QSize image) {
    s.ShadeR = GetRValue(s.FaceColor);
    s.ShadeG = GetGValue(s.FaceColor);
    s.ShadeB = GetBValue(s.FaceColor);
    canvas.setFontColor(RGB(s.ShadeR, s.ShadeG, s.ShadeB));
    return {TextPosition(s, image, canvas.TextExtent(s.ShownText)), canvas.fontColor()};
}

}  // namespace

void DrawFace(RenderState& s, Canvas& canvas, QSize image) {
    const Canvas::TextLayer face = PrepareFace(s, canvas, image);
    canvas.TextOut(face.at.x(), face.at.y(), s.ShownText);
}

QString RenderPass(RenderState& s, const PassControls& c, Bitmap& picture,
                   std::vector<LayerTrace>* trace, PassDrawing drawing) {
    // Assigned from the backdrop itself: a conditional expression would copy
    // it into a temporary first.
    if (s.Backdrop)
        picture = *s.Backdrop;
    else
        picture = Bitmap();
    s.ShiftX = c.shiftX;
    s.ShiftY = c.shiftY;
    s.ShownText = c.text;
    Canvas& canvas = picture.canvas();
    canvas.setBrushStyle(BrushStyle::Clear);
    s.HalfLayer = HalveToEven(s.Layer);
    const QString caption = ShowShade(s, c.shade);
    ApplyTextFont(canvas, s, c.font);

    // Same text, same font: one measurement serves every layer.
    const QSize extent = canvas.TextExtent(s.ShownText);
    const int n = std::abs(s.TrailLength);
    const bool batched = drawing == PassDrawing::Batched;
    std::vector<Canvas::TextLayer> layers;
    if (batched) layers.reserve(size_t(n) + 3);
    for (s.Layer = -1; s.Layer <= n; ++s.Layer) {
        s.LayerColor = LayerColorOf(s.ShadowColor, s.Layer, s.Intensity);
        canvas.setFontColor(s.LayerColor);
        const QPoint at = TextPosition(s, c.imageClient, extent);
        if (batched)
            layers.push_back({at, s.LayerColor});
        else
            canvas.TextOut(at.x(), at.y(), s.ShownText);
        if (trace) trace->push_back({s.Layer, s.LayerColor, at});
    }
    if (!c.faceOff) {
        if (batched)
            layers.push_back(PrepareFace(s, canvas, c.imageClient));
        else
            DrawFace(s, canvas, c.imageClient);
    }
    // The trail is drawn back to front and the face last, in one go.
    if (batched) canvas.TextOutLayers(s.ShownText, layers);
    return caption;
}

}  // namespace rovedaru

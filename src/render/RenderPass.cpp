// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderPass.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace rovedaru {

TColor LayerColorOf(TColor shadow, int layer, int intensity) {
    return Lighten(shadow, layer * intensity / 2);
}

QSize ScaledSize(QSize logical, double scale) {
    return QSize(int(std::lround(logical.width() * scale)),
                 int(std::lround(logical.height() * scale)));
}

PassControls ControlsAtScale(PassControls c, double scale) {
    c.imageClient = ScaledSize(c.imageClient, scale);
    c.scale = scale;
    return c;
}

namespace {

// The trail's offset product / 100 on the grid of `scale`: truncated toward
// zero as the logical pass truncates it, so each step is one device pixel.
int TrailOffset(int product, double scale) {
    if (scale == 1.0) return product / 100;
    return int(std::trunc(product * scale / 100.0));
}

int ScaledOffset(int offset, double scale) {
    if (scale == 1.0) return offset;
    return int(std::lround(offset * scale));
}

}  // namespace

QPoint TextPosition(const RenderState& s, QSize image, QSize extent, double scale) {
    const int y = (image.height() - extent.height()) / 2 -
                  TrailOffset(s.Layer * s.TrailLength, scale) +
                  ScaledOffset(s.HalfLayer + s.ShiftY + s.SlopeDY, scale);
    const int x = (image.width() - extent.width()) / 2 -
                  TrailOffset(s.Layer * s.Direction * s.TrailLength, scale) +
                  ScaledOffset(s.HalfLayer + s.ShiftX + s.SlopeDX, scale);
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
Canvas::TextLayer PrepareFace(RenderState& s, Canvas& canvas, QSize image, double scale) {
    s.ShadeR = GetRValue(s.FaceColor);
    s.ShadeG = GetGValue(s.FaceColor);
    s.ShadeB = GetBValue(s.FaceColor);
    canvas.setFontColor(RGB(s.ShadeR, s.ShadeG, s.ShadeB));
    return {TextPosition(s, image, canvas.TextExtent(s.ShownText), scale), canvas.fontColor()};
}

}  // namespace

void DrawFace(RenderState& s, Canvas& canvas, QSize image, double scale) {
    const Canvas::TextLayer face = PrepareFace(s, canvas, image, scale);
    canvas.TextOut(face.at.x(), face.at.y(), s.ShownText);
}

namespace {

QString DrawPass(RenderState& s, const Bitmap* backdrop, const PassControls& c, Bitmap& picture,
                 std::vector<LayerTrace>* trace, PassDrawing drawing) {
    // Assigned from the backdrop itself: a conditional expression would copy
    // it into a temporary first.
    if (backdrop)
        picture = *backdrop;
    else
        picture = Bitmap();
    s.ShiftX = c.shiftX;
    s.ShiftY = c.shiftY;
    s.ShownText = c.text;
    Canvas& canvas = picture.canvas();
    canvas.setBrushStyle(BrushStyle::Clear);
    s.HalfLayer = HalveToEven(s.Layer);
    const QString caption = ShowShade(s, c.shade);
    ApplyTextFont(canvas, s, c.font, c.scale);

    // Same text, same font: one measurement serves every layer.
    const QSize extent = canvas.TextExtent(s.ShownText);
    const int n = std::abs(s.TrailLength);
    const bool batched = drawing == PassDrawing::Batched;
    std::vector<Canvas::TextLayer> layers;
    if (batched) layers.reserve(size_t(n) + 3);
    for (s.Layer = -1; s.Layer <= n; ++s.Layer) {
        s.LayerColor = LayerColorOf(s.ShadowColor, s.Layer, s.Intensity);
        canvas.setFontColor(s.LayerColor);
        const QPoint at = TextPosition(s, c.imageClient, extent, c.scale);
        if (batched)
            layers.push_back({at, s.LayerColor});
        else
            canvas.TextOut(at.x(), at.y(), s.ShownText);
        if (trace) trace->push_back({s.Layer, s.LayerColor, at});
    }
    if (!c.faceOff) {
        if (batched)
            layers.push_back(PrepareFace(s, canvas, c.imageClient, c.scale));
        else
            DrawFace(s, canvas, c.imageClient, c.scale);
    }
    // The trail is drawn back to front and the face last, in one go.
    if (batched) canvas.TextOutLayers(s.ShownText, layers);
    return caption;
}

}  // namespace

QString RenderPass(RenderState& s, const PassControls& c, Bitmap& picture,
                   std::vector<LayerTrace>* trace, PassDrawing drawing) {
    return DrawPass(s, s.Backdrop.get(), c, picture, trace, drawing);
}

Bitmap ScaledBackdrop(const Bitmap& backdrop, double scale) {
    const QSize size = ScaledSize(backdrop.size(), scale);
    if (backdrop.isEmpty() || size.isEmpty()) return Bitmap(size.width(), size.height());
    if (backdrop.pixelFormat() == PixelFormat::Mono) {
        // Smoothing would bring greys in: the nearest pixel keeps two colours.
        Bitmap scaled(backdrop.image().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        scaled.setPixelFormat(PixelFormat::Mono);
        return scaled;
    }
    Bitmap scaled(size.width(), size.height(), backdrop.pixelFormat());
    QPainter p(&scaled.image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0,
                backdrop.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return scaled;
}

void RenderPassAtScale(const RenderState& state, const PassControls& controls, double scale,
                       const Bitmap& scaledBackdrop, Bitmap& picture) {
    RenderState scratch;
    static_cast<RenderValues&>(scratch) = state;
    // NOTE: the scaled backdrop is read where it is: at a ratio of 2 it holds
    // four times the logical pixels, and a copy of it would cost as much as
    // the pass.
    (void)DrawPass(scratch, &scaledBackdrop, ControlsAtScale(controls, scale), picture, nullptr,
                   PassDrawing::Batched);
}

Bitmap RenderPassAtScale(const RenderState& state, const PassControls& controls, double scale) {
    Bitmap picture;
    if (state.Backdrop) {
        RenderPassAtScale(state, controls, scale, ScaledBackdrop(*state.Backdrop, scale), picture);
    } else {
        RenderState scratch;
        static_cast<RenderValues&>(scratch) = state;
        (void)RenderPass(scratch, ControlsAtScale(controls, scale), picture);
    }
    return picture;
}

}  // namespace rovedaru

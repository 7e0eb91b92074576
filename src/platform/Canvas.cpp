#include "Canvas.h"

#include "Bitmap.h"

#include <QPainter>

namespace rovedaru {

namespace {

// The nearer of black and white, by distance in RGB space.
QColor NearestOfTwo(TColor color) {
    const TColor rgb = ColorToRGB(color);
    const int sum = GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb);
    return sum >= 383 ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

}  // namespace

Canvas::Canvas(Bitmap* owner) : owner_(owner), font_(Font::Default()) {}

void Canvas::reset() {
    brushStyle_ = BrushStyle::Solid;
    brushColor_ = clWhite;
    fontColor_ = clWindowText;
    setFont(Font::Default());
}

void Canvas::setFont(std::shared_ptr<const Font> font) {
    font_ = font ? std::move(font) : Font::Default();
}

QSize Canvas::TextExtent(const QString& text) const {
    if (text.isEmpty()) return QSize(0, font_->metrics().tmHeight);
    return font_->TextExtent(text);
}

const QPainterPath& Canvas::textPath(const QString& text) const {
    if (cachedFont_ != font_.get() || cachedText_ != text) {
        cachedPath_ = font_->TextPath(text);
        cachedFont_ = font_.get();
        cachedText_ = text;
    }
    return cachedPath_;
}

void Canvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty() || owner_->isEmpty()) return;
    const QSize extent = TextExtent(text);
    const QPainterPath& path = textPath(text);
    paint([&](QPainter& p, const auto& colorOf) {
        p.translate(x, y);
        // Qt turns clockwise on screen; the escapement turns counter-clockwise.
        p.rotate(-font_->escapementDegrees());
        if (brushStyle_ == BrushStyle::Solid)
            p.fillRect(QRectF(QPointF(0, 0), QSizeF(extent)), colorOf(brushColor_));
        p.fillPath(path, colorOf(fontColor_));
    });
}

TColor Canvas::Pixels(int x, int y) const { return owner_->pixel(x, y); }

void Canvas::FillRect(const QRect& rect) {
    if (brushStyle_ == BrushStyle::Clear || owner_->isEmpty()) return;
    paint([&](QPainter& p, const auto& colorOf) { p.fillRect(rect, colorOf(brushColor_)); }, false);
}

void Canvas::paint(const std::function<void(QPainter&, const std::function<QColor(TColor)>&)>& fn,
                   bool antialias) {
    QImage& image = owner_->image();
    if (image.isNull()) return;
    if (owner_->pixelFormat() == PixelFormat::Mono) {
        QImage work = image.convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&work);
            fn(p, NearestOfTwo);
        }
        // Painted without antialiasing in pure black and white, so the
        // conversion back is exact.
        image = work.convertToFormat(QImage::Format_Mono, image.colorTable(),
                                     Qt::ThresholdDither | Qt::MonoOnly);
        return;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    fn(p, [](TColor c) { return ToQColor(c); });
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap the program draws on, in the display's format, in two colours or
// with transparency.
#pragma once

#include "platform/Canvas.h"
#include "platform/PlatformError.h"
#include "platform/TColor.h"

#include <QImage>

namespace rovedaru {

enum class PixelFormat {
    Device,  // the display's format: 32-bit RGB
    Mono,    // one bit per pixel, black or white
    // 32-bit premultiplied ARGB (QImage::Format_ARGB32_Premultiplied): the
    // lettering alone, to be laid over something else later.
    Transparent,
};

// Rules the drawing code relies on:
// - a new bitmap is white as soon as both width and height are set, or fully
//   transparent (all four channels 0) in the transparent format;
// - a size change keeps the top-left pixels and whitens the added area, or
//   clears it to transparent in the transparent format;
// - a transparent pixel reads as its straight colour, alpha ignored: what is
//   drawn there in one colour reads as that colour even on antialiased edges
//   (to within the rounding of premultiplication); an untouched pixel reads
//   black. Whoever needs the alpha reads image();
// - a copy has its own pixels, the same size and format, and a fresh canvas
//   (default font, solid white brush); drawing on one never changes the other;
// - a pixel read outside the bitmap gives kNoPixel.
class Bitmap final : private CanvasTarget {
public:
    Bitmap();
    Bitmap(int width, int height, PixelFormat format = PixelFormat::Device);
    explicit Bitmap(const QImage& image);  // converted to the display format
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);

    // The same as assigning `backdrop`, but when this already holds that
    // backdrop, unchanged, with nothing written on it since but what
    // noteDrawn() noted, only the noted part is copied back: a pass over a
    // large backdrop then costs what its lettering covers.
    void assignBackdrop(const Bitmap& backdrop);
    // Notes that the pixels inside `rect` were written by a drawing that
    // found the image at cache key `before`; a write not noted so makes the
    // next assignBackdrop() copy the whole backdrop.
    void noteDrawn(qint64 before, const QRect& rect) override;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    void setWidth(int width) { setSize(width, height_); }
    void setHeight(int height) { setSize(width_, height); }
    void setSize(int width, int height);
    [[nodiscard]] QSize size() const { return QSize(width_, height_); }
    [[nodiscard]] bool isEmpty() const override { return width_ <= 0 || height_ <= 0; }

    [[nodiscard]] PixelFormat pixelFormat() const { return format_; }
    // To two colours: exactly white stays white, every other pixel turns black.
    // Back to the display format: black and white stay as they are.
    // To the transparent format: every pixel opaque, colours kept. From it:
    // laid over white, as the display format starts out (to two colours too).
    void setPixelFormat(PixelFormat format);

    [[nodiscard]] TColor pixel(int x, int y) const override;
    [[nodiscard]] const QImage& image() const { return image_; }
    // For painting code of the platform layer; a two-colour bitmap's image is
    // Format_Mono and cannot be painted on directly.
    [[nodiscard]] QImage& image() override { return image_; }

    [[nodiscard]] Canvas& canvas() { return canvas_; }

private:
    [[nodiscard]] bool twoColour() const override { return format_ == PixelFormat::Mono; }

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Device;
    QImage image_;
    Canvas canvas_;
    // What assignBackdrop() may rely on: the backdrop's cache key, the part
    // drawn since, and this image's cache key after that drawing.
    qint64 backdropKey_ = 0;
    QRect drawn_;
    qint64 drawnKey_ = 0;
};

}  // namespace rovedaru

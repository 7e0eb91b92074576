// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bitmap.h"

#include <QPainter>

#include <cstring>

namespace rovedaru {

namespace {

// A side of zero or less gives a null image, so a bitmap with only one side set so far holds no
// pixels.
QImage MakeBlank(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) return {};
    const QSize size(width, height);
    if (format == PixelFormat::Mono) {
        QImage image = Allocated(QImage(size, QImage::Format_Mono), size);
        // Index 0 is black and 1 white. fill(1) below sets the index, not a colour, and
        // setPixelFormat() relies on the same order when it writes 0 for black.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
        return image;
    }
    if (format == PixelFormat::Transparent) {
        QImage image = Allocated(QImage(size, QImage::Format_ARGB32_Premultiplied), size);
        image.fill(0);
        return image;
    }
    QImage image = Allocated(QImage(size, QImage::Format_RGB32), size);
    image.fill(Qt::white);
    return image;
}

// A transparent image laid over white, the blank of the display format.
QImage OverWhite(const QImage& image) {
    QImage white = Allocated(QImage(image.size(), QImage::Format_RGB32), image.size());
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(QPoint(0, 0), image);
    return white;
}

}  // namespace

Bitmap::Bitmap() : canvas_(this) {}

Bitmap::Bitmap(int width, int height, PixelFormat format) : canvas_(this) {
    // Must come before setSize(), which makes the blank image in the format it finds in format_.
    format_ = format;
    setSize(width, height);
}

Bitmap::Bitmap(const QImage& image) : canvas_(this) {
    image_ = Allocated(image.convertToFormat(QImage::Format_RGB32), image.size());
    width_ = image_.width();
    height_ = image_.height();
}

Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      image_(other.image_),
      canvas_(this) {
    // QImage shares pixels until a write; detach now so that the copy is
    // independent even for code that paints through raw scan lines.
    image_.detach();
    image_ = Allocated(image_, other.image_.size());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this == &other) return *this;
    canvas_.reset();
    // Every render pass copies the backdrop into the picture: reuse the
    // pixels already there instead of a new allocation of the same size.
    if (!image_.isNull() && !other.image_.isNull() && image_.size() == other.image_.size() &&
        image_.format() == other.image_.format() && image_.isDetached()) {
        std::memcpy(image_.bits(), other.image_.constBits(), size_t(image_.sizeInBytes()));
        // The copied bytes of a two-colour image are only indices, so their colours have to be
        // carried over separately.
        image_.setColorTable(other.image_.colorTable());
    } else {
        QImage copy = other.image_;
        copy.detach();
        image_ = Allocated(copy, other.image_.size());  // this one stays as it was on failure
    }
    // Copied on their own because a bitmap 100 wide and 0 high has a null image, which cannot tell
    // the 100.
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    return *this;
}

void Bitmap::assignBackdrop(const Bitmap& backdrop) {
    const qint64 key = backdrop.image_.cacheKey();
    // A null image has cache key 0, which is also the value of backdropKey_ when nothing may be
    // relied on, so key 0 never matches. The depth of 32 is what allows the 4 bytes per pixel in
    // the row copy.
    const bool same = key != 0 && key == backdropKey_ && image_.cacheKey() == drawnKey_ &&
                      size() == backdrop.size() && format_ == backdrop.format_ &&
                      image_.size() == backdrop.image_.size() &&
                      image_.format() == backdrop.image_.format() && image_.depth() == 32 &&
                      image_.isDetached() && this != &backdrop;
    if (same) {
        canvas_.reset();
        // With nothing noted the rectangle is empty, its bottom lies above its top, and no row is
        // copied.
        const QRect r = drawn_ & image_.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(image_.scanLine(y) + r.left() * 4,
                        backdrop.image_.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
    } else {
        *this = backdrop;
    }
    backdropKey_ = key;
    drawn_ = QRect();
    // Taken last, since writing the pixels above changes the image's cache key.
    drawnKey_ = image_.cacheKey();
}

// Notes form a chain of cache keys. If drawnKey_ is 7 and a drawing runs from 7 to 9, its
// rectangle is added and 9 is kept. If another write had moved the key to 8 first, `before` is 8
// and the chain is broken.
void Bitmap::noteDrawn(qint64 before, const QRect& rect) {
    if (before != drawnKey_) {
        backdropKey_ = 0;  // written on unnoted: the next backdrop is copied whole
        return;
    }
    // Grows to the bounding box of all noted parts. Pixels in it that were not drawn on still
    // equal the backdrop, so copying them back changes nothing.
    drawn_ |= rect;
    drawnKey_ = image_.cacheKey();
}

// Sides may be set one at a time: setWidth(100) on an empty bitmap only records the width, and
// setHeight(50) then makes the 100 x 50 blank. Going through a zero side drops the old pixels.
void Bitmap::setSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    QImage resized = MakeBlank(width, height, format_);
    if (!resized.isNull() && !image_.isNull()) {
        const int w = std::min(width, image_.width());
        const int h = std::min(height, image_.height());
        // QPainter cannot paint on Format_Mono, so the indices are copied one by one.
        if (format_ == PixelFormat::Mono) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) resized.setPixel(x, y, uint(image_.pixelIndex(x, y)));
        } else {
            QPainter p(&resized);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(0, 0), image_, QRect(0, 0, w, h));
        }
    }
    image_ = resized;
    width_ = width;
    height_ = height;
}

void Bitmap::setPixelFormat(PixelFormat format) {
    if (format == format_) return;
    if (image_.isNull()) {
        format_ = format;
        return;
    }
    // Made whole before anything changes: running out of memory leaves the
    // bitmap as it was.
    QImage image = format_ == PixelFormat::Transparent ? OverWhite(image_) : image_;
    // The source has 32-bit pixels here, as a two-colour bitmap has already returned above. The
    // blank starts white, so only other colours are written; the mask leaves out the top byte, and
    // 0xFFFEFF already turns black.
    if (format == PixelFormat::Mono) {
        QImage mono = MakeBlank(width_, height_, PixelFormat::Mono);
        for (int y = 0; y < height_; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width_; ++x)
                if ((line[x] & 0xFFFFFF) != 0xFFFFFF) mono.setPixel(x, y, 0);
        }
        image = mono;
    } else if (format == PixelFormat::Transparent) {
        image = Allocated(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), size());
    } else {
        image = Allocated(image.convertToFormat(QImage::Format_RGB32), size());
    }
    image_ = image;
    format_ = format;
}

TColor Bitmap::pixel(int x, int y) const {
    // This also covers a null image, where one side is 0 and no coordinate is inside.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoPixel;
    QRgb c = image_.pixel(x, y);
    // QImage gives premultiplied pixels as stored.
    if (format_ == PixelFormat::Transparent) c = qUnpremultiply(c);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

}  // namespace rovedaru

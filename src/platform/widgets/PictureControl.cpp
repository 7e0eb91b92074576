// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PictureControl.h"

#include "platform/Parallel.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace rovedaru {

namespace {

constexpr int kBlock = 16;  // pixels compared at once before the single ones

bool SameBlock(const quint32* a, const quint32* b) {
    quint32 differ = 0;
    for (int i = 0; i < kBlock; ++i) differ |= a[i] ^ b[i];
    return differ == 0;
}

// Copies into `last` the pixels of `now` that differ from it and returns
// where they are, as the bounds of the changes in each band of rows (slanted
// lettering leaves much of its bounding box alone). Both images are of 32 bits
// a pixel and of one size.
QRegion CopyDifferences(const QImage& now, QImage& last) {
    constexpr int kBand = 32;
    const int w = now.width(), h = now.height();
    const size_t rowBytes = size_t(w) * 4;
    uchar* lastBits = last.bits();
    const qsizetype lastStride = last.bytesPerLine();
    const uchar* nowBits = now.constBits();
    const qsizetype nowStride = now.bytesPerLine();
    // Bands of rows are compared apart, on several threads for a large
    // picture (one of a high-density screen is 37 MB).
    const int bands = (h + kBand - 1) / kBand;
    std::vector<QRect> changed(size_t(std::max(bands, 0)));
    const unsigned threads = qint64(w) * h < 1000000 ? 1u : UsableProcessors(4);
    ForEachInParallel(changed.size(), threads, [&](size_t i) {
        QRect& band = changed[i];
        for (int y = int(i) * kBand; y < std::min(int(i + 1) * kBand, h); ++y) {
            const auto* a = reinterpret_cast<const quint32*>(nowBits + y * nowStride);
            auto* b = reinterpret_cast<quint32*>(lastBits + y * lastStride);
            if (std::memcmp(a, b, rowBytes) == 0) continue;
            int l = 0;
            while (l + kBlock <= w && SameBlock(a + l, b + l)) l += kBlock;
            while (a[l] == b[l]) ++l;
            int r = w;  // one past the last difference
            while (r - kBlock > l && SameBlock(a + r - kBlock, b + r - kBlock)) r -= kBlock;
            while (a[r - 1] == b[r - 1]) --r;
            std::memcpy(b + l, a + l, size_t(r - l) * 4);
            band |= QRect(l, y, r - l, 1);
        }
    });
    QRegion changes;
    for (const QRect& band : changed)
        if (!band.isNull()) changes += band;
    return changes;
}

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// The colour a transparent control leaves out: its picture's bottom-left
// pixel, as the 32-bit straight format reads it.
QRgb TransparentColourOf(const QImage& picture) {
    return picture.copy(0, picture.height() - 1, 1, 1)
        .convertToFormat(QImage::Format_ARGB32)
        .pixel(0, 0);
}

// The image with every pixel of colour `key` made transparent.
QImage WithoutColour(const QImage& image, QRgb key) {
    QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    shown.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < shown.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    return shown;
}

// Takes the drop as a copy when the source offers one.
void AcceptAsCopy(QDropEvent* e) {
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->acceptProposedAction();
    }
}

}  // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Moves matter with no button held too (the colour field picks on hover).
    setMouseTracking(true);
    // Every drag is looked at; only one with a local file and a handler is taken.
    setAcceptDrops(true);
}

void PictureControl::assign(const Bitmap& bitmap) {
    pending_ = nullptr;  // it would draw over the new picture
    picture_ = bitmap;
    changed();
}

void PictureControl::setTransparent(bool transparent) {
    transparent_ = transparent;
    changed();
}

void PictureControl::setDisplay(const Bitmap& display, double ratio) {
    display_ = display;
    setDisplayRatio(ratio);
}

void PictureControl::setDisplayRatio(double ratio) {
    displayRatio_ = ratio;
    setDisplayDrawn();
}

void PictureControl::setDisplayDrawn() {
    // Set on the display's own image: it is not shared, so nothing is copied.
    // A two-colour one is converted once here, as the picture is in changed().
    displayConverted_ = QImage();
    if (display_.pixelFormat() == PixelFormat::Mono && !display_.isEmpty()) {
        displayConverted_ = display_.image().convertToFormat(QImage::Format_RGB32);
        displayConverted_.setDevicePixelRatio(displayRatio_);
    } else {
        display_.image().setDevicePixelRatio(displayRatio_);
    }
    displayKey_ = picture_.image().cacheKey();
    displayKeyed_ = QImage();
    if (transparent_ && !display_.isEmpty() && !picture_.isEmpty())
        displayKeyed_ = WithoutColour(display_.image(), TransparentColourOf(picture_.image()));
}

bool PictureControl::showsDisplay() const {
    // NOTE: an image's cache key changes with every write to it, so a picture
    // drawn on after the display was made no longer matches it.
    return !display_.isEmpty() && displayRatio_ != 1.0 && displayRatio_ == devicePixelRatioF() &&
           displayKey_ == picture_.image().cacheKey();
}

QRect PictureControl::toLogical(const QRect& pixels) const {
    const double r = shownRatio();
    if (r == 1.0) return pixels;
    const int l = int(std::floor(pixels.left() / r)), t = int(std::floor(pixels.top() / r));
    const int rr = int(std::ceil((pixels.right() + 1) / r)),
              b = int(std::ceil((pixels.bottom() + 1) / r));
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1));
}

QRect PictureControl::toShown(const QRect& logical) const {
    const double r = shownRatio();
    if (r == 1.0) return logical;
    const int l = int(std::floor(logical.left() * r)), t = int(std::floor(logical.top() * r));
    const int rr = int(std::ceil((logical.right() + 1) * r)),
              b = int(std::ceil((logical.bottom() + 1) * r));
    return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)) & shownImage().rect();
}

void PictureControl::setCenter(bool center) {
    if (center == center_) return;
    center_ = center;
    // The picture moves: the next change repaints all of it.
    lastShown_ = QImage();
    updateOpaque();
}

void PictureControl::changed() {
    shown_ = QImage();
    // Converted here, once, so that painting is a plain copy.
    if (picture_.pixelFormat() == PixelFormat::Mono)
        shown_ = picture_.image().convertToFormat(QImage::Format_RGB32);
    if (transparent_ && !picture_.isEmpty())
        shown_ = WithoutColour(picture_.image(), TransparentColourOf(picture_.image()));
    updateOpaque();
    const bool any = updateChanges();
    lastShownKey_ = shownImage().cacheKey();
    if (any && OnChange) OnChange();
}

bool PictureControl::updateChanges() {
    // A pass redraws the whole picture but mostly changes little of it;
    // repainting and flushing the whole control each time would cost more
    // than the pass.
    const QImage& image = shownImage();
    if (image.isNull() || image.depth() != 32 || lastShown_.size() != image.size() ||
        lastShown_.format() != image.format()) {
        lastShown_ = image.depth() == 32 ? image.copy() : QImage();
        update();
        return true;
    }
    QRegion differences = CopyDifferences(image, lastShown_);
    if (shownRatio() != 1.0) {
        QRegion logical;
        for (const QRect& r : differences) logical += toLogical(r);
        differences = logical;
    }
    const QRegion changes = differences.translated(pictureOffset()) & rect();
    if (changes.isEmpty()) return false;
    update(changes);
    return true;
}

void PictureControl::updateOpaque() {
    // Where an opaque picture covers the control, what lies under it need not
    // be painted first.
    const QRect covered(pictureOffset(), picture_.size());
    setAttribute(Qt::WA_OpaquePaintEvent,
                 !shownImage().hasAlphaChannel() && covered.contains(rect()));
}

void PictureControl::paintEvent(QPaintEvent* e) {
    if (picture_.isEmpty()) return;
    QPainter p(this);
    if (devicePixelRatioF() != lastRatio_) {
        // Moved to a screen of another ratio: the owner draws the display
        // anew; until then the picture itself is shown.
        const bool first = lastRatio_ == 0;
        lastRatio_ = devicePixelRatioF();
        if (!first && OnRatioChange)
            QTimer::singleShot(0, this, [this] {
                if (OnRatioChange) OnRatioChange();
            });
    }
    const QImage& image = shownImage();
    const QPoint at = pictureOffset();
    const QRegion area = e->region() & QRect(at, picture_.size());
    // The shown image's pixels of each logical rectangle, device pixel for
    // device pixel when it is the display.
    for (const QRect& r : area) {
        const QRect pixels = toShown(r.translated(-at));
        p.drawImage(QPointF(at) + QPointF(pixels.topLeft()) / shownRatio(), image, pixels);
    }
    // Drawing on the picture without changed() leaves the copy behind what
    // the screen now shows: bring what was painted level.
    if (image.cacheKey() == lastShownKey_) return;
    if (lastShown_.size() != image.size() || lastShown_.format() != image.format()) {
        lastShown_ = QImage();
        return;
    }
    for (const QRect& r : area) {
        const QRect pixels = toShown(r.translated(-at));
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            std::memcpy(lastShown_.scanLine(y) + pixels.left() * 4,
                        image.constScanLine(y) + pixels.left() * 4, size_t(pixels.width()) * 4);
    }
}

bool PictureControl::event(QEvent* e) {
    if (e->type() == QEvent::ScreenChangeInternal) {
        // The ratio is looked at again at the next painting.
        update();
    }
    return QWidget::event(e);
}

void PictureControl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateOpaque();
}

QPoint PictureControl::pictureOffset() const {
    if (!center_) return QPoint(0, 0);
    return QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
}

void PictureControl::mousePressEvent(QMouseEvent* e) { DispatchButton(e, OnMouseDown); }
void PictureControl::mouseMoveEvent(QMouseEvent* e) { DispatchMove(e, OnMouseMove); }
void PictureControl::mouseReleaseEvent(QMouseEvent* e) { DispatchButton(e, OnMouseUp); }

void PictureControl::dragEnterEvent(QDragEnterEvent* e) {
    if (OnDropFiles && !LocalFiles(e->mimeData()).isEmpty()) AcceptAsCopy(e);
}

void PictureControl::dragMoveEvent(QDragMoveEvent* e) {
    if (OnDropFiles && !LocalFiles(e->mimeData()).isEmpty()) AcceptAsCopy(e);
}

void PictureControl::dropEvent(QDropEvent* e) {
    const QStringList files = LocalFiles(e->mimeData());
    if (!OnDropFiles || files.isEmpty()) return;
    AcceptAsCopy(e);
    // NOTE: the handler runs once the drop is answered: an error box it shows
    // would otherwise hold the source's drag open until the box is closed.
    QTimer::singleShot(0, this, [this, files, at = e->position().toPoint()] {
        if (OnDropFiles) OnDropFiles(files, at);
    });
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureReaders.h"
#include "formats/metafile/DeviceContext.h"
#include "formats/metafile/EmfRecords.h"
#include "formats/metafile/RecordView.h"
#include "formats/metafile/WmfRecords.h"
#include "platform/PlatformError.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace rovedaru {

namespace {

using metafile::RecordView;

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kPlaceableSize = 22;
constexpr qint64 kWmfHeaderWords = 9;
constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
constexpr qint64 kEmfHeaderSize = 88;          // up to szlMillimeters
constexpr double kScreenDpi = 96;

[[noreturn]] void Invalid() { throw PlatformError(QStringLiteral("Metafile is not valid")); }

// A side in whole pixels; absurd values stay absurd for the size check.
[[nodiscard]] qint64 RoundSide(double pixels) {
    if (!std::isfinite(pixels)) return 0;
    return std::llround(std::clamp(pixels, -1e15, 1e15));
}

// A placeable header, its checksum, then the standard header; the size is the
// box at 96 dpi.
Bitmap ReadPlaceableWmf(QByteArrayView data) {
    const RecordView h(data);
    if (!h.has(0, kPlaceableSize + 2 * kWmfHeaderWords)) Invalid();
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i) checksum ^= h.u16(2 * i);
    const int left = h.i16(6);
    const int top = h.i16(8);
    const int right = h.i16(10);
    const int bottom = h.i16(12);
    const int inch = h.u16(14);
    const int type = h.u16(kPlaceableSize);
    if (checksum != h.u16(20) || inch == 0 || (type != 1 && type != 2) ||
        h.u16(kPlaceableSize + 2) != kWmfHeaderWords)
        Invalid();
    const QSize units(right - left, bottom - top);
    const qint64 width = std::max<qint64>(1, RoundSide(units.width() * kScreenDpi / inch));
    const qint64 height = std::max<qint64>(1, RoundSide(units.height() * kScreenDpi / inch));
    CheckPictureSize(width, height);
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    const QTransform toImage =
        QTransform::fromTranslate(-left, -top) *
        QTransform::fromScale(units.width() ? double(width) / units.width() : 1.0,
                              units.height() ? double(height) / units.height() : 1.0);
    {
        // The device context's painter ends before the picture is handed out.
        metafile::DeviceContext dc(bitmap.image(), toImage, QSizeF(inch / 25.4, inch / 25.4));
        metafile::PlayWmf(dc, data.sliced(kPlaceableSize + 2 * kWmfHeaderWords),
                          QRect(QPoint(left, top), units));
    }
    return bitmap;
}

[[nodiscard]] bool IsEmf(const RecordView& h) {
    return h.has(0, 44) && h.u32(0) == 1 && h.u32(40) == kEmfSignature;
}

// The reference device's pixels per millimetre, from the header's device size.
[[nodiscard]] QSizeF EmfResolution(const RecordView& h) {
    const double deviceX = h.i32(72);
    const double deviceY = h.i32(76);
    if (deviceX > 0 && deviceY > 0 && h.i32(80) > 0 && h.i32(84) > 0)
        return QSizeF(deviceX / h.i32(80), deviceY / h.i32(84));
    return QSizeF(kScreenDpi / 25.4, kScreenDpi / 25.4);
}

// The picture has the size of the header's frame (hundredths of a millimetre)
// at the screen's 96 dpi, or of its inclusive device bounds scaled from the
// reference device's resolution when the frame is empty. Files recorded on a
// fine device (a printer at 1200 dpi) so keep their page size.
Bitmap ReadEmf(QByteArrayView data) {
    const RecordView h(data);
    const qint64 headerSize = h.u32(4);
    if (!h.has(0, kEmfHeaderSize) || headerSize < kEmfHeaderSize || headerSize % 4 != 0 ||
        headerSize > data.size())
        Invalid();
    const QSizeF perMm = EmfResolution(h);
    const double screenPerMm = kScreenDpi / 25.4;
    const double scaleX = screenPerMm / perMm.width();
    const double scaleY = screenPerMm / perMm.height();
    const double frameLeft = h.i32(24), frameTop = h.i32(28);
    const double frameRight = h.i32(32), frameBottom = h.i32(36);
    qint64 width, height;
    QPointF origin;  // in reference-device pixels
    if (frameRight > frameLeft && frameBottom > frameTop) {
        width = RoundSide((frameRight - frameLeft) / 100 * screenPerMm);
        height = RoundSide((frameBottom - frameTop) / 100 * screenPerMm);
        origin = QPointF(frameLeft / 100 * perMm.width(), frameTop / 100 * perMm.height());
    } else {
        const double left = h.i32(8), top = h.i32(12), right = h.i32(16), bottom = h.i32(20);
        if (right < left || bottom < top) Invalid();
        width = RoundSide((right - left + 1) * scaleX);
        height = RoundSide((bottom - top + 1) * scaleY);
        origin = QPointF(left, top);
    }
    if (width <= 0 || height <= 0) Invalid();
    CheckPictureSize(width, height);
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    {
        const QTransform toPicture = QTransform::fromTranslate(-origin.x(), -origin.y()) *
                                     QTransform::fromScale(scaleX, scaleY);
        metafile::DeviceContext dc(bitmap.image(), toPicture, perMm);
        metafile::PlayEmf(dc, data);
    }
    return bitmap;
}

}  // namespace

Bitmap DecodeMetafile(const QByteArray& file) {
    // By content: files named .wmf may hold EMF data.
    const QByteArrayView data(file);
    const RecordView h(data);
    if (h.has(0, 4) && h.u32(0) == kPlaceableKey) return ReadPlaceableWmf(data);
    if (IsEmf(h)) return ReadEmf(data);
    Invalid();
}

}  // namespace rovedaru

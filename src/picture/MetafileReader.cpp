#include "EmfPlayer.h"
#include "PictureReaders.h"
#include "PlatformError.h"
#include "WmfPlayer.h"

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
        // The player's painter ends before the picture is handed out.
        metafile::GdiPlayer player(bitmap.image(), toImage, QSizeF(inch / 25.4, inch / 25.4));
        metafile::PlayWmf(player, data.sliced(kPlaceableSize + 2 * kWmfHeaderWords),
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

// The picture covers the header's inclusive device bounds, or else its frame
// in hundredths of a millimetre.
Bitmap ReadEmf(QByteArrayView data) {
    const RecordView h(data);
    const qint64 headerSize = h.u32(4);
    if (!h.has(0, kEmfHeaderSize) || headerSize < kEmfHeaderSize || headerSize % 4 != 0 ||
        headerSize > data.size())
        Invalid();
    const QSizeF perMm = EmfResolution(h);
    const qint64 left = h.i32(8);
    const qint64 top = h.i32(12);
    const qint64 right = h.i32(16);
    const qint64 bottom = h.i32(20);
    qint64 width = right - left + 1;
    qint64 height = bottom - top + 1;
    QPointF origin(left, top);
    if (right < left || bottom < top) {
        const double mmX = perMm.width() / 100;
        const double mmY = perMm.height() / 100;
        width = RoundSide((double(h.i32(32)) - h.i32(24)) * mmX);
        height = RoundSide((double(h.i32(36)) - h.i32(28)) * mmY);
        origin = QPointF(h.i32(24) * mmX, h.i32(28) * mmY);
    }
    if (width <= 0 || height <= 0) Invalid();
    CheckPictureSize(width, height);
    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    {
        metafile::GdiPlayer player(bitmap.image(),
                                   QTransform::fromTranslate(-origin.x(), -origin.y()), perMm);
        metafile::PlayEmf(player, data);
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

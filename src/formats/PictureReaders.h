// SPDX-License-Identifier: GPL-3.0-or-later
// Readers of the picture files Load accepts. Each takes the whole file and
// returns the decoded picture in the display format, or raises PlatformError
// with a message for the error box. None shows a dialog or touches any state.
#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>
#include <QRgb>
#include <QString>

namespace rovedaru {

// Pictures are refused before any large allocation when a side exceeds
// kMaxSide or the pixel count exceeds kMaxPixels.
constexpr int kMaxSide = 16384;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing looks for faults, not for huge pictures: a smaller pixel budget
// keeps every input quick.
constexpr qint64 kMaxPixels = qint64(1) << 22;
#else
constexpr qint64 kMaxPixels = qint64(1) << 28;
#endif
// Raises "The picture is too large (W x H pixels)." past the limits.
void CheckPictureSize(qint64 width, qint64 height);

// Compressed pictures hold no more than 1024 pixels per byte of their data in
// any file met in practice; a header claiming more is refused before
// decoding, as decoding it would fill the claim from nothing.
constexpr qint64 kMaxPixelsPerByte = 1024;
[[nodiscard]] constexpr bool ClaimFitsData(qint64 width, qint64 height, qint64 dataBytes) {
    return width * height <= dataBytes * kMaxPixelsPerByte;
}
void CheckClaimAgainstData(qint64 width, qint64 height, qint64 dataBytes);

// A colour with straight alpha laid over white, as every reader lays
// transparency: alpha 0 leaves the white, 255 the colour.
[[nodiscard]] constexpr QRgb OverWhite(int red, int green, int blue, int alpha) {
    auto mix = [alpha](int c) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; };
    return qRgb(mix(red), mix(green), mix(blue));
}

// Windows BMP: core (OS/2 1.x) and information headers up to V5; 1, 4, 8, 16,
// 24 and 32 bits per pixel; RLE4 and RLE8; bit-field masks; top-down rows.
// Raises "Bitmap image is not valid".
[[nodiscard]] Bitmap DecodeBmp(const QByteArray& file);

// An icon file: a 32 x 32 white picture with the entry that best fits 32 x 32
// drawn at its own size at (0, 0) through its mask. Raises "Icon image is not valid".
[[nodiscard]] Bitmap DecodeIcon(const QByteArray& file);

// JPEG through libjpeg at full size; greyscale comes out grey. Raises
// "JPEG error #N" with libjpeg's message code.
[[nodiscard]] Bitmap DecodeJpeg(const QByteArray& file);

// A placeable WMF or an EMF, played into a white picture of the size its
// header gives at 96 dpi. Raises "Metafile is not valid".
[[nodiscard]] Bitmap DecodeMetafile(const QByteArray& file);

// PNG through libpng: every colour type and bit depth, a palette with
// transparency, interlacing; 16-bit channels reduced to 8 and alpha laid over
// white. Raises "PNG image is not valid" with libpng's reason.
[[nodiscard]] Bitmap DecodePng(const QByteArray& file);

// WebP through libwebp: lossy, lossless and alpha, the first frame of an
// animation; alpha laid over white. Raises "WebP image is not valid".
[[nodiscard]] Bitmap DecodeWebp(const QByteArray& file);

// GIF through giflib: the first frame, its transparent index over white.
// Raises "GIF image is not valid" with giflib's reason.
[[nodiscard]] Bitmap DecodeGif(const QByteArray& file);

// Reads a file whole. Raises "Cannot open file "<full path>". <system error>".
[[nodiscard]] QByteArray ReadPictureFile(const QString& path);

// Decodes a file's bytes by its name's extension, as LoadPictureFile does.
[[nodiscard]] Bitmap DecodePicture(const QByteArray& file, const QString& name);

// Reads and decodes by the file name's extension, letter case ignored: bmp,
// ico, jpg and jpeg, wmf and emf, png, webp and gif. Raises "Unsupported picture file "<name>""
// for any other ending, before reading anything.
[[nodiscard]] Bitmap LoadPictureFile(const QString& path);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of picture files behind one door: the formats, which of them
// the command line offers, the format a file's name asks for, and the
// encoding itself. Writers show no dialog and touch no state; a failure
// raises PlatformError.
#pragma once

#include "platform/Bitmap.h"
#include "platform/VectorScene.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace rovedaru {

// WebM, MOV, APNG and MP4 are animations only.
enum class PictureFormat { Bmp, Jpeg, Png, Webp, Gif, Svg, Pdf, Webm, Mov, Apng, Mp4 };

// SVG and PDF hold the lettering as shapes (EncodeShapes), the rest pixels.
[[nodiscard]] constexpr bool IsVector(PictureFormat f) {
    return f == PictureFormat::Svg || f == PictureFormat::Pdf;
}

// One format a picture is saved in, and where it is offered.
struct SaveFormat {
    PictureFormat format;
    // The lettering alone on a transparent background, not the picture.
    bool letteringOnly = false;
    const char* extension = "";  // the one a name without any gets
    bool commandLine = false;    // a single picture from `render -o`
    bool animation = false;      // an animation from `animate -o`
    bool transparent = false;    // keeps a transparent background
};

// The entry of a format's whole picture, or of the lettering alone (PNG,
// SVG and PDF).
[[nodiscard]] const SaveFormat& SaveFormatOf(PictureFormat format, bool letteringOnly = false);

// The format a name's extension asks for, letter case ignored.
[[nodiscard]] std::optional<PictureFormat> FormatOfFileName(const QString& path);

// What the save command writes, decided from the file's own name: an
// extension is added only when that name has no dot; .bmp, .jpg and .jpeg
// (any case) decide the format, and .png a PNG; otherwise `offered`, what the
// save dialog's entry writes, does and the added extension matches it. A .png
// name is the lettering alone where `offered` is.
struct SaveTarget {
    QString path;
    SaveFormat format;
    bool extensionAdded = false;
};
[[nodiscard]] SaveTarget ResolveSaveTarget(const QString& chosen, const SaveFormat& offered);

// One picture in `format`: JPEG at `quality` (85 without), WebP lossy at
// `quality` and lossless without; PNG and BMP take none. A single GIF, WebM,
// MOV, APNG or MP4 picture is refused: they are written as animations only.
// A PNG or WebP keeps non-empty `settings`, the preset's text of the look
// that made the picture (KeptSettings.h); the other formats leave them out.
[[nodiscard]] QByteArray Encode(PictureFormat format, const Bitmap& picture,
                                std::optional<int> quality = std::nullopt,
                                const QByteArray& settings = {});

// Lettering as shapes in SVG or PDF, the scene's settings kept in them.
[[nodiscard]] QByteArray EncodeShapes(PictureFormat format, const VectorScene& scene);

}  // namespace rovedaru

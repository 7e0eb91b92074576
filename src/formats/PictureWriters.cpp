// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureWriters.h"

#include "formats/BmpWriter.h"
#include "formats/JpegWriter.h"
#include "formats/PdfWriter.h"
#include "formats/PngWriter.h"
#include "formats/SvgWriter.h"
#include "formats/WebpWriter.h"
#include "platform/PlatformError.h"

#include <QFileInfo>

namespace rovedaru {

namespace {

using enum PictureFormat;

// One table of save formats answers the lookups here: by format and lettering flag, and by a file
// name's extension. Resolving a save target starts from the entry the caller offers and swaps in
// another row when the name's own extension decides. Encoding doesn't read the table to choose a
// writer; it switches on the format, and pixels and shapes have separate entry points. BMP must
// stay the first row, because a failed lookup falls back to it.
constexpr SaveFormat kFormats[] = {
    {.format = Bmp, .extension = ".bmp", .commandLine = true},
    {.format = Jpeg, .extension = ".jpg", .commandLine = true},
    {.format = Png, .extension = ".png", .commandLine = true, .transparent = true},
    {.format = Png, .letteringOnly = true, .extension = ".png"},
    {.format = Webp,
     .extension = ".webp",
     .commandLine = true,
     .animation = true,
     .transparent = true},
    {.format = Gif, .extension = ".gif", .animation = true, .transparent = true},
    {.format = Webm, .extension = ".webm", .animation = true, .transparent = true},
    {.format = Mov, .extension = ".mov", .animation = true, .transparent = true},
    {.format = Apng, .extension = ".apng", .animation = true, .transparent = true},
    {.format = Mp4, .extension = ".mp4", .animation = true},
    {.format = Svg, .letteringOnly = true, .extension = ".svg"},
    {.format = Pdf, .letteringOnly = true, .extension = ".pdf"},
    {.format = Svg, .extension = ".svg", .commandLine = true, .transparent = true},
    {.format = Pdf, .extension = ".pdf", .commandLine = true, .transparent = true},
};

const SaveFormat& Find(PictureFormat format, bool letteringOnly = false) {
    for (const SaveFormat& f : kFormats)
        if (f.format == format && f.letteringOnly == letteringOnly) return f;
    // A pair without a row, such as Jpeg with letteringOnly, gets the BMP row, so the returned
    // reference is always bound to a static entry.
    return kFormats[0];
}

}  // namespace

const SaveFormat& SaveFormatOf(PictureFormat format, bool letteringOnly) {
    return Find(format, letteringOnly);
}

std::optional<PictureFormat> FormatOfFileName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The table holds only ".jpg", so the longer spelling needs its own test.
    if (suffix == QLatin1String("jpeg")) return Jpeg;
    // The + 1 skips the extension's dot, which suffix() leaves out. Rows sharing an extension also
    // share a format, so the first match is enough.
    for (const SaveFormat& f : kFormats)
        if (suffix == QLatin1String(f.extension + 1)) return f.format;
    return std::nullopt;
}

SaveTarget ResolveSaveTarget(const QString& chosen, const SaveFormat& offered) {
    SaveTarget target{chosen, offered, false};
    // Only the last path component counts: in "/a.b/pic" the folder's dot does not stop an
    // extension from being added.
    const QString name = QFileInfo(chosen).fileName();
    // An unknown ending, as in "photo.v2", matches no branch below, so path and offered format
    // both stay as they were.
    const QString suffix = name.contains('.') ? name.section('.', -1).toLower() : QString();
    if (suffix == QLatin1String("bmp")) {
        target.format = Find(Bmp);
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        target.format = Find(Jpeg);
    } else if (suffix == QLatin1String("png")) {
        // The lettering flag carries over: an offered lettering-only SVG saved as "x.png" becomes
        // the lettering-only PNG.
        target.format = Find(Png, target.format.letteringOnly);
    } else if (!name.contains('.')) {
        target.path += QLatin1String(target.format.extension);
        target.extensionAdded = true;
    }
    return target;
}

QByteArray Encode(PictureFormat format, const Bitmap& picture, std::optional<int> quality,
                  const QByteArray& settings) {
    switch (format) {
        case Png: return EncodePng(picture, settings);
        case Bmp: return EncodeBmp(picture);
        case Jpeg: return EncodeJpeg(picture, quality.value_or(85));
        // The optional goes through unresolved, since an absent quality selects lossless.
        case Webp: return EncodeWebp(picture, quality, settings);
        case Gif:
        case Webm:
        case Mov:
        case Apng:
        case Mp4: break;
        case Svg:
        case Pdf: throw PlatformError(QStringLiteral("Shapes are written by EncodeShapes."));
    }
    // Reached by the animation formats that break above; for Webm the message ends in "WEBM".
    throw PlatformError(
        QStringLiteral("A single picture cannot be written as %1.")
            .arg(QString::fromLatin1(SaveFormatOf(format).extension + 1).toUpper()));
}

QByteArray EncodeShapes(PictureFormat format, const VectorScene& scene) {
    // Any format other than Pdf comes out as SVG, so the caller must pass a vector format.
    if (format == Pdf) return EncodePdf(scene);
    return EncodeSvg(scene);
}

}  // namespace rovedaru

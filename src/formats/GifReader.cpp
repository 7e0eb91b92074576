// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of GIF files: the first image over a white logical screen.
// Records are read one by one up to that image, so the frames after it cost
// nothing however many or large they claim to be.
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace rovedaru {

namespace {

[[noreturn]] void Invalid(int code = 0) {
    const char* reason = code ? GifErrorString(code) : nullptr;
    if (reason)
        throw PlatformError(
            QStringLiteral("GIF image is not valid: %1").arg(QLatin1String(reason)));
    throw PlatformError(QStringLiteral("GIF image is not valid"));
}

struct Source {
    const QByteArray& file;
    qint64 at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* into, int wanted) {
    auto* source = static_cast<Source*>(gif->UserData);
    const qint64 count = std::clamp<qint64>(source->file.size() - source->at, 0, wanted);
    std::memcpy(into, source->file.constData() + source->at, size_t(count));
    source->at += count;
    return int(count);
}

struct Closer {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, Closer>;

// Reads a giflib step's result; a failure raises with giflib's reason.
void Check(GifFileType* gif, int result) {
    if (result != GIF_OK) Invalid(gif->Error ? gif->Error : D_GIF_ERR_READ_FAILED);
}

// Skips the records before the first image, keeping the transparent index of
// the last graphics control block met; leaves the image's descriptor read.
int ReadUpToFirstImage(GifFileType* gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        Check(gif, DGifGetRecordType(gif, &type));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            Check(gif, DGifGetImageHeader(gif));
            return transparent;
        }
        if (type != EXTENSION_RECORD_TYPE) Invalid();  // the trailer: no image at all
        int code = 0;
        GifByteType* block = nullptr;
        Check(gif, DGifGetExtension(gif, &code, &block));
        if (code == GRAPHICS_EXT_FUNC_CODE && block) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) != GIF_OK) Invalid();
            transparent = control.TransparentColor;
        }
        while (block) Check(gif, DGifGetExtensionNext(gif, &block));
    }
}

}  // namespace

Bitmap DecodeGif(const QByteArray& file) {
    Source source{file};
    int error = 0;
    const GifFile gif(DGifOpen(&source, ReadBytes, &error));
    if (!gif) Invalid(error);
    // A zero side of the logical screen takes the first image's extent.
    if (gif->SWidth > 0 && gif->SHeight > 0) {
        CheckPictureSize(gif->SWidth, gif->SHeight);
        CheckClaimAgainstData(gif->SWidth, gif->SHeight, file.size());
    }

    const int transparent = ReadUpToFirstImage(gif.get());
    const GifImageDesc& desc = gif->Image;
    const qint64 width = gif->SWidth > 0 ? gif->SWidth : qint64(desc.Left) + desc.Width;
    const qint64 height = gif->SHeight > 0 ? gif->SHeight : qint64(desc.Top) + desc.Height;
    CheckPictureSize(width, height);
    CheckClaimAgainstData(width, height, file.size());
    CheckPictureSize(desc.Width, desc.Height);
    CheckClaimAgainstData(desc.Width, desc.Height, file.size());
    if (width <= 0 || height <= 0) Invalid();
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) Invalid(D_GIF_ERR_NO_COLOR_MAP);

    Bitmap picture(static_cast<int>(width), static_cast<int>(height));
    QImage& image = picture.image();
    std::vector<GifPixelType> row(size_t(std::max(desc.Width, 1)));
    // Interlaced rows come every 8th from 0, every 8th from 4, every 4th
    // from 2, then every 2nd from 1.
    constexpr int kStart[4] = {0, 4, 2, 1};
    constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int r = desc.Interlace ? kStart[pass] : 0; r < desc.Height; r += step) {
            Check(gif.get(), DGifGetLine(gif.get(), row.data(), desc.Width));
            // Every index is checked, those outside the screen too.
            for (int x = 0; x < desc.Width; ++x) {
                const int index = row[size_t(x)];
                if (index != transparent && index >= map->ColorCount) Invalid();
            }
            const qint64 y = qint64(desc.Top) + r;
            if (y >= height) continue;
            auto* dest = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            const qint64 visible = std::min<qint64>(desc.Width, width - desc.Left);
            for (qint64 x = 0; x < visible; ++x) {
                const int index = row[size_t(x)];
                if (index == transparent) continue;
                const GifColorType& c = map->Colors[index];
                dest[desc.Left + x] = qRgb(c.Red, c.Green, c.Blue);
            }
        }
    }
    return picture;
}

}  // namespace rovedaru

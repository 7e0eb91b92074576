// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of WebP files: the first frame placed on a canvas of the file's
// size, laid over white. A still picture is a single frame covering the canvas.
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace rovedaru {

namespace {

[[noreturn]] void Invalid() { throw PlatformError(QStringLiteral("WebP image is not valid")); }

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct FrameIterator {
    WebPIterator it{};
    ~FrameIterator() { WebPDemuxReleaseIterator(&it); }
};

// The size the headers claim, refused before anything is allocated for it.
void CheckClaim(const uint8_t* data, size_t size, qint64 dataBytes, int* width, int* height) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) Invalid();
    if (features.width <= 0 || features.height <= 0) Invalid();
    CheckPictureSize(features.width, features.height);
    CheckClaimAgainstData(features.width, features.height, dataBytes);
    *width = features.width;
    *height = features.height;
}

}  // namespace

Bitmap DecodeWebp(const QByteArray& file) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
    const auto size = size_t(file.size());
    int width = 0, height = 0;
    CheckClaim(bytes, size, file.size(), &width, &height);

    const WebPData data{bytes, size};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux) Invalid();
    if (int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != width ||
        int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != height)
        Invalid();
    FrameIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame.it) || !frame.it.complete) Invalid();
    const WebPIterator& it = frame.it;
    int frameWidth = 0, frameHeight = 0;
    CheckClaim(it.fragment.bytes, it.fragment.size, file.size(), &frameWidth, &frameHeight);
    if (frameWidth != it.width || frameHeight != it.height || it.x_offset < 0 || it.y_offset < 0)
        Invalid();

    // Straight (not premultiplied) RGBA, so that alpha is laid over white once.
    const int stride = frameWidth * 4;
    std::vector<uint8_t> rgba(size_t(stride) * size_t(frameHeight));
    if (!WebPDecodeRGBAInto(it.fragment.bytes, it.fragment.size, rgba.data(), rgba.size(), stride))
        Invalid();

    // The canvas starts transparent, so the first frame needs no blending
    // with it; what it leaves uncovered stays white.
    Bitmap picture(width, height);
    QImage& image = picture.image();
    const int right = std::min(width, it.x_offset + frameWidth);
    const int bottom = std::min(height, it.y_offset + frameHeight);
    for (int y = it.y_offset; y < bottom; ++y) {
        const uint8_t* src = rgba.data() + size_t(y - it.y_offset) * size_t(stride);
        auto* dest = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = it.x_offset; x < right; ++x) {
            const uint8_t* p = src + size_t(x - it.x_offset) * 4;
            dest[x] = OverWhite(p[0], p[1], p[2], p[3]);
        }
    }
    return picture;
}

}  // namespace rovedaru

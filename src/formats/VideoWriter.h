// SPDX-License-Identifier: GPL-3.0-or-later
// Writing animations as video through FFmpeg's libraries (libavcodec,
// libavformat, libswscale): WebM and MOV keep the alpha for video editors,
// APNG keeps every pixel for browsers, MP4 is opaque for everything else.
#pragma once

#include "formats/AnimationWriter.h"

#include <QString>

namespace rovedaru {

// The rules of AnimationWriter.h hold, but for these:
// - WebM: VP9 (libvpx) in yuva420p, the alpha beside the colour as WebM
//   carries it; lossy, at crf 63 - 0.63 * quality (default quality 75);
// - MOV: ProRes 4444 (prores_ks) in yuva444p10le with 16-bit alpha; at the
//   profile's own rate without a quality, otherwise at 300 + 21 * quality bits
//   a macroblock;
// - APNG: RGBA, every pixel kept; it ignores the quality; plays `loops` times (0 for ever);
// - MP4: H.264 (libx264) in yuv420p at crf 51 - 0.51 * quality (default 75);
//   transparent frames are laid over white, as the opaque pictures are; an
//   odd width or height, which yuv420p cannot hold, is made even by
//   repeating the last column or row.
// The colour is stored as BT.709 with video range, and tagged so. Each frame
// is shown for 1 / fps s, the time base being the frame rate; WebM stores
// whole milliseconds. The video grows in memory until finish() returns it.
// Any failure raises PlatformError "Cannot write the WebM video NAME: WHY"
// (or MOV, APNG, MP4 video), NAME being `name` as given.
class VideoAnimation final : public AnimationWriter {
public:
    // `format` is one of WebM, MOV, APNG, MP4.
    VideoAnimation(PictureFormat format, const QString& name, QSize size, double fps,
                   std::optional<int> quality, int loops = 0);
    ~VideoAnimation() override;
    VideoAnimation(const VideoAnimation&) = delete;
    VideoAnimation& operator=(const VideoAnimation&) = delete;

    void add(const Bitmap& frame) override;
    [[nodiscard]] QByteArray finish() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rovedaru

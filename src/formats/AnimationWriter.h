// SPDX-License-Identifier: GPL-3.0-or-later
// Writing animations, frame by frame, as animated WebP through libwebp and as
// GIF through giflib; the video formats are in VideoWriter.h. Each frame is
// encoded as it is added, so an animation never holds more than the frame at
// hand and what it has written.
#pragma once

#include "formats/PictureWriters.h"
#include "platform/Bitmap.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace rovedaru {

// An animation being written, whatever its format.
class AnimationWriter {
public:
    virtual ~AnimationWriter() = default;
    virtual void add(const Bitmap& frame) = 0;
    [[nodiscard]] virtual QByteArray finish() = 0;
};

// The writer of an animation in `format`, one that SaveFormatOf() marks as an
// animation: WebP, GIF, WebM, MOV, APNG or MP4. `name` is the file's, for the
// errors that name it. WebP, GIF and APNG play `loops` times (0: for ever);
// the videos leave looping to their players.
[[nodiscard]] std::unique_ptr<AnimationWriter> OpenAnimation(PictureFormat format,
                                                             const QString& name, QSize size,
                                                             double fps, std::optional<int> quality,
                                                             int loops = 0);

// Rules both writers keep:
// - frame i (from 0) is shown from round(i * 1000 / fps) ms, in the GIF
//   rounded down to whole centiseconds; the last frame lasts one frame
//   period; the animation plays `loops` times, 0 (the default) for ever;
// - every frame is of the animation's size, or add() raises PlatformError;
// - a transparent bitmap keeps its alpha; other bitmaps are opaque, a
//   two-colour one in black and white;
// - fps must be positive and the size not empty; finish() needs at least one
//   frame and is called once, after which the writer takes no more frames.
// Any failure raises PlatformError "Cannot write the WebP animation" or
// "Cannot write the GIF animation".

// Lossless when no quality is given, lossy at that quality (0 to 100,
// clamped) otherwise. Frames after the first are stored as the rectangle
// that changed.
class WebpAnimation final : public AnimationWriter {
public:
    WebpAnimation(QSize size, double fps, std::optional<int> quality, int loops = 0);
    ~WebpAnimation() override;
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;

    void add(const Bitmap& frame) override;
    [[nodiscard]] QByteArray finish() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// GIF89a with a colour map of its own for each frame: up to 256 colours
// chosen by median cut, or 255 and a transparent index when the frame has
// pixels of alpha below 128, which become transparent (the rest are drawn
// opaque in their own colour). Each frame is cleared to the background after
// its time, so transparent frames do not pile up.
// NOTE: GIF delays are whole centiseconds and viewers stretch delays below
// 2 cs to about 10 cs, so a GIF plays at most 50 frames a second: a higher
// fps is taken as 50, and the animation plays slower rather than jerkily.
class GifAnimation final : public AnimationWriter {
public:
    GifAnimation(QSize size, double fps, int loops = 0);
    ~GifAnimation() override;
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    void add(const Bitmap& frame) override;
    [[nodiscard]] QByteArray finish() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rovedaru

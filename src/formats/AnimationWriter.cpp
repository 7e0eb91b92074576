// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/AnimationWriter.h"

#include "formats/VideoWriter.h"
#include "formats/WebpPicture.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace rovedaru {

namespace {

// When frame i starts, in ms: the rule both writers share.
[[nodiscard]] qint64 FrameStart(qint64 frame, double fps) {
    return std::llround(double(frame) * 1000.0 / fps);
}

// A frame's pixels with straight alpha, in a copy the encoders may change.
// Qt unpremultiplies with rounding, so premultiplying again gives back every
// pixel of a transparent bitmap; a two-colour bitmap turns black and white
// through its colour table.
[[nodiscard]] QImage StraightArgb(const Bitmap& frame) {
    QImage argb = frame.image().convertToFormat(QImage::Format_ARGB32);
    argb.detach();
    return argb;
}

}  // namespace

// ---- WebP -------------------------------------------------------------------

namespace {

[[noreturn]] void WebpFailed() {
    throw PlatformError(QStringLiteral("Cannot write the WebP animation"));
}

// NOTE: chosen on 60 frames of moving lettering at 1280 x 720. Lossless
// effort 1 of libwebp's 0 to 9 (method 1, quality 20) makes files a quarter
// smaller than effort 0 for a few ms more a frame; higher efforts double the
// time and more for under 20% less. Lossy method 2 of 0 to 6 costs about what
// method 1 does for files 14% smaller; method 4, the default, takes half as
// long again.
constexpr int kLosslessLevel = 1;
constexpr int kLossyMethod = 2;

}  // namespace

struct WebpAnimation::State {
    QSize size;
    double fps = 0;
    qint64 frames = 0;
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config{};

    ~State() {
        if (encoder) WebPAnimEncoderDelete(encoder);
    }
};

WebpAnimation::WebpAnimation(QSize size, double fps, std::optional<int> quality, int loops)
    : state_(std::make_unique<State>()) {
    if (size.isEmpty() || !(fps > 0) || !std::isfinite(fps)) WebpFailed();
    state_->size = size;
    state_->fps = fps;

    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) WebpFailed();
    options.anim_params.loop_count = std::clamp(loops, 0, 65535);  // 0 forever
    // Transparent, as libwebp takes a disposed rectangle to be; viewers may
    // paint the canvas so before the first frame.
    options.anim_params.bgcolor = 0;
    // NOTE: no key frames after the first, as libwebp's defaults have it,
    // spelt out. With key frames allowed, libwebp encodes each frame that
    // could be one twice, as the changed rectangle and whole, to keep the
    // smaller; an exported animation plays from its start, so the second
    // encoding would buy nothing.
    options.kmax = 0;
    options.minimize_size = 0;
    options.allow_mixed = 0;
    state_->encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    if (!state_->encoder) WebpFailed();

    WebPConfig& config = state_->config;
    if (!WebPConfigInit(&config)) WebpFailed();
    if (quality) {
        if (!WebPConfigPreset(&config, WEBP_PRESET_DRAWING, float(std::clamp(*quality, 0, 100))))
            WebpFailed();
        config.method = kLossyMethod;
        config.thread_level = 1;
    } else if (!WebPConfigLosslessPreset(&config, kLosslessLevel)) {
        WebpFailed();
    }
    if (!WebPValidateConfig(&config)) WebpFailed();
}

WebpAnimation::~WebpAnimation() = default;

void WebpAnimation::add(const Bitmap& frame) {
    State& s = *state_;
    if (!s.encoder || frame.size() != s.size) WebpFailed();
    QImage argb = StraightArgb(frame);
    if (argb.isNull()) WebpFailed();
    // The encoder copies the frame into its own canvas, so a view of the
    // converted image is enough.
    WebPPicture view;
    if (!ViewOfArgb(argb, view)) WebpFailed();
    const bool added =
        WebPAnimEncoderAdd(s.encoder, &view, int(FrameStart(s.frames, s.fps)), &s.config);
    WebPPictureFree(&view);
    if (!added) WebpFailed();
    ++s.frames;
}

QByteArray WebpAnimation::finish() {
    State& s = *state_;
    if (!s.encoder || s.frames == 0) WebpFailed();
    // The end of the last frame sets its duration.
    if (!WebPAnimEncoderAdd(s.encoder, nullptr, int(FrameStart(s.frames, s.fps)), nullptr))
        WebpFailed();
    WebPData data;
    WebPDataInit(&data);
    const bool assembled = WebPAnimEncoderAssemble(s.encoder, &data);
    WebPAnimEncoderDelete(s.encoder);
    s.encoder = nullptr;
    if (!assembled) WebpFailed();
    QByteArray out;
    try {
        out = QByteArray(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    } catch (...) {
        WebPDataClear(&data);
        throw;
    }
    WebPDataClear(&data);
    return out;
}

// ---- GIF --------------------------------------------------------------------

namespace {

[[noreturn]] void GifFailed() {
    throw PlatformError(QStringLiteral("Cannot write the GIF animation"));
}

// See the class's comment.
constexpr double kGifMaxFps = 50;
// Pixels of lower alpha take the transparent index.
constexpr int kGifOpaqueFrom = 128;

// giflib's quantiser keeps the axis it sorts on in a global variable.
std::mutex quantiserMutex;

struct GifSink {
    QByteArray out;
    bool failed = false;
};

int WriteGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    try {
        sink->out.append(reinterpret_cast<const char*>(data), length);
        return length;
    } catch (...) {
        sink->failed = true;
        return 0;  // giflib reports the failure
    }
}

}  // namespace

struct GifAnimation::State {
    QSize size;
    double fps = 0;
    qint64 frames = 0;
    GifSink sink;
    GifFileType* gif = nullptr;
    // One frame's planes and indexes, kept to allocate them once.
    std::vector<GifByteType> red, green, blue, indexes, clear;
    // One frame's colour map; the first `used` entries are the colours.
    std::array<GifColorType, 256> colours{};
    int used = 0;

    ~State() {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
    void check(int result) const {
        if (result != GIF_OK || sink.failed) GifFailed();
    }
    // In whole centiseconds, rounded down from the shared millisecond times.
    [[nodiscard]] int delay(qint64 frame) const {
        return int(FrameStart(frame + 1, fps) / 10 - FrameStart(frame, fps) / 10);
    }
    [[nodiscard]] bool splitPlanes(const QRgb* pixels, size_t count);
    void quantise(bool anyClear);
    void putFrame(int transparent);
};

// Fills the quantiser's planes; returns whether any pixel is transparent. A
// transparent pixel lends the quantiser the colour of the last opaque one,
// so that it brings no colour of its own into the map.
bool GifAnimation::State::splitPlanes(const QRgb* pixels, size_t count) {
    red.resize(count);
    green.resize(count);
    blue.resize(count);
    indexes.resize(count);
    clear.assign(count, 0);
    const QRgb* firstOpaque =
        std::find_if(pixels, pixels + count, [](QRgb p) { return qAlpha(p) >= kGifOpaqueFrom; });
    QRgb fill = firstOpaque != pixels + count ? *firstOpaque : 0;
    bool anyClear = false;
    for (size_t i = 0; i < count; ++i) {
        const QRgb p = pixels[i];
        if (qAlpha(p) >= kGifOpaqueFrom) {
            fill = p;
        } else {
            clear[i] = 1;
            anyClear = true;
        }
        red[i] = GifByteType(qRed(fill));
        green[i] = GifByteType(qGreen(fill));
        blue[i] = GifByteType(qBlue(fill));
    }
    return anyClear;
}

// The colour map and every pixel's index, the transparent one excepted.
void GifAnimation::State::quantise(bool anyClear) {
    colours = {};
    used = anyClear ? 255 : 256;
    {
        const std::lock_guard lock(quantiserMutex);
        check(GifQuantizeBuffer(unsigned(size.width()), unsigned(size.height()), &used, red.data(),
                                green.data(), blue.data(), indexes.data(), colours.data()));
    }
    // giflib's colours are averages of 5-bit cells, white coming out as 248:
    // each is replaced by the mean of the pixels its index stands for.
    std::array<std::array<quint64, 4>, 256> sums{};
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (clear[i]) continue;
        auto& sum = sums[indexes[i]];
        sum[0] += red[i];
        sum[1] += green[i];
        sum[2] += blue[i];
        ++sum[3];
    }
    for (int c = 0; c < used; ++c) {
        const auto& sum = sums[size_t(c)];
        if (sum[3] == 0) continue;
        const auto mean = [&](int k) { return GifByteType((sum[k] + sum[3] / 2) / sum[3]); };
        colours[size_t(c)] = {mean(0), mean(1), mean(2)};
    }
}

// The control block, the descriptor with the frame's map, and the pixels.
void GifAnimation::State::putFrame(int transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = delay(frames);
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension));

    // A map's size is a power of two.
    const int mapSize = 1 << GifBitSize(used + (transparent == NO_TRANSPARENT_COLOR ? 0 : 1));
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    if (!map) GifFailed();
    const int described = EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, map);
    GifFreeMapObject(map);  // giflib keeps a copy
    check(described);
    for (int y = 0; y < size.height(); ++y)
        check(EGifPutLine(gif, indexes.data() + size_t(y) * size_t(size.width()), size.width()));
}

GifAnimation::GifAnimation(QSize size, double fps, int loops) : state_(std::make_unique<State>()) {
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535 || !(fps > 0) ||
        !std::isfinite(fps))
        GifFailed();
    State& s = *state_;
    s.size = size;
    s.fps = std::min(fps, kGifMaxFps);
    int error = 0;
    s.gif = EGifOpen(&s.sink, WriteGifBytes, &error);
    if (!s.gif) GifFailed();
    EGifSetGifVersion(s.gif, true);
    // No global colour map: every frame brings its own.
    s.check(EGifPutScreenDesc(s.gif, size.width(), size.height(), 8, 0, nullptr));
    // The application extension that makes viewers loop: sub-block 1 holds
    // how many times the animation repeats after it has played, 0 for
    // forever. Played once, it repeats never: without the extension.
    if (loops == 1) return;
    const int repeats = loops <= 0 ? 0 : std::min(loops - 1, 65535);
    const GifByteType loop[3] = {1, GifByteType(repeats & 0xff), GifByteType(repeats >> 8)};
    s.check(EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE));
    s.check(EGifPutExtensionBlock(s.gif, 11, "NETSCAPE2.0"));
    s.check(EGifPutExtensionBlock(s.gif, 3, loop));
    s.check(EGifPutExtensionTrailer(s.gif));
}

GifAnimation::~GifAnimation() = default;

void GifAnimation::add(const Bitmap& frame) {
    State& s = *state_;
    if (!s.gif || frame.size() != s.size) GifFailed();
    const QImage argb = StraightArgb(frame);
    if (argb.isNull()) GifFailed();
    const size_t count = size_t(s.size.width()) * size_t(s.size.height());
    const auto* pixels = reinterpret_cast<const QRgb*>(argb.constBits());  // rows without gaps
    const bool anyClear = s.splitPlanes(pixels, count);
    s.quantise(anyClear);
    const int transparent = anyClear ? s.used : NO_TRANSPARENT_COLOR;
    if (anyClear)
        for (size_t i = 0; i < count; ++i)
            if (s.clear[i]) s.indexes[i] = GifByteType(transparent);
    s.putFrame(transparent);
    ++s.frames;
}

QByteArray GifAnimation::finish() {
    State& s = *state_;
    if (!s.gif || s.frames == 0) GifFailed();
    int error = 0;
    const int closed = EGifCloseFile(s.gif, &error);  // writes the trailer and frees
    s.gif = nullptr;
    s.check(closed);
    return std::move(s.sink.out);
}

// ---- the door --------------------------------------------------------------

std::unique_ptr<AnimationWriter> OpenAnimation(PictureFormat format, const QString& name,
                                               QSize size, double fps, std::optional<int> quality,
                                               int loops) {
    switch (format) {
        case PictureFormat::Webp: return std::make_unique<WebpAnimation>(size, fps, quality, loops);
        case PictureFormat::Gif: return std::make_unique<GifAnimation>(size, fps, loops);
        case PictureFormat::Webm:
        case PictureFormat::Mov:
        case PictureFormat::Apng:
        case PictureFormat::Mp4:
            return std::make_unique<VideoAnimation>(format, name, size, fps, quality, loops);
        case PictureFormat::Bmp:
        case PictureFormat::Jpeg:
        case PictureFormat::Png:
        case PictureFormat::Svg:
        case PictureFormat::Pdf: break;
    }
    throw PlatformError(QStringLiteral("Cannot write \"%1\" as an animation").arg(name));
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/VideoWriter.h"

#include "platform/PlatformError.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace rovedaru {

namespace {

// What each format is made of, and how its encoder is set.
struct VideoKind {
    const char* label;  // in the errors: "the WebM video"
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
    bool alpha;
};

const VideoKind& KindOf(PictureFormat format) {
    static const VideoKind webm{"WebM", "webm", "libvpx-vp9", AV_PIX_FMT_YUVA420P, true};
    static const VideoKind mov{"MOV", "mov", "prores_ks", AV_PIX_FMT_YUVA444P10LE, true};
    static const VideoKind apng{"APNG", "apng", "apng", AV_PIX_FMT_RGBA, true};
    static const VideoKind mp4{"MP4", "mp4", "libx264", AV_PIX_FMT_YUV420P, false};
    switch (format) {
        case PictureFormat::Webm: return webm;
        case PictureFormat::Mov: return mov;
        case PictureFormat::Apng: return apng;
        default: return mp4;
    }
}

constexpr int kDefaultQuality = 75;

[[nodiscard]] QString ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// The encoded bytes, kept in memory: the MOV and MP4 muxers seek back to fill
// in sizes, so the output must be seekable.
struct MemoryOutput {
    QByteArray bytes;
    qint64 position = 0;

    static int Write(void* opaque, uint8_t* data, int size) {
        auto& out = *static_cast<MemoryOutput*>(opaque);
        const qint64 end = out.position + size;
        if (end > out.bytes.size()) out.bytes.resize(end);
        std::memcpy(out.bytes.data() + out.position, data, size_t(size));
        out.position = end;
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto& out = *static_cast<MemoryOutput*>(opaque);
        qint64 to = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return out.bytes.size();
            case SEEK_SET: to = offset; break;
            case SEEK_CUR: to = out.position + offset; break;
            case SEEK_END: to = out.bytes.size() + offset; break;
            default: return AVERROR(EINVAL);
        }
        if (to < 0) return AVERROR(EINVAL);
        out.position = to;
        return to;
    }
};

// `image` grown to `size` by repeating its last column and row.
[[nodiscard]] QImage Padded(const QImage& image, QSize size) {
    QImage out(size, image.format());
    if (out.isNull()) return out;
    const int w = image.width(), h = image.height();
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(y, h - 1)));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::copy(from, from + w, to);
        std::fill(to + w, to + size.width(), from[w - 1]);
    }
    return out;
}

}  // namespace

struct VideoAnimation::State {
    const VideoKind* kind = nullptr;
    QString name;
    QSize size;
    QSize coded;  // the size encoded: even for yuv420p, which H.264 needs
    MemoryOutput output;
    AVIOContext* io = nullptr;
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t frames = 0;
    int loops = 0;  // an APNG's plays, 0 for ever
    bool finished = false;

    ~State() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&encoder);
        avformat_free_context(container);  // leaves the custom output alone
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    [[noreturn]] void fail(const QString& why) const {
        throw PlatformError(QStringLiteral("Cannot write the %1 video %2: %3")
                                .arg(QLatin1String(kind->label), name, why));
    }
    void check(int code) const {
        if (code < 0) fail(ErrorText(code));
    }
    template <typename T>
    T* made(T* thing) const {
        if (!thing) fail(QStringLiteral("out of memory"));
        return thing;
    }

    void open(double fps, std::optional<int> quality);
    void encode(const AVFrame* picture);
};

void VideoAnimation::State::open(double fps, std::optional<int> quality) {
    const AVCodec* codec = avcodec_find_encoder_by_name(kind->encoder);
    if (!codec) fail(QStringLiteral("FFmpeg has no %1 encoder").arg(QLatin1String(kind->encoder)));
    check(avformat_alloc_output_context2(&container, nullptr, kind->muxer, nullptr));
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(made(av_malloc(kBufferSize)));
    io = avio_alloc_context(buffer, kBufferSize, 1, &output, nullptr, MemoryOutput::Write,
                            MemoryOutput::Seek);
    if (!io) {
        av_free(buffer);
        fail(QStringLiteral("out of memory"));
    }
    container->pb = io;
    container->flags |= AVFMT_FLAG_CUSTOM_IO;

    encoder = made(avcodec_alloc_context3(codec));
    encoder->width = coded.width();
    encoder->height = coded.height();
    encoder->pix_fmt = kind->pixels;
    encoder->framerate = av_d2q(fps, 100000);
    encoder->time_base = av_inv_q(encoder->framerate);
    encoder->sample_aspect_ratio = AVRational{1, 1};
    if (kind->pixels != AV_PIX_FMT_RGBA) {
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        encoder->color_range = AVCOL_RANGE_MPEG;
    }
    // The two threads that draw ahead share the machine with the encoder.
    encoder->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    const int q = std::clamp(quality.value_or(kDefaultQuality), 0, 100);
    // NOTE: speeds chosen on 60 frames of 1280 x 720 lettering: VP9's realtime
    // deadline at cpu-used 8 encodes several times faster than the good
    // deadline, and x264's veryfast about twice as fast as medium, for files
    // somewhat larger at the same quality.
    if (codec->id == AV_CODEC_ID_VP9) {
        encoder->bit_rate = 0;  // crf alone: constant quality
        av_dict_set_int(&options, "crf", std::lround((100 - q) * 0.63), 0);
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set_int(&options, "cpu-used", 8, 0);
        av_dict_set_int(&options, "row-mt", 1, 0);
        av_dict_set_int(&options, "tile-columns", 2, 0);
    } else if (codec->id == AV_CODEC_ID_H264) {
        av_dict_set_int(&options, "crf", std::lround((100 - q) * 0.51), 0);
        av_dict_set(&options, "preset", "veryfast", 0);
    } else if (codec->id == AV_CODEC_ID_PRORES) {
        av_dict_set(&options, "profile", "4444", 0);
        av_dict_set(&options, "vendor", "apl0", 0);
        if (quality) av_dict_set_int(&options, "bits_per_mb", 300 + 21 * q, 0);
    } else {
        // Every pixel is kept whatever the level; a low one is fast.
        encoder->compression_level = 3;
    }
    const int opened = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    check(opened);

    stream = made(avformat_new_stream(container, nullptr));
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;
    check(avcodec_parameters_from_context(stream->codecpar, encoder));
    if (kind->alpha && codec->id == AV_CODEC_ID_VP9)
        av_dict_set(&stream->metadata, "alpha_mode", "1", 0);  // WebM's mark of an alpha track
    AVDictionary* muxing = nullptr;
    if (codec->id == AV_CODEC_ID_APNG) av_dict_set_int(&muxing, "plays", loops, 0);
    const int written = avformat_write_header(container, &muxing);
    av_dict_free(&muxing);
    check(written);

    scaler =
        sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
                       kind->pixels, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler) fail(QStringLiteral("no conversion to the video's pixels"));
    if (kind->pixels != AV_PIX_FMT_RGBA) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    frame = made(av_frame_alloc());
    frame->format = kind->pixels;
    frame->width = coded.width();
    frame->height = coded.height();
    check(av_frame_get_buffer(frame, 0));
    packet = made(av_packet_alloc());
}

// Sends a picture, or the end with none, and writes what comes out.
void VideoAnimation::State::encode(const AVFrame* picture) {
    check(avcodec_send_frame(encoder, picture));
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received);
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(container, packet));  // takes the packet's data
    }
}

VideoAnimation::VideoAnimation(PictureFormat format, const QString& name, QSize size, double fps,
                               std::optional<int> quality, int loops)
    : state_(std::make_unique<State>()) {
    // The libraries' notices would mix with the program's own lines; their
    // failures come back as codes, which the errors tell.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    State& s = *state_;
    s.kind = &KindOf(format);
    s.name = name;
    s.size = size;
    s.coded = size;
    if (s.kind->pixels == AV_PIX_FMT_YUV420P)
        s.coded = QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1);
    if (size.isEmpty()) s.fail(QStringLiteral("the size is empty"));
    if (!(fps > 0) || !std::isfinite(fps)) s.fail(QStringLiteral("the frame rate is not positive"));
    s.loops = loops;
    s.open(fps, quality);
}

VideoAnimation::~VideoAnimation() = default;

void VideoAnimation::add(const Bitmap& frame) {
    State& s = *state_;
    if (s.finished) s.fail(QStringLiteral("a frame after the end"));
    if (frame.size() != s.size) s.fail(QStringLiteral("a frame of another size"));
    // Straight alpha, as video keeps it; an opaque video gets the frame laid
    // over white, as an opaque picture does.
    QImage pixels;
    if (s.kind->alpha) {
        pixels = frame.image().convertToFormat(QImage::Format_ARGB32);
    } else if (frame.pixelFormat() == PixelFormat::Transparent) {
        Bitmap opaque = frame;
        opaque.setPixelFormat(PixelFormat::Device);
        pixels = opaque.image().convertToFormat(QImage::Format_RGB32);
    } else {
        pixels = frame.image().convertToFormat(QImage::Format_RGB32);
    }
    if (!pixels.isNull() && s.coded != s.size) pixels = Padded(pixels, s.coded);
    if (pixels.isNull()) s.fail(QStringLiteral("out of memory"));
    // Little-endian ARGB32 is B, G, R, A in memory.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const uint8_t* planes[] = {pixels.constBits()};
    const int strides[] = {int(pixels.bytesPerLine())};
    s.check(av_frame_make_writable(s.frame));  // the encoder may still hold the last one
    sws_scale(s.scaler, planes, strides, 0, s.coded.height(), s.frame->data, s.frame->linesize);
    s.frame->pts = s.frames++;
    s.encode(s.frame);
}

QByteArray VideoAnimation::finish() {
    State& s = *state_;
    if (s.finished || s.frames == 0) s.fail(QStringLiteral("no frames"));
    s.finished = true;
    s.encode(nullptr);
    s.check(av_write_trailer(s.container));
    avio_flush(s.io);
    if (s.io->error < 0) s.check(s.io->error);
    return std::move(s.output.bytes);
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The WebP and GIF writers, read back with libwebp's and giflib's own
// decoders: pixels, alpha, frame times, looping and transparency.
#include "ImageCompare.h"
#include "TestImages.h"
#include "TestNames.h"
#include "formats/AnimationWriter.h"
#include "formats/PictureReaders.h"
#include "formats/WebpWriter.h"
#include "platform/PlatformError.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

namespace rovedaru {
namespace {

using test::OverWhite;

// Lettering of a kind: a dark antialiased outline around a shaded face, over
// a trail of layers, moved `step` pixels right and down. On a transparent
// bitmap a soft half-transparent shadow goes under it, so that alpha takes
// every value. A two-colour bitmap is drawn in colour and then reduced.
Bitmap Lettering(QSize size, int step, PixelFormat format) {
    Bitmap picture(size.width(), size.height(),
                   format == PixelFormat::Transparent ? format : PixelFormat::Device);
    {
        QPainter p(&picture.image());
        p.setRenderHint(QPainter::Antialiasing);
        const double unit = size.height() / 10.0;
        p.translate(unit + step * unit / 4, unit + step * unit / 8);
        QPainterPath shape;
        shape.addEllipse(QRectF(0, 0, 3 * unit, 4 * unit));
        shape.addRect(QRectF(2 * unit, unit, 4 * unit, 1.5 * unit));
        if (format == PixelFormat::Transparent) {
            QRadialGradient shadow(QPointF(3 * unit, 3 * unit), 4 * unit);
            shadow.setColorAt(0, QColor(0, 0, 0, 200));
            shadow.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(QRectF(-unit, -unit, 8 * unit, 8 * unit), shadow);
        }
        for (int layer = 6; layer > 0; --layer)
            p.fillPath(shape.translated(layer * unit / 10, layer * unit / 10),
                       QColor(90 + 20 * layer, 40 + 10 * layer, 20));
        QLinearGradient face(0, 0, 6 * unit, 4 * unit);
        face.setColorAt(0, QColor(250, 210, 60));
        face.setColorAt(1, QColor(200, 30, 60));
        p.fillPath(shape, face);
        p.strokePath(shape, QPen(QColor(20, 20, 40), unit / 12));
    }
    if (format == PixelFormat::Mono) picture.setPixelFormat(PixelFormat::Mono);
    return picture;
}

// The bitmap as a file stores it: straight alpha, or opaque.
QImage Straight(const Bitmap& picture) {
    return picture.image().convertToFormat(QImage::Format_ARGB32);
}

// The alpha channel as a grey picture, for ImagesMatch.
QImage AlphaOf(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage alpha(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(argb.pixel(x, y));
            alpha.setPixel(x, y, qRgb(a, a, a));
        }
    return alpha;
}

// Straight alpha with the colour of wholly transparent pixels made 0: a
// file need not keep a colour that never shows.
QImage Visible(const QImage& picture) {
    QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (!qAlpha(line[x])) line[x] = 0;
    }
    return argb;
}

// libwebp's decoder with straight alpha, as it is stored.
QImage DecodeRgba(const QByteArray& file) {
    int width = 0, height = 0;
    uint8_t* rgba = WebPDecodeRGBA(reinterpret_cast<const uint8_t*>(file.constData()),
                                   size_t(file.size()), &width, &height);
    if (!rgba) return {};
    const QImage image = QImage(rgba, width, height, QImage::Format_RGBA8888).copy();
    WebPFree(rgba);
    return image;
}

// ---- Still WebP -------------------------------------------------------------

struct StillCase {
    const char* name;
    PixelFormat format;
    std::optional<int> quality;
    test::ImageTolerance colour;  // laid over white, against the bitmap over white
};

void PrintTo(const StillCase& c, std::ostream* os) { *os << c.name; }

// Lossy colour is held to a tolerance everywhere but on the sharp edges, where
// chroma subsampling blurs it; alpha is exact even then.
const test::ImageTolerance kLossy = {.tolerance = 24, .allowedPixels = 600, .ceiling = 80};
const StillCase kStillCases[] = {
    {"lossless", PixelFormat::Device, std::nullopt, {}},
    {"lossless two-colour", PixelFormat::Mono, std::nullopt, {}},
    {"lossless transparent", PixelFormat::Transparent, std::nullopt, {}},
    {"lossy", PixelFormat::Device, 90, kLossy},
    {"lossy transparent", PixelFormat::Transparent, 90, kLossy},
};

class WebpWriterStill : public testing::TestWithParam<StillCase> {};

TEST_P(WebpWriterStill, DecodesBackToTheBitmap) {
    const StillCase& c = GetParam();
    const Bitmap picture = Lettering({160, 120}, 0, c.format);
    const QByteArray file = EncodeWebp(picture, c.quality);

    WebPBitstreamFeatures features;
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const uint8_t*>(file.constData()),
                              size_t(file.size()), &features),
              VP8_STATUS_OK);
    EXPECT_EQ(features.width, 160);
    EXPECT_EQ(features.height, 120);
    EXPECT_EQ(features.format, c.quality ? 1 : 2);  // lossy, lossless
    EXPECT_EQ(bool(features.has_alpha), c.format == PixelFormat::Transparent);

    // Our reader lays alpha over white, as the bitmap is laid over white here.
    const QImage expected = OverWhite(Straight(picture));
    EXPECT_TRUE(test::ImagesMatch(DecodeWebp(file), expected, c.colour));
    const QImage rgba = DecodeRgba(file);
    ASSERT_FALSE(rgba.isNull());
    // Lossless keeps the alpha and the unpremultiplied colour of every pixel
    // that shows; lossy keeps the alpha exactly.
    if (!c.quality) {
        EXPECT_TRUE(
            test::ImagesMatch(Visible(rgba), Visible(Straight(picture)), {.name = "straight"}));
    } else {
        EXPECT_TRUE(
            test::ImagesMatch(AlphaOf(rgba), AlphaOf(Straight(picture)), {.name = "alpha"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Encoder, WebpWriterStill, testing::ValuesIn(kStillCases),
                         [](const testing::TestParamInfo<StillCase>& info) {
                             return test::TestName(info.param.name);
                         });

// ---- Animated WebP ----------------------------------------------------------

struct DecodedFrame {
    QImage picture;  // the whole canvas, straight alpha
    int end = 0;     // libwebp gives the time a frame ends, in ms
};

struct DecodedAnimation {
    QSize size;
    int loopCount = -1;
    int frameCount = 0;
    std::vector<DecodedFrame> frames;
};

// Through libwebp's animation decoder, which composes each frame on the canvas.
DecodedAnimation DecodeWebpAnimation(const QByteArray& file) {
    DecodedAnimation out;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_RGBA;
    const WebPData data{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        out.size = QSize(int(info.canvas_width), int(info.canvas_height));
        out.loopCount = int(info.loop_count);
        out.frameCount = int(info.frame_count);
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            uint8_t* rgba = nullptr;
            int end = 0;
            if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) break;
            const QImage canvas(rgba, out.size.width(), out.size.height(), QImage::Format_RGBA8888);
            out.frames.push_back({canvas.copy(), end});
        }
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

const QSize kFrameSize(96, 64);

struct WebpAnimationCase {
    const char* name;
    PixelFormat format;
    std::optional<int> quality;
    double fps;
    std::vector<int> ends;  // when each frame ends, in ms
    test::ImageTolerance colour;
};

void PrintTo(const WebpAnimationCase& c, std::ostream* os) { *os << c.name; }

// Frames of 96 x 64: a third as many pixels as the stills, as many allowed
// to differ in proportion.
const test::ImageTolerance kLossyFrame = {.tolerance = 24, .allowedPixels = 200, .ceiling = 80};
const WebpAnimationCase kWebpAnimationCases[] = {
    {"lossless at 30 fps", PixelFormat::Device, std::nullopt, 30, {33, 67, 100, 133, 167, 200}, {}},
    {"lossless transparent at 24 fps",
     PixelFormat::Transparent,
     std::nullopt,
     24,
     {42, 83, 125, 167, 208, 250},
     {}},
    {"lossless two-colour at 10 fps",
     PixelFormat::Mono,
     std::nullopt,
     10,
     {100, 200, 300, 400, 500, 600},
     {}},
    {"lossy at 30 fps", PixelFormat::Device, 90, 30, {33, 67, 100, 133, 167, 200}, kLossyFrame},
    {"lossy transparent at 12.5 fps",
     PixelFormat::Transparent,
     90,
     12.5,
     {80, 160, 240, 320, 400, 480},
     kLossyFrame},
};

class WebpAnimationRoundTrip : public testing::TestWithParam<WebpAnimationCase> {};

TEST_P(WebpAnimationRoundTrip, GivesEveryFrameAtItsTime) {
    const WebpAnimationCase& c = GetParam();
    std::vector<Bitmap> frames;
    WebpAnimation animation(kFrameSize, c.fps, c.quality);
    for (size_t i = 0; i < c.ends.size(); ++i) {
        frames.push_back(Lettering(kFrameSize, int(i), c.format));
        animation.add(frames.back());
    }
    const DecodedAnimation decoded = DecodeWebpAnimation(animation.finish());

    EXPECT_EQ(decoded.size, kFrameSize);
    EXPECT_EQ(decoded.loopCount, 0);  // forever
    EXPECT_EQ(decoded.frameCount, int(c.ends.size()));
    ASSERT_EQ(decoded.frames.size(), c.ends.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const QString name = QStringLiteral("frame%1").arg(i);
        EXPECT_EQ(decoded.frames[i].end, c.ends[i]);
        const QImage& picture = decoded.frames[i].picture;
        test::ImageTolerance colour = c.colour;
        colour.name = name;
        EXPECT_TRUE(test::ImagesMatch(OverWhite(picture), OverWhite(Straight(frames[i])), colour));
        EXPECT_TRUE(test::ImagesMatch(AlphaOf(picture), AlphaOf(Straight(frames[i])),
                                      {.name = name + "-alpha"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Encoder, WebpAnimationRoundTrip, testing::ValuesIn(kWebpAnimationCases),
                         [](const testing::TestParamInfo<WebpAnimationCase>& info) {
                             return test::TestName(info.param.name);
                         });

// ---- GIF --------------------------------------------------------------------

struct GifSource {
    const QByteArray& file;
    qsizetype at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* into, int wanted) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const int count = int(std::min<qsizetype>(wanted, source->file.size() - source->at));
    std::memcpy(into, source->file.constData() + source->at, size_t(count));
    source->at += count;
    return count;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

struct GifCase {
    const char* name;
    PixelFormat format;
    double fps;
    std::vector<int> delays;  // in centiseconds
    test::ImageTolerance colour;
};

void PrintTo(const GifCase& c, std::ostream* os) { *os << c.name; }

// The colours are a median cut's, so edges and gradients are held to a
// tolerance; a two-colour picture comes out exact.
const GifCase kGifCases[] = {
    {"at 30 fps", PixelFormat::Device, 30, {3, 3, 4, 3, 3, 4}, {.tolerance = 12}},
    {"transparent at 24 fps", PixelFormat::Transparent, 24, {4, 4, 4, 4, 4, 5}, {.tolerance = 12}},
    {"two-colour at 60 fps, played at 50", PixelFormat::Mono, 60, {2, 2, 2, 2, 2, 2}, {}},
};

class GifAnimationRoundTrip : public testing::TestWithParam<GifCase> {};

TEST_P(GifAnimationRoundTrip, ReadsBackWithGiflib) {
    const GifCase& c = GetParam();
    std::vector<Bitmap> frames;
    GifAnimation animation(kFrameSize, c.fps);
    for (size_t i = 0; i < c.delays.size(); ++i) {
        frames.push_back(Lettering(kFrameSize, int(i), c.format));
        animation.add(frames.back());
    }
    const QByteArray file = animation.finish();

    // The header, a screen without a global map, then the loop before any image.
    EXPECT_EQ(file.left(6), QByteArray("GIF89a"));
    EXPECT_EQ(file.at(10) & 0x80, 0);
    EXPECT_EQ(file.mid(13, 19), QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    EXPECT_EQ(file.back(), ';');

    GifSource source{file};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &error));
    ASSERT_TRUE(gif) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(QSize(gif->SWidth, gif->SHeight), kFrameSize);
    ASSERT_EQ(gif->ImageCount, int(c.delays.size()));

    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        EXPECT_EQ(QRect(desc.Left, desc.Top, desc.Width, desc.Height), QRect({}, kFrameSize));
        ASSERT_TRUE(desc.ColorMap);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, c.delays[size_t(i)]);
        EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
        total += control.DelayTime;

        // Transparent exactly where alpha is below half; the rest in colour.
        const QImage source = Straight(frames[size_t(i)]);
        const bool anyClear = c.format == PixelFormat::Transparent;
        EXPECT_EQ(control.TransparentColor != NO_TRANSPARENT_COLOR, anyClear);
        QImage expected(kFrameSize, QImage::Format_RGB32), actual(kFrameSize, QImage::Format_RGB32);
        qint64 misplaced = 0;
        for (int y = 0; y < kFrameSize.height(); ++y)
            for (int x = 0; x < kFrameSize.width(); ++x) {
                const QRgb want = source.pixel(x, y);
                const bool clear = qAlpha(want) < 128;
                expected.setPixel(x, y, clear ? qRgb(255, 255, 255) : (want | 0xff000000u));
                const int index = image.RasterBits[y * kFrameSize.width() + x];
                misplaced += clear != (index == control.TransparentColor);
                ASSERT_LT(index, desc.ColorMap->ColorCount);
                const GifColorType got = desc.ColorMap->Colors[index];
                actual.setPixel(x, y,
                                index == control.TransparentColor
                                    ? qRgb(255, 255, 255)
                                    : qRgb(got.Red, got.Green, got.Blue));
            }
        EXPECT_EQ(misplaced, 0);
        EXPECT_TRUE(test::ImagesMatch(actual, expected, c.colour));
        // Our reader gives the first frame so, laid over white.
        if (i == 0) {
            EXPECT_TRUE(test::ImagesMatch(DecodeGif(file), actual));
        }
    }
    // The delays add up to the animation's length, rounded down.
    EXPECT_EQ(total, int(std::floor(double(c.delays.size()) * 100 / std::min(c.fps, 50.0))));
}

INSTANTIATE_TEST_SUITE_P(Encoder, GifAnimationRoundTrip, testing::ValuesIn(kGifCases),
                         [](const testing::TestParamInfo<GifCase>& info) {
                             return test::TestName(info.param.name);
                         });

// ---- Failures ---------------------------------------------------------------

QString ErrorOf(const std::function<void()>& work) {
    try {
        work();
        return {};
    } catch (const PlatformError& e) {
        return e.message();
    }
}

TEST(EncoderFailures, RaiseWithTheirMessage) {
    const QString still = QStringLiteral("Cannot write the WebP picture");
    const QString webp = QStringLiteral("Cannot write the WebP animation");
    const QString gif = QStringLiteral("Cannot write the GIF animation");
    const Bitmap frame = Lettering(kFrameSize, 0, PixelFormat::Device);
    struct Case {
        const char* name;
        std::function<void()> work;
        QString message;
    };
    const Case cases[] = {
        {"an empty still", [] { (void)EncodeWebp(Bitmap(), std::nullopt); }, still},
        {"a WebP frame too wide",
         [] { WebpAnimation(kFrameSize, 30, std::nullopt).add(Bitmap(97, 64)); }, webp},
        {"a transparent WebP frame too short",
         [] { WebpAnimation(kFrameSize, 30, 80).add(Bitmap(96, 63, PixelFormat::Transparent)); },
         webp},
        {"a GIF frame too narrow", [] { GifAnimation(kFrameSize, 30).add(Bitmap(95, 64)); }, gif},
        {"a GIF frame too tall",
         [] { GifAnimation(kFrameSize, 30).add(Bitmap(96, 65, PixelFormat::Mono)); }, gif},
        {"a WebP animation without frames",
         [] { (void)WebpAnimation(kFrameSize, 30, std::nullopt).finish(); }, webp},
        {"a GIF without frames", [] { (void)GifAnimation(kFrameSize, 30).finish(); }, gif},
        {"a WebP frame after the end",
         [&] {
             WebpAnimation a(kFrameSize, 30, std::nullopt);
             a.add(frame);
             (void)a.finish();
             a.add(frame);
         },
         webp},
        {"a GIF frame after the end",
         [&] {
             GifAnimation a(kFrameSize, 30);
             a.add(frame);
             (void)a.finish();
             a.add(frame);
         },
         gif},
        {"a WebP animation at 0 fps",
         [] {
             WebpAnimation({96, 64}, 0, std::nullopt);
         },
         webp},
        {"an empty GIF",
         [] {
             GifAnimation({0, 64}, 30);
         },
         gif},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.work), c.message) << c.name;
    // A writer left unfinished frees what it holds (the sanitizer build checks).
    WebpAnimation(kFrameSize, 30, std::nullopt).add(frame);
    GifAnimation(kFrameSize, 30).add(frame);
}

}  // namespace
}  // namespace rovedaru

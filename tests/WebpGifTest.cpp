// SPDX-License-Identifier: GPL-3.0-or-later
// The WebP and GIF readers: the corpus against reference pixels, pictures made
// with libwebp's and giflib's own encoders, and damaged or lying files.
#include "ImageCompare.h"
#include "LittleEndian.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace rovedaru {
namespace {

// The cases match this text, its GIF twin and the size refusal below as the start of a raised
// message, so a malformed file and a refused size count as different outcomes.
const QString kWebpInvalid = QStringLiteral("WebP image is not valid");
const QString kGifInvalid = QStringLiteral("GIF image is not valid");
// Both size refusals ("too large", "larger than its file can hold") start so.
const QString kRefusedSize = QStringLiteral("The picture is");

using Decoder = Bitmap (*)(const QByteArray&);

// The path is taken under the ROVEDARU_TEST_DATA folder. A file that can't be opened records a
// failure but doesn't stop the test: the read then gives an empty array, so callers that patch or
// cut the bytes first assert a minimum size.
QByteArray ReadData(const QString& relative) {
    QFile f(QStringLiteral(ROVEDARU_TEST_DATA "/") + relative);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return f.readAll();
}

// The message a decoder raises, or an empty string when it succeeds.
QString ErrorOf(Decoder decode, const QByteArray& file) {
    // The picture is thrown away, as the callers want to know just whether decoding raises. An
    // exception of another type than PlatformError isn't caught here and fails the test that
    // called.
    try {
        (void)decode(file);
        return {};
    } catch (const PlatformError& e) {
        return e.message();
    }
}

using test::OverWhite;

// In Format_ARGB32 a stored pixel is the QRgb itself, not premultiplied, so the fill keeps both
// the alpha and the colour under it, even at alpha 0.
QImage Filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Overwrites as many bytes as it is given, so the length and the offsets of what follows stay the
// same. `data` is a copy: one example file can serve many cases.
QByteArray Patched(QByteArray data, qsizetype at, const QByteArray& bytes) {
    return data.replace(at, bytes.size(), bytes);
}

// ---- WebP -----------------------------------------------------------------

QByteArray Adopt(uint8_t* bytes, size_t size) {
    // The constructor copies the bytes, so the encoder's buffer can be released on the next line.
    // It came from libwebp's allocator and has to go back through WebPFree.
    QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    WebPFree(bytes);
    return data;
}

// The two Rgb kinds hand libwebp no alpha channel, so they suit opaque pictures; the Rgba kinds
// keep transparency.
enum class Encoding { LosslessRgba, LosslessRgb, LossyRgba, LossyRgb };

// Both conversions lay the channels out in memory as R, G, B (and A) bytes, the order libwebp's
// simple encoders read. The stride is passed separately because QImage pads rows to four bytes: a
// row of 2 RGB888 pixels holds 6 bytes but takes 8.
QByteArray EncodeWebp(const QImage& picture, Encoding how) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int w = picture.width(), h = picture.height();
    constexpr float kQuality = 90;
    uint8_t* out = nullptr;
    size_t size = 0;
    switch (how) {
        case Encoding::LosslessRgba:
            size = WebPEncodeLosslessRGBA(rgba.constBits(), w, h, int(rgba.bytesPerLine()), &out);
            break;
        case Encoding::LosslessRgb:
            size = WebPEncodeLosslessRGB(rgb.constBits(), w, h, int(rgb.bytesPerLine()), &out);
            break;
        case Encoding::LossyRgba:
            size = WebPEncodeRGBA(rgba.constBits(), w, h, int(rgba.bytesPerLine()), kQuality, &out);
            break;
        case Encoding::LossyRgb:
            size = WebPEncodeRGB(rgb.constBits(), w, h, int(rgb.bytesPerLine()), kQuality, &out);
            break;
    }
    // The simple encoders report failure as a size of 0. The check records it and the function
    // still returns.
    EXPECT_GT(size, 0u);
    return Adopt(out, size);
}

// Four quadrants of plain colour, some of them half or wholly transparent.
QImage Quadrants(int side, QRgb a, QRgb b, QRgb c, QRgb d) {
    // With a side of 16, `a` fills x and y from 0 to 7, `b` lies to its right, `c` below it and
    // `d` diagonally opposite, so the quadrants' middles are at 4 and 12.
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, y < side / 2 ? (x < side / 2 ? a : b) : (x < side / 2 ? c : d));
    return image;
}

// An animation through libwebp's animation encoder, every frame lossless.
QByteArray AnimateWebp(const std::vector<QImage>& frames) {
    // `frames` must not be empty. The first one sets the canvas, and the encoder takes frames of
    // just that size.
    const QSize size = frames.front().size();
    WebPAnimEncoderOptions options;
    EXPECT_TRUE(WebPAnimEncoderOptionsInit(&options));
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    WebPConfig config;
    EXPECT_TRUE(WebPConfigInit(&config));
    config.lossless = 1;
    int timestamp = 0;
    for (const QImage& frame : frames) {
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        EXPECT_TRUE(WebPPictureInit(&picture));
        // Has to be set before the import: it makes libwebp keep the pixels as ARGB. Otherwise the
        // import would turn them into YUV and lose colour before the lossless encoder saw them.
        picture.use_argb = 1;
        picture.width = rgba.width();
        picture.height = rgba.height();
        // Allocates the picture's own pixel buffer from the width and height set above;
        // WebPPictureFree releases it at the end of each round.
        EXPECT_TRUE(WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine())));
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config));
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // A null frame closes the animation and its timestamp ends the last frame. With two frames
    // they start at 0 and 100 ms, and this call says 200.
    EXPECT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr));
    WebPData data;
    WebPDataInit(&data);
    EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
    // Copied out before WebPDataClear frees the assembled bytes.
    const QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

struct WebpFrame {
    QImage picture;
    QPoint at;  // even: the container halves offsets
};

// An animation assembled frame by frame, to place frames where wanted.
QByteArray MuxWebp(QSize canvas, quint32 background, const std::vector<WebpFrame>& frames) {
    // Unlike AnimateWebp, this sets the frame rectangles and the canvas itself, so a frame can
    // cover a part of the canvas at a chosen offset. Each frame is first encoded as a still file
    // of its own, which the mux takes as the frame's bitstream.
    WebPMux* mux = WebPMuxNew();
    for (const WebpFrame& f : frames) {
        const QByteArray still = EncodeWebp(f.picture, Encoding::LosslessRgba);
        WebPMuxFrameInfo info{};
        // Points into `still` without copying, so it is good just until the end of this round.
        info.bitstream = {reinterpret_cast<const uint8_t*>(still.constData()),
                          size_t(still.size())};
        info.x_offset = f.at.x();
        info.y_offset = f.at.y();
        info.duration = 100;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = WEBP_MUX_BLEND;
        // The last argument, 1, has the mux copy the bitstream. `still` is gone after this round,
        // while the mux reads the frames again when it assembles the file.
        EXPECT_EQ(WebPMuxPushFrame(mux, &info, 1), WEBP_MUX_OK);
    }
    // The second value is the loop count, where 0 means endless. The background keeps alpha in its
    // lowest byte and red in the next, so 0x0000FFFF is opaque red.
    const WebPMuxAnimParams params{background, 0};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
    // Given outright, so the canvas need not be the extent of the frames.
    EXPECT_EQ(WebPMuxSetCanvasSize(mux, canvas.width(), canvas.height()), WEBP_MUX_OK);
    WebPData data;
    WebPDataInit(&data);
    EXPECT_EQ(WebPMuxAssemble(mux, &data), WEBP_MUX_OK);
    const QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPMuxDelete(mux);
    return out;
}

// A simple (RIFF, one image chunk) file around the given chunk.
QByteArray RiffAround(const char fourcc[4], const QByteArray& payload) {
    QByteArray chunk(fourcc, 4);
    // The size goes in before the padding, as RIFF doesn't count the pad byte. A payload of 13
    // bytes is written as size 13 and takes 14; with its 8-byte header the chunk has 22 bytes, and
    // the outer size is 4 + 22 = 26.
    test::PutLe32(chunk, quint32(payload.size()));
    chunk += payload;
    if (payload.size() % 2) chunk += '\0';
    QByteArray file("RIFF", 4);
    test::PutLe32(file, quint32(4 + chunk.size()));
    return file + "WEBP" + chunk;
}

// A lossless header for width x height, then a few bytes of nothing.
QByteArray LosslessClaim(quint32 width, quint32 height) {
    // Each side is stored less one in 14 bits, width lowest, so the sides must lie in 1 to 16384
    // or they would spill into the neighbouring bits. For 16383 both fields hold 16382.
    const quint32 bits = (width - 1) | (height - 1) << 14;  // no alpha, version 0
    QByteArray payload(1, '\x2f');
    test::PutLe32(payload, bits);
    return RiffAround("VP8L", payload + QByteArray(8, '\0'));
}

// A lossy key frame header for width x height, then a few bytes of nothing.
QByteArray LossyClaim(quint16 width, quint16 height) {
    // The explicit length of 6 is needed because the literal contains a zero byte, where a plain C
    // string would end. The sides follow as 16-bit values with 14 bits for the size, so 16383 is
    // the largest that leaves the two scaling bits clear.
    QByteArray payload("\x50\x01\x00\x9d\x01\x2a", 6);  // frame tag: key frame, shown
    test::PutLe16(payload, width);
    test::PutLe16(payload, height);
    return RiffAround("VP8 ", payload + QByteArray(16, '\0'));
}

// Sets the canvas size in an extended file's header.
QByteArray WithCanvas(QByteArray file, quint32 width, quint32 height) {
    // The canvas can be patched just where VP8X is the first chunk. Its data starts at 20, after
    // the 12-byte file header and the 8-byte chunk header; four bytes of flags and reserved space
    // put the width at 24 and the height at 27.
    EXPECT_EQ(file.mid(12, 4), QByteArray("VP8X"));
    for (int i = 0; i < 3; ++i) {
        // Three little-endian bytes of the side less one: 16385 becomes 16384, or 00 40 00, and
        // 2^24 becomes FF FF FF, the most the field can hold.
        file[24 + i] = char((width - 1) >> (8 * i) & 0xFF);
        file[27 + i] = char((height - 1) >> (8 * i) & 0xFF);
    }
    return file;
}

// An extended still file around a 2 x 2 image, its canvas width x height.
QByteArray StillCanvas(quint32 width, quint32 height) {
    // The simple file's image chunk is kept from byte 12 on, after RIFF, the size and WEBP, and a
    // 10-byte VP8X chunk is put before it. The image goes on saying 2 x 2 whatever canvas the
    // header claims.
    const QByteArray still = EncodeWebp(Filled({2, 2}, qRgb(0, 0, 255)), Encoding::LosslessRgb);
    QByteArray body("WEBPVP8X", 8);
    test::PutLe32(body, 10);
    body += QByteArray(10, '\0');  // flags and reserved bytes, then the canvas
    body += still.mid(12);
    QByteArray file("RIFF", 4);
    test::PutLe32(file, quint32(body.size()));
    return WithCanvas(file + body, width, height);
}

// An animation of two 2 x 2 frames, its canvas width x height.
QByteArray AnimatedCanvas(quint32 width, quint32 height) {
    // The file is first assembled with its true 2 x 2 canvas and then patched, so libwebp's mux
    // never sees the false size and the frames keep their own.
    const WebpFrame frame{Filled({2, 2}, qRgb(0, 0, 255)), {0, 0}};
    return WithCanvas(MuxWebp({2, 2}, 0, {frame, frame}), width, height);
}

TEST(WebpReader, DecodesTheExampleAsTheReferenceDecoderDoes) {
    const Bitmap picture = DecodeWebp(ReadData("webp/test.webp"));
    EXPECT_EQ(picture.pixelFormat(), PixelFormat::Device);
    const QImage reference(QStringLiteral(ROVEDARU_TEST_DATA "/webp/test-dwebp.png"));
    // Stops here when the reference can't be loaded, so missing test data isn't reported as a
    // decoding difference.
    ASSERT_FALSE(reference.isNull());
    EXPECT_TRUE(test::ImagesMatch(picture, reference));
}

TEST(WebpReader, DecodesWhatLibwebpEncodedWithAlphaOverWhite) {
    const QRgb red = qRgb(255, 0, 0), half = qRgba(0, 0, 255, 128), clear = qRgba(0, 255, 0, 0),
               teal = qRgb(0, 128, 128);
    // Besides two opaque quadrants this has a half-transparent blue, which over white is about
    // (127, 127, 255), and a wholly transparent green, which must leave no green behind.
    const QImage withAlpha = Quadrants(16, red, half, clear, teal);
    const QImage opaque = Quadrants(16, red, qRgb(255, 255, 0), qRgb(0, 0, 255), teal);
    struct Case {
        const char* name;
        QImage picture;
        Encoding encoding;
        test::ImageTolerance tolerance;
    };
    // Lossy colour is checked away from the quadrants' edges, where chroma
    // subsampling blurs it.
    const Case cases[] = {
        {"lossless with alpha", withAlpha, Encoding::LosslessRgba, {}},
        {"lossless opaque", opaque, Encoding::LosslessRgb, {}},
        {"lossy opaque", opaque, Encoding::LossyRgb, {.tolerance = 12, .allowedPixels = 120}},
        {"lossy with alpha",
         withAlpha,
         Encoding::LossyRgba,
         {.tolerance = 12, .allowedPixels = 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = DecodeWebp(EncodeWebp(c.picture, c.encoding));
        EXPECT_EQ(picture.pixelFormat(), PixelFormat::Device);
        EXPECT_TRUE(test::ImagesMatch(picture, OverWhite(c.picture), c.tolerance));
        // The lossy tolerance lets 120 of the 256 pixels differ, more than the 64 of a whole
        // quadrant, so a quadrant of the wrong colour could pass the comparison above. These four
        // points, well away from the edges between quadrants, catch that.
        for (QPoint centre : {QPoint(4, 4), QPoint(12, 4), QPoint(4, 12), QPoint(12, 12)}) {
            const QRgb got = picture.image().pixel(centre);
            const QRgb want = OverWhite(c.picture).pixel(centre);
            EXPECT_NEAR(qRed(got), qRed(want), 12) << centre.x() << "," << centre.y();
            EXPECT_NEAR(qGreen(got), qGreen(want), 12) << centre.x() << "," << centre.y();
            EXPECT_NEAR(qBlue(got), qBlue(want), 12) << centre.x() << "," << centre.y();
        }
    }
}

TEST(WebpReader, AnAnimationGivesItsFirstFrame) {
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 160, 0), red = qRgb(255, 0, 0);
    // A blue square with a half-transparent corner on a transparent field.
    QImage first = Filled({8, 8}, qRgba(0, 0, 0, 0));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) first.setPixel(x, y, blue);
    // The square covers 2 to 5 on both axes, so this is its bottom right pixel, the one place
    // where the first case needs blending.
    first.setPixel(5, 5, qRgba(0, 0, 255, 128));
    // What the second case should show: the canvas is 10 x 6 and its 2 x 2 frame sits at (4, 2),
    // covering x 4 to 5 and y 2 to 3.
    QImage placed = Filled({10, 6}, qRgba(0, 0, 0, 0));
    for (int y = 2; y < 4; ++y)
        for (int x = 4; x < 6; ++x) placed.setPixel(x, y, green);
    struct Case {
        const char* name;
        QByteArray file;
        QImage firstFrame;  // on a transparent canvas
    };
    // In both files the second frame is solid red over the whole canvas, so a reader that went on
    // past the first frame would be wrong in every pixel.
    const Case cases[] = {
        {"from the animation encoder", AnimateWebp({first, Filled({8, 8}, red)}), first},
        // The background colour, opaque red here, is not painted.
        {"a frame placed off the corner",
         MuxWebp({10, 6}, 0x0000FFFFu,
                 {{Filled({2, 2}, green), {4, 2}}, {Filled({10, 6}, red), {0, 0}}}),
         placed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        EXPECT_TRUE(test::ImagesMatch(DecodeWebp(c.file), OverWhite(c.firstFrame)));
    }
}

TEST(WebpReader, DamagedAndLyingFilesAreRefused) {
    const QByteArray example = ReadData("webp/test.webp");
    // The patches below write at fixed offsets of up to 20 and the cuts need bytes to remove, so a
    // missing or tiny example ends the test here.
    ASSERT_GT(example.size(), 100);
    struct Case {
        std::string name;
        QByteArray file;
        QString message;  // the start of the message raised
    };
    // In the example, offset 4 is the RIFF size, 16 the image chunk's size and 20 the start of the
    // frame tag. The patched sizes are little-endian: 10 13 00 00 is 4880 and 00 01 00 00 is 256.
    // Literals with zero bytes carry an explicit length, or they would be cut at the first zero.
    std::vector<Case> cases = {
        {"empty", QByteArray(), kWebpInvalid},
        {"not a WebP", QByteArray("RIFF\x04\0\0\0WAVE", 12), kWebpInvalid},
        {"container only", QByteArray("RIFF\x04\0\0\0WEBP", 12), kWebpInvalid},
        {"lossless 16383 x 16383 in 30 bytes", LosslessClaim(16383, 16383), kRefusedSize},
        {"lossy 16383 x 16383 in 40 bytes", LossyClaim(16383, 16383), kRefusedSize},
        // Past libwebp's own area limit.
        {"animation canvas of 2^24 x 2^24", AnimatedCanvas(1 << 24, 1 << 24), kWebpInvalid},
        {"animation canvas of 16385 x 2", AnimatedCanvas(16385, 2), kRefusedSize},
        {"animation canvas of 16000 x 16000", AnimatedCanvas(16000, 16000), kRefusedSize},
        {"animation canvas smaller than its frame", AnimatedCanvas(1, 2), kWebpInvalid},
        {"still canvas larger than its image", StillCanvas(16000, 16000), kWebpInvalid},
        {"still canvas smaller than its image", StillCanvas(1, 1), kWebpInvalid},
        {"RIFF size past the end", Patched(example, 4, QByteArray("\x10\x13\0\0", 4)),
         kWebpInvalid},
        {"RIFF size inside the image", Patched(example, 4, QByteArray("\x00\x01\0\0", 4)),
         kWebpInvalid},
        {"RIFF size of nothing", Patched(example, 4, QByteArray("\0\0\0\0", 4)), kWebpInvalid},
        {"VP8 size past the end", Patched(example, 16, QByteArray("\x10\x13\0\0", 4)),
         kWebpInvalid},
        {"VP8 size of 4 GB", Patched(example, 16, QByteArray("\xfe\xff\xff\xff", 4)), kWebpInvalid},
        {"VP8 size cut short", Patched(example, 16, QByteArray("\x00\x01\0\0", 4)), kWebpInvalid},
        {"frame tag's first length past the chunk",
         Patched(example, 20, QByteArray("\xf0\xff\xff", 3)), kWebpInvalid},
    };
    // Multiplied before dividing, so the cuts spread evenly over the file. The first is the empty
    // file and the last keeps seven eighths; the whole file is not among them.
    for (int eighth = 0; eighth < 8; ++eighth)
        cases.push_back({"cut at " + std::to_string(eighth) + "/8",
                         example.left(example.size() * eighth / 8), kWebpInvalid});
    // Cuts at the edges of the structure: one byte short of the 12-byte file header, right after
    // the first chunk's header, one byte short of the 10-byte lossy frame header that follows it,
    // and one byte short of the whole file.
    for (int bytes : {11, 20, 29, int(example.size()) - 1})
        cases.push_back(
            {"cut at byte " + std::to_string(bytes), example.left(bytes), kWebpInvalid});
    for (const Case& c : cases) {
        const QString message = ErrorOf(DecodeWebp, c.file);
        // A file that decodes gives an empty message, which doesn't start with the expected text,
        // so wrongly accepting a damaged file fails here too.
        EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << message.toStdString();
    }
}

// ---- GIF ------------------------------------------------------------------

// Colours by letter; '.' is the white left where nothing is drawn.
QRgb Colour(char letter) {
    // Letters not listed also come out white, so a mistyped letter in a map or an expected row
    // raises no error.
    switch (letter) {
        case 'K': return qRgb(0, 0, 0);
        case 'R': return qRgb(255, 0, 0);
        case 'G': return qRgb(0, 255, 0);
        case 'B': return qRgb(0, 0, 255);
        case 'Y': return qRgb(255, 255, 0);
        case 'C': return qRgb(0, 255, 255);
        case 'M': return qRgb(255, 0, 255);
        case 'A': return qRgb(128, 128, 128);
        default: return qRgb(255, 255, 255);
    }
}

// There must be at least one row, and the rows must be as long as the first, which sets the width;
// the loop indexes them without a check.
QImage Expected(const std::vector<std::string>& rows) {
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, Colour(rows[size_t(y)][size_t(x)]));
    return image;
}

// A colour map of the colours named, padded to a power of two.
ColorMapObject* MakeMap(const std::string& letters) {
    // GIF colour maps hold a power of two of entries, at least 2, and giflib refuses other counts.
    // Two letters give 2 entries, three give 4 with the last one black, eight give 8. The caller
    // owns the map and frees it with GifFreeMapObject.
    int count = 2;
    while (count < int(letters.size())) count *= 2;
    std::vector<GifColorType> colours(size_t(count), GifColorType{0, 0, 0});
    for (size_t i = 0; i < letters.size(); ++i) {
        const QRgb c = Colour(letters[i]);
        colours[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    return GifMakeMapObject(count, colours.data());
}

struct GifFrame {
    QRect rect;
    // Must hold width times height digits. One digit a pixel limits the tests to indexes 0 to 9.
    std::string indexes;  // one digit a pixel, rows top first
    std::string localMap = {};
    bool interlace = false;
    int transparent = NO_TRANSPARENT_COLOR;  // written in a control block when set
};

// giflib calls this for its output, with UserData being the array handed to EGifOpen. Returning
// the full count reports success; a smaller one would be taken as a write error.
int WriteBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// The position is the index used in GifFrame: 0 is K, 1 is R, 2 is G and so on to 7 for A, so
// "1234" draws R, G, B, Y. kFirstImage counts on these eight entries.
const std::string kGlobalMap = "KRGBYCMA";

// Writes in the order the format fixes: header and screen, then for each frame an optional control
// block, the image descriptor and its rows, and the trailer at the close. giflib appends to `out`
// as it goes, so the bytes are complete once the file is closed.
QByteArray MakeGif(QSize screen, const std::vector<GifFrame>& frames,
                   const std::string& globalMap = kGlobalMap) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteBytes, &error);
    // Selects GIF89a, the version that has control blocks. It must come before the screen
    // descriptor, since that call writes the header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = globalMap.empty() ? nullptr : MakeMap(globalMap);
    EXPECT_EQ(EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, global), GIF_OK);
    // giflib made its own copy of the map, so this one is freed at once; a null map is accepted.
    // The same holds for the local map below.
    GifFreeMapObject(global);
    for (const GifFrame& f : frames) {
        // A control block applies to the image that follows it, so it goes out before the
        // descriptor. Without a transparent index none is written, and the first image then starts
        // at kFirstImage.
        if (f.transparent != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock control{};
            control.DelayTime = 10;
            control.TransparentColor = f.transparent;
            GifByteType block[4];
            const size_t length = EGifGCBToExtension(&control, block);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block), GIF_OK);
        }
        ColorMapObject* local = f.localMap.empty() ? nullptr : MakeMap(f.localMap);
        EXPECT_EQ(EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(),
                                   f.interlace, local),
                  GIF_OK);
        GifFreeMapObject(local);
        // Rows go out in file order: interlaced ones pass by pass.
        std::vector<int> order;
        if (f.interlace) {
            // The four passes as first row and step. Eleven rows go out as 0, 8, then 4, then 2,
            // 6, 10, then 1, 3, 5, 7, 9.
            for (auto [start, step] : {std::pair(0, 8), {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.rect.height(); y += step) order.push_back(y);
        } else {
            for (int y = 0; y < f.rect.height(); ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(size_t(f.rect.width()));
            // Looked up by the row's place in the picture, not in the file, so `indexes` reads top
            // to bottom even for an interlaced frame.
            for (int x = 0; x < f.rect.width(); ++x)
                line[size_t(x)] = GifPixelType(f.indexes[size_t(y * f.rect.width() + x)] - '0');
            EXPECT_EQ(EGifPutLine(gif, line.data(), f.rect.width()), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

// Where the first image descriptor starts in a file from MakeGif with the
// global map and no control block.
constexpr qsizetype kFirstImage = 13 + 3 * 8;

TEST(GifReader, DecodesTheCorpusAsQtDoes) {
    const std::pair<const char*, QSize> files[] = {
        {"fire.gif", {30, 60}},      {"gifgrid.gif", {100, 100}},
        {"porsche.gif", {320, 200}}, {"solid2.gif", {640, 400}},
        {"treescap.gif", {40, 40}},  {"treescap-interlaced.gif", {40, 40}},
        {"welcome2.gif", {290, 48}}, {"x-trans.gif", {100, 100}},
    };
    for (auto [name, size] : files) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(ROVEDARU_TEST_DATA "/gif/") + name;
        const Bitmap picture = DecodeGif(ReadData(QStringLiteral("gif/") + name));
        EXPECT_EQ(picture.pixelFormat(), PixelFormat::Device);
        // Asserted ahead of the comparison, so a wrong size is reported as such.
        ASSERT_EQ(picture.size(), size);
        // The format is named outright so that Qt's GIF reader is the one used. Its first frame
        // may have transparent pixels, hence OverWhite before comparing with the opaque picture.
        QImageReader reader(path, "gif");
        const QImage first = reader.read();
        ASSERT_FALSE(first.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(test::ImagesMatch(picture, OverWhite(first), {.tolerance = 1, .name = name}));
    }
    // The interlaced twin holds the same picture.
    EXPECT_TRUE(test::ImagesMatch(DecodeGif(ReadData("gif/treescap-interlaced.gif")),
                                  DecodeGif(ReadData("gif/treescap.gif"))));
}

TEST(GifReader, DrawsTheFirstImageOnAWhiteScreen) {
    struct Case {
        const char* name;
        QSize screen;
        std::vector<GifFrame> frames;
        std::vector<std::string> expected;
        std::string globalMap = kGlobalMap;
    };
    // Worked examples: a 2 x 2 image at (1, 1) on a 2 x 2 screen keeps just its first pixel; a 1 x
    // 1 image at (1, 0) on a 0 x 0 screen gives a picture 2 wide and 1 high with white on the
    // left. In the last case index 3 lies outside the two-colour map, which is allowed because it
    // is the transparent one.
    const Case cases[] = {
        {"the global map", {3, 2}, {{{0, 0, 3, 2}, "012345"}}, {"KRG", "BYC"}},
        {"placed at its offset", {4, 3}, {{{2, 1, 2, 2}, "1234"}}, {"....", "..RG", "..BY"}},
        {"the transparent index left white",
         {3, 1},
         {{{0, 0, 3, 1}, "121", {}, false, 2}},
         {"R.R"}},
        {"a local map", {2, 1}, {{{0, 0, 2, 1}, "01", "BG"}}, {"BG"}},
        {"interlaced rows",
         {1, 8},
         {{{0, 0, 1, 8}, "01234567", {}, true}},
         {"K", "R", "G", "B", "Y", "C", "M", "A"}},
        {"interlaced, eleven rows",
         {1, 11},
         {{{0, 0, 1, 11}, "01234567012", {}, true}},
         {"K", "R", "G", "B", "Y", "C", "M", "A", "K", "R", "G"}},
        {"the first frame only", {2, 1}, {{{0, 0, 2, 1}, "11"}, {{0, 0, 2, 1}, "22"}}, {"RR"}},
        {"cut at the screen's edge", {2, 2}, {{{1, 1, 2, 2}, "1234"}}, {"..", ".R"}},
        {"a screen of 0 x 0 takes the image's extent", {0, 0}, {{{1, 0, 1, 1}, "3"}}, {".B"}},
        {"a transparent index beyond the map",
         {3, 1},
         {{{0, 0, 3, 1}, "131", {}, false, 3}},
         {"R.R"},
         "KR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = DecodeGif(MakeGif(c.screen, c.frames, c.globalMap));
        EXPECT_TRUE(test::ImagesMatch(picture, Expected(c.expected)));
    }
}

TEST(GifReader, DamagedAndLyingFilesAreRefused) {
    const QByteArray example = ReadData("gif/solid2.gif");  // one image, then the trailer
    ASSERT_GT(example.size(), 100);
    const QByteArray plain = MakeGif({2, 2}, {{{0, 0, 2, 2}, "0123"}});
    // Confirms that the computed offset lands on the comma that opens an image descriptor; the
    // patches below are placed relative to it.
    ASSERT_EQ(plain.at(kFirstImage), ',');
    QByteArray noMap = plain;
    // Takes out the 24 bytes of the map, which follow the 6-byte signature and the 7-byte screen
    // descriptor, and clears the flag in byte 10 that announces it. The file stays consistent and
    // simply has no colours.
    noMap.remove(13, 3 * 8);
    noMap[10] = char(noMap.at(10) & 0x7F);
    // Setting a transparent index puts a control block where the image would start: introducer,
    // label, then the length at + 2.
    QByteArray wrongControl = MakeGif({2, 2}, {{{0, 0, 2, 2}, "0123", {}, false, 1}});
    wrongControl[kFirstImage + 2] = 3;  // the control block's length: always 4
    struct Case {
        std::string name;
        QByteArray file;
        QString message;  // the start of the message raised
    };
    // From kFirstImage, the width and height are the four bytes at + 5 and the code size is at +
    // 10, so cutting at + 11 keeps the code size and drops the pixel data. The index beyond the
    // map is 3 with a two-colour map, refused here because no control block makes it transparent.
    std::vector<Case> cases = {
        {"empty", QByteArray(), kGifInvalid},
        {"header only", QByteArray("GIF89a"), kGifInvalid},
        {"not a GIF", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0IHDR", 16), kGifInvalid},
        {"screen of 65535 x 65535", MakeGif({65535, 65535}, {{{0, 0, 1, 1}, "1"}}), kRefusedSize},
        {"screen of 4000 x 4000 in 40 bytes", MakeGif({4000, 4000}, {{{0, 0, 1, 1}, "1"}}),
         kRefusedSize},
        {"image of 65535 x 65535", Patched(plain, kFirstImage + 5, QByteArray(4, '\xff')),
         kRefusedSize},
        {"no colour map", noMap, kGifInvalid},
        {"an index beyond the map", MakeGif({2, 1}, {{{0, 0, 2, 1}, "13"}}, "KR"), kGifInvalid},
        {"no image", MakeGif({2, 2}, {}), kGifInvalid},
        {"an unknown record", Patched(plain, kFirstImage, "x"), kGifInvalid},
        {"code size above 8", Patched(plain, kFirstImage + 10, "\x0c"), kGifInvalid},
        {"a control block of 3 bytes", wrongControl, kGifInvalid},
        {"image data missing", plain.left(kFirstImage + 11), kGifInvalid},
        {"image terminator missing", plain.left(plain.size() - 2), kGifInvalid},
    };
    for (int eighth = 0; eighth < 8; ++eighth)
        cases.push_back({"cut at " + std::to_string(eighth) + "/8",
                         example.left(example.size() * eighth / 8), kGifInvalid});
    // 10 ends inside the screen descriptor and 13 right after it. Two bytes off the end cost the
    // image its terminator as well as the trailer; losing the trailer alone is accepted, as the
    // last check shows.
    for (int bytes : {10, 13, 200, 400, 408, int(example.size()) - 2})
        cases.push_back({"cut at byte " + std::to_string(bytes), example.left(bytes), kGifInvalid});
    for (const Case& c : cases) {
        const QString message = ErrorOf(DecodeGif, c.file);
        EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << message.toStdString();
    }
    // The trailer after the first image is never read.
    EXPECT_EQ(ErrorOf(DecodeGif, example.left(example.size() - 1)), QString());
}

// ---- Both -----------------------------------------------------------------

TEST(WebpGifSeeds, TheFuzzSeedsAreSmallAndDecode) {
    const std::pair<const char*, Decoder> folders[] = {{"webp", DecodeWebp}, {"gif", DecodeGif}};
    for (auto [folder, decode] : folders) {
        const QDir dir(QStringLiteral(ROVEDARU_TEST_DATA "/fuzz/") + folder);
        const QStringList names = dir.entryList(QDir::Files);
        // An empty or missing folder gives an empty list, and the loop below would then pass
        // without decoding anything.
        EXPECT_GE(names.size(), 3) << folder;
        for (const QString& name : names) {
            const QByteArray data = ReadData(QStringLiteral("fuzz/%1/%2").arg(folder, name));
            EXPECT_LT(data.size(), 2048) << name.toStdString();
            // An empty message stands for a successful decode.
            EXPECT_EQ(ErrorOf(decode, data), QString()) << name.toStdString();
        }
    }
    // Two of the WebP seeds are GIF seeds converted losslessly by libwebp's
    // gif2webp: their first frames agree.
    const std::pair<const char*, const char*> twins[] = {
        {"alpha-lossless-100x100.webp", "x-trans.gif"},
        {"two-frames-offset.webp", "two-frames-local-map.gif"},
    };
    // Both sides go through the program's own readers, so the two decoders are checked against
    // each other, transparency and frame offset included.
    for (auto [webp, gif] : twins)
        EXPECT_TRUE(test::ImagesMatch(DecodeWebp(ReadData(QStringLiteral("fuzz/webp/") + webp)),
                                      DecodeGif(ReadData(QStringLiteral("fuzz/gif/") + gif))))
            << webp;
}

}  // namespace
}  // namespace rovedaru

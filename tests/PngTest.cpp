// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "TestNames.h"
#include "formats/PictureReaders.h"
#include "formats/PngWriter.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

namespace rovedaru {
namespace {

// Checks PNG decoding and encoding against Qt's own reader and against files built by hand. Each
// corpus file goes through DecodePng and must match Qt's reading laid over white, since decoded
// pictures carry no alpha. For cases the corpus lacks, small helpers assemble chunks with correct
// lengths and checksums into a file, and others then overwrite single fields to damage it. The
// refusal tests expect a PlatformError with a known message start, and the writer tests send
// encoded pictures back through both decoders.
QString DataPath(const std::string& relative) {
    return QStringLiteral(ROVEDARU_TEST_DATA "/") + QString::fromStdString(relative);
}

// A file that cannot be opened is reported but does not stop the test, as a fatal check needs a
// void function. The caller then gets an empty array and must check before indexing it.
QByteArray ReadData(const std::string& relative) {
    QFile file(DataPath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// Lays one channel over white, rounding to nearest. Alpha 0 gives 255 and alpha 255 gives c;
// Mix(100, 51) is 57247 / 255 = 224.
int Mix(int c, int alpha) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; }

using test::OverWhite;

// PngSuite and the fuzz seeds, as paths under the test data.
std::vector<std::string> CorpusFiles() {
    // Sorted within each folder, so the order of the cases does not depend on the file system.
    std::vector<std::string> files;
    for (const char* folder : {"png", "fuzz/png"})
        for (const QString& name :
             QDir(DataPath(folder)).entryList({"*.png"}, QDir::Files, QDir::Name))
            files.push_back(std::string(folder) + "/" + name.toStdString());
    return files;
}

// Qt 6.4 reads a 16-bit colour picture with a transparent colour as if it
// had an alpha channel, its samples out of step. Such a file is read by Qt
// without its tRNS chunk, and the pixels of the transparent colour cleared
// here, comparing all 16 bits.
QImage QtReading(const QByteArray& file) {
    // Signature, chunk length, chunk type, width and height take 24 bytes, so the bit depth is
    // byte 24 and the colour type byte 25. Type 2 is colour without alpha. The 33 bytes are the
    // signature and the complete header chunk.
    if (file.size() < 33 || file[24] != 16 || file[25] != 2) return QImage::fromData(file, "PNG");
    QByteArray withoutTrns = file.left(8);
    QByteArray trns;
    // Length, type and checksum make 12 bytes, the least a chunk can occupy.
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const qsizetype length = qFromBigEndian<quint32>(file.constData() + at);
        const QByteArray chunk = file.mid(at, 12 + length);
        // The data starts after the length and type, and for colour pictures holds three 16-bit
        // samples. The other chunks are copied whole, so their checksums stay valid.
        if (chunk.mid(4, 4) == "tRNS")
            trns = chunk.mid(8, 6);
        else
            withoutTrns += chunk;
        at += 12 + length;
    }
    QImage image = QImage::fromData(withoutTrns, "PNG");
    // Without a transparent colour Qt's reading already stands.
    if (trns.size() != 6) return image;
    const auto level = [&](int i) { return qFromBigEndian<quint16>(trns.constData() + 2 * i); };
    // Keeps 16 bits for each channel. At 8 bits, neighbouring levels such as 0x1234 and 0x1235
    // would merge and too many pixels would be cleared.
    image = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x].red() == level(0) && line[x].green() == level(1) &&
                line[x].blue() == level(2))
                line[x] = QRgba64::fromRgba64(0, 0, 0, 0);
    }
    return image;
}

// GoogleTest accepts only letters, digits and underscores in case names, while these paths hold
// slashes and hyphens. The names must also stay unique within the suite.
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
    return test::TestName(info.param.substr(0, info.param.rfind('.')));
}

// Holds no state; it only gives each corpus path a case of its own.
class PngCorpus : public testing::TestWithParam<std::string> {};

// Qt applies no gamma by default either, so the samples compare as stored;
// 16-bit samples are reduced by either decoder's own rounding.
TEST_P(PngCorpus, DecodesAsQtDoes) {
    const QByteArray file = ReadData(GetParam());
    ASSERT_FALSE(file.isEmpty());
    const Bitmap picture = DecodePng(file);
    EXPECT_EQ(picture.pixelFormat(), PixelFormat::Device);
    // RGB32 has no alpha, so transparency must have been resolved during decoding.
    EXPECT_EQ(picture.image().format(), QImage::Format_RGB32);
    const QImage reference = QtReading(file);
    ASSERT_FALSE(reference.isNull());
    EXPECT_TRUE(test::ImagesMatch(picture, OverWhite(reference), {.tolerance = 1}));
}

// The folders are listed when the tests are registered, so a file added to either one becomes a
// case without a change here.
INSTANTIATE_TEST_SUITE_P(Png, PngCorpus, testing::ValuesIn(CorpusFiles()), CaseName);

// Names its files outright, so it fails if one of them goes missing, whereas the corpus suite
// would merely run fewer cases.
TEST(PngReader, CorpusSizes) {
    const std::pair<const char*, QSize> cases[] = {
        {"png/basn0g01.png", {32, 32}},
        {"png/ibasn6a16.png", {32, 32}},
        {"png/ftbbn3p08.png", {32, 32}},
        {"fuzz/png/grey2-interlaced-trns.png", {13, 11}},
        {"fuzz/png/palette4-interlaced-trns.png", {9, 7}},
        {"fuzz/png/grey1-odd-width.png", {17, 3}},
    };
    for (const auto& [name, size] : cases)
        EXPECT_EQ(DecodePng(ReadData(name)).size(), size) << name;
}

// Files made byte by byte.

void PutBe32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char(value >> shift & 0xFF));
}

// The length field counts the data alone, while the checksum covers type and data but not the
// length. A test can therefore change the length later and leave the checksum correct.
QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    PutBe32(out, quint32(data.size()));
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // Continues the running checksum. For the empty end chunk this relies on constData not being
    // null, because zlib answers a null buffer with its starting value.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    PutBe32(out, quint32(crc));
    return out;
}

QByteArray Deflate(const QByteArray& raw) {
    // Reserves the worst case; compress then stores the real length in size, and the array is cut
    // to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    out.resize(qsizetype(size));
    return out;
}

// The defaults describe a one-pixel 8-bit grey picture, so a case states only what differs. Some
// cases fill the fields by position, so their order must not change.
struct Made {
    quint32 width = 1, height = 1;
    // The colour is the PNG colour type: 0 grey, 2 colour, 3 palette, 4 grey with alpha, 6 colour
    // with alpha. Nothing is validated, which lets a test ask for a depth of 3.
    int depth = 8, colour = 0;
    QByteArray chunks = {};  // whole chunks between the header and the pixels
    QByteArray rows = {};    // each row with its filter byte
};

QByteArray MakePng(const Made& m) {
    QByteArray header;
    PutBe32(header, m.width);
    PutBe32(header, m.height);
    // The three zero bytes choose the standard compression, the standard filtering and no
    // interlacing.
    header.append(char(m.depth)).append(char(m.colour)).append(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + m.chunks +
           Chunk("IDAT", Deflate(m.rows)) + Chunk("IEND", {});
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

TEST(PngReader, TransparencyIsLaidOverWhite) {
    struct Case {
        const char* name;
        Made file;
        std::vector<QRgb> row;
    };
    // Mix(0, 128) is 127. In the palette case the byte 0b00011011 holds the two-bit indices 0 to
    // 3. Index 1 is green with alpha 128 and becomes (127, 255, 127); indices 2 and 3 have no tRNS
    // entry and stay opaque.
    const int half = Mix(0, 128);
    const Case cases[] = {
        {"palette: clear, half, opaque, past the tRNS entries",
         {4, 1, 2, 3,
          Chunk("PLTE", Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9})) +
              Chunk("tRNS", Bytes({0, 128})),
          Bytes({0, 0b00011011})},
         {qRgb(255, 255, 255), qRgb(half, 255, half), qRgb(0, 0, 255), qRgb(9, 9, 9)}},
        // The transparent level matches all 16 bits, before the reduction.
        {"16-bit grey with a transparent level",
         {3, 1, 16, 0, Chunk("tRNS", Bytes({0x12, 0x34})),
          Bytes({0, 0x12, 0x34, 0x12, 0x35, 0x80, 0x00})},
         {qRgb(255, 255, 255), qRgb(0x12, 0x12, 0x12), qRgb(0x80, 0x80, 0x80)}},
        {"colour with a transparent colour",
         {2, 1, 8, 2, Chunk("tRNS", Bytes({0, 10, 0, 20, 0, 30})),
          Bytes({0, 10, 20, 30, 10, 20, 31})},
         {qRgb(255, 255, 255), qRgb(10, 20, 31)}},
        {"grey and alpha",
         {3, 1, 8, 4, {}, Bytes({0, 0, 255, 0, 0, 100, 51})},
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(Mix(100, 51), Mix(100, 51), Mix(100, 51))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = DecodePng(MakePng(c.file));
        // Each case is one row high, and the width must be right before its pixels are read.
        ASSERT_EQ(picture.size(), QSize(int(c.row.size()), 1));
        for (size_t x = 0; x < c.row.size(); ++x)
            EXPECT_EQ(picture.image().pixel(int(x), 0), c.row[x]) << "x " << x;
    }
}

// A file edited in place: the big-endian field at `at` set to `value`.
QByteArray WithBe32(QByteArray file, qsizetype at, quint32 value) {
    // The array is a copy, so the caller's file stays intact for the next case. The chunk's
    // checksum is not brought up to date.
    qToBigEndian(value, file.data() + at);
    return file;
}

QByteArray WithByte(QByteArray file, qsizetype at, char value) {
    file[at] = value;
    return file;
}

// Offsets in a file whose chunks are IHDR, gAMA, IDAT..., IEND (basn2c08).
constexpr qsizetype kIhdrCrc = 29, kGamaCrc = 45, kIdatLength = 49, kIdatData = 57;

const QByteArray kNotValid = "PNG image is not valid";

TEST(PngReader, HostileFilesAreRefused) {
    const QByteArray good = ReadData("png/basn2c08.png");
    // Guards the fixed offsets: with another file in its place the edits below would hit the wrong
    // fields.
    ASSERT_EQ(good.mid(kIdatLength + 4, 4), "IDAT");
    // The checksum directly follows the data, whose length is read from the file.
    const qsizetype idatCrc = kIdatData + qFromBigEndian<quint32>(good.constData() + kIdatLength);
    // Two entries, so 1 is the highest valid index.
    const QByteArray twoColours = Chunk("PLTE", Bytes({0, 0, 0, 255, 255, 255}));
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray message;  // the start of it
    };
    // The two size limits are told apart by their messages. 100000 x 100000 is too large outright,
    // while 16000 x 16000 passes that limit but claims 256 million pixels from a tiny IDAT chunk.
    const Case cases[] = {
        {"empty", {}, kNotValid},
        {"not a PNG", "GIF89a, not a PNG at all", kNotValid},
        {"signature only", good.left(8), kNotValid},
        {"huge claimed size",
         MakePng({.width = 100000, .height = 100000, .rows = QByteArray(100, '\0')}),
         "The picture is too large (100000 x 100000 pixels)."},
        {"more pixels than the data can hold",
         MakePng({.width = 16000, .height = 16000, .rows = QByteArray(100, '\0')}),
         "The picture is larger than its file can hold"},
        {"zero width", MakePng({.width = 0, .rows = Bytes({0})}), kNotValid},
        {"bit depth 3", MakePng({.depth = 3, .rows = Bytes({0, 0})}), kNotValid},
        {"bad CRC in IHDR", WithByte(good, kIhdrCrc, char(good[kIhdrCrc] ^ 1)), kNotValid},
        {"bad CRC in IDAT", WithByte(good, idatCrc, char(good[idatCrc] ^ 1)), kNotValid},
        {"IHDR length 14", WithBe32(good, 8, 14), kNotValid},
        {"IDAT length past the file", WithBe32(good, kIdatLength, 0x7FFFFFF0), kNotValid},
        // Found by fuzzing: libpng allocated the 1.8 GB the chunk claimed.
        {"text chunk claiming gigabytes",
         good.left(kIdatLength) +
             WithBe32(Chunk("zTXt", QByteArray("Title\0\0x", 8)), 0, 0x6E67001B) +
             good.mid(kIdatLength),
         kNotValid + ": a chunk runs past the end of the file"},
        // Found by fuzzing: the file ended inside the claiming chunk's frame.
        {"file ending in the header of a chunk claiming gigabytes",
         good.left(kIdatLength) + QByteArray("\x71\0\0\0tEXtT`", 10),
         kNotValid + ": a chunk runs past the end of the file"},
        {"IDAT length past 31 bits", WithBe32(good, kIdatLength, 0xFFFFFFFF), kNotValid},
        {"damaged compressed data",
         MakePng({.rows = Bytes({0, 0})})
             .replace(Chunk("IDAT", Deflate(Bytes({0, 0}))), Chunk("IDAT", "\x78\x9c\xff")),
         kNotValid},
        {"fewer rows than the height", MakePng({.height = 5, .rows = Bytes({0, 1, 0, 2})}),
         kNotValid},
        {"palette without PLTE", MakePng({.colour = 3, .rows = Bytes({0, 0})}), kNotValid},
        // libpng lets an index equal to the palette's size through unreported.
        {"palette index at the palette's size", MakePng({2, 1, 8, 3, twoColours, Bytes({0, 1, 2})}),
         kNotValid},
        {"palette index past the palette", MakePng({2, 1, 8, 3, twoColours, Bytes({0, 200, 0})}),
         kNotValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)DecodePng(c.file);
            ADD_FAILURE() << "decoded";
        } catch (const PlatformError& e) {
            // Only the start is compared, because some messages go on with details.
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.message)))
                << e.message().toStdString();
        }
    }
}

// Damage to an ancillary chunk costs only that chunk.
TEST(PngReader, ABadCrcInAnAncillaryChunkDropsIt) {
    const QByteArray good = ReadData("png/basn2c08.png");
    // The chunk type lies 8 bytes before the checksum, with gAMA's four data bytes in between.
    ASSERT_EQ(good.mid(kGamaCrc - 8, 4), "gAMA");
    const Bitmap picture = DecodePng(WithByte(good, kGamaCrc, char(good[kGamaCrc] ^ 1)));
    // Losing the gamma chunk must not change the pixels compared with the undamaged file.
    EXPECT_TRUE(test::ImagesMatch(picture, DecodePng(good)));
}

TEST(PngReader, CutFilesAreRefused) {
    for (const std::string name : {"png/basn2c08.png", "png/ibasn3p08.png", "png/basn4a16.png"}) {
        const QByteArray whole = ReadData(name);
        // The first cut ends right after the header chunk's type, before its fields. The end chunk
        // is 12 bytes, so 13 also takes the last checksum byte of the chunk before it, and 1
        // leaves the end chunk's own checksum incomplete.
        const qsizetype cuts[] = {16,
                                  33,  // after the header chunk
                                  whole.size() / 4,
                                  whole.size() / 2,
                                  whole.size() - 13,
                                  whole.size() - 12,  // no end chunk
                                  whole.size() - 1};
        for (qsizetype cut : cuts) {
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            try {
                (void)DecodePng(whole.left(cut));
                ADD_FAILURE() << "decoded";
            } catch (const PlatformError& e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(kNotValid)))
                    << e.message().toStdString();
            }
        }
    }
}

Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    // Red depends only on the column and green only on the row, so a shifted or transposed picture
    // cannot compare equal.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.image().setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return b;
}

// A bitmap holding an image with alpha, as a transparent bitmap does.
Bitmap WithAlpha(QImage::Format format) {
    // Alpha runs from 0 at the first pixel to 8 * 31 + 3 * 2 = 254 at the last, so clear, faint
    // and nearly opaque pixels all occur.
    QImage image(9, 4, QImage::Format_RGBA8888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, qRgba(x * 28, 200 - y * 40, 77, x * 31 + y * 2));
    Bitmap b(9, 4);
    // Replaces the bitmap's whole image, format included. The bitmap was made with the same 9 x 4
    // size so that the two agree.
    b.image() = image.convertToFormat(format);
    return b;
}

Bitmap TwoColour() {
    // Eleven one-bit pixels need two bytes with the second partly unused, and the dot at column 10
    // tests that last used bit.
    Bitmap b(11, 3, PixelFormat::Mono);
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(10, 1), QPoint(7, 2)})
        b.image().setPixel(p, 0);
    return b;
}

TEST(PngWriter, QtReadsBackTheSamePixels) {
    struct Case {
        const char* name;
        std::function<Bitmap()> make;
        int depth, colour;
    };
    const Case cases[] = {
        {"display", [] { return Gradient(23, 7); }, 8, 2},
        {"straight alpha", [] { return WithAlpha(QImage::Format_RGBA8888); }, 8, 6},
        {"premultiplied alpha", [] { return WithAlpha(QImage::Format_ARGB32_Premultiplied); }, 8,
         6},
        {"two colours", TwoColour, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap picture = c.make();
        const QByteArray png = EncodePng(picture);
        // The header fields read below lie within these first 33 bytes.
        ASSERT_GT(png.size(), 33);
        EXPECT_EQ(png.left(16), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 16), quint32(picture.width()));
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 20), quint32(picture.height()));
        // The writer must choose the layout from the bitmap: one-bit grey for two colours, type 6
        // when there is alpha, type 2 otherwise.
        EXPECT_EQ(png[24], c.depth);
        EXPECT_EQ(png[25], c.colour);
        EXPECT_EQ(png[28], 0);  // not interlaced

        // Taken from the bitmap as stored, not from the values it was made with, because
        // premultiplying loses precision at low alpha and only what the bitmap still holds can
        // come back.
        const QImage expected = picture.image().convertToFormat(QImage::Format_RGBA8888);
        const QImage back = QImage::fromData(png, "PNG");
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA8888), expected);
        // DecodePng drops alpha, so its result is compared with the expected picture laid over
        // white.
        EXPECT_TRUE(test::ImagesMatch(DecodePng(png), OverWhite(expected)));
    }
}

TEST(PngWriter, ALibpngFailureIsReported) {
    // Covers a default bitmap and a two-colour one with height but no width. Both must end in the
    // same error.
    for (const Bitmap& empty : {Bitmap(), Bitmap(0, 5, PixelFormat::Mono)}) {
        try {
            (void)EncodePng(empty);  // libpng refuses a zero width
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot write the PNG picture"));
        }
    }
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/BmpWriter.h"
#include "formats/JpegWriter.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "picture/Backdrop.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Examines the bytes of the BMP and JPEG encoders field by field and has Qt decode them again,
// then checks how a file name selects a format, how a file is replaced on disk and how backdrops
// are made, captured and copied out. The encoder tests start from a gradient whose red follows x
// and whose green follows y, so a swapped axis, flipped rows or exchanged channels give a wrong
// value. The tests share no state, and those that write files do so in a temporary folder of their
// own.
Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    // Integer division keeps red and green below 255: at 5 by 3 the bottom right pixel gets red 4
    // * 255 / 5 = 204 and green 2 * 255 / 3 = 170.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.image().setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return b;
}

// The pointer form of qFromLittleEndian has no alignment requirement, which the header needs,
// since fields such as the one at offset 2 are not on a multiple of four. The range is not
// checked: at + 4 must not exceed the size of b.
quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST(BmpWriter, WritesTheStandardHeadersAndBottomUpRows) {
    const Bitmap picture = Gradient(5, 3);  // 15 bytes a row, padded to 16
    const QByteArray bmp = EncodeBmp(picture);
    // An ASSERT, because the reads below go up to byte 56. The sum is 14 + 40 + 48 = 102.
    ASSERT_EQ(bmp.size(), 14 + 40 + 16 * 3);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(U32(bmp, 2), quint32(bmp.size()));
    // 24-bit pixels need no colour table, so the pixel data starts right after the two headers, at
    // 14 + 40.
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(qint32(U32(bmp, 18)), 5);
    EXPECT_EQ(qint32(U32(bmp, 22)), 3);  // positive: bottom-up
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 24);
    EXPECT_EQ(U32(bmp, 30), 0u);
    // The stored image size counts the padding: 3 rows of 16 bytes, not of 15.
    EXPECT_EQ(U32(bmp, 34), 48u);
    // The first stored row is the bottom one, blue-green-red.
    const TColor bottomLeft = picture.pixel(0, 2);
    // With x = 0 and y = 2 the three bytes are 90, 170 and 0. Rows stored top-down would give a
    // green of 0 here.
    EXPECT_EQ(uchar(bmp[54]), GetBValue(bottomLeft));
    EXPECT_EQ(uchar(bmp[55]), GetGValue(bottomLeft));
    EXPECT_EQ(uchar(bmp[56]), GetRValue(bottomLeft));
    // An independent decoder reads the same pixels.
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(back.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(FromQColor(back.pixelColor(x, y)), picture.pixel(x, y));
}

TEST(BmpWriter, TwoColourPicturesGetOneBitAndABlackWhiteTable) {
    Bitmap picture(10, 2, PixelFormat::Mono);
    // setPixel takes a table index in a two-colour image, and index 0 is black. The pixel at x = 9
    // lies in the second byte of its row, so the packing is checked across a byte boundary.
    picture.image().setPixel(3, 0, 0);
    picture.image().setPixel(9, 1, 0);
    const QByteArray bmp = EncodeBmp(picture);
    EXPECT_EQ(U16(bmp, 28), 1);
    // The table of two four-byte entries moves the pixel data to 14 + 40 + 8.
    EXPECT_EQ(U32(bmp, 10), 62u);
    EXPECT_EQ(U32(bmp, 46), 2u);
    EXPECT_EQ(U32(bmp, 54), 0x000000u);
    EXPECT_EQ(U32(bmp, 58), 0xFFFFFFu);
    // Ten one-bit pixels take two bytes, and a row is padded to a multiple of four, hence 4 bytes
    // for each of the 2 rows.
    EXPECT_EQ(bmp.size(), 62 + 4 * 2);
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(back.size(), QSize(10, 2));
    EXPECT_EQ(back.pixelColor(3, 0), QColor(Qt::black));
    EXPECT_EQ(back.pixelColor(9, 1), QColor(Qt::black));
    EXPECT_EQ(back.pixelColor(4, 0), QColor(Qt::white));
}

// The baseline quantisation tables of libjpeg scaled to quality 85, in the
// zig-zag order the file stores them.
std::vector<int> ExpectedTable(const int (&base)[64]) {
    // Entry i is the row-by-row index of the i-th stored value: the second is 1, the right-hand
    // neighbour, and the third is 8, the start of the next row.
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<int> out;
    // libjpeg turns a quality of 50 or more into a percentage of 200 - 2 * quality, so 85 gives
    // 30. Adding 50 rounds to nearest: 16 becomes 530 / 100 = 5 and 99 becomes 30. The lower bound
    // matters because a divisor of 0 is not allowed.
    for (int i : zigzag) out.push_back(std::clamp((base[i] * 30 + 50) / 100, 1, 255));
    return out;
}

TEST(JpegWriter, WritesBaselineSingleScanColourAtQualityEightyFive) {
    const Bitmap picture = Gradient(64, 48);
    const QByteArray jpeg = EncodeJpeg(picture);
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    ASSERT_GT(jpeg.size(), 4);
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(d[1], 0xD8);
    int sof0 = 0, sof2 = 0, scans = 0, components = 0;
    std::vector<std::vector<int>> tables(2);
    // Starts behind the two-byte start marker and goes from segment to segment. The length counts
    // its own two bytes but not the marker's, hence the step of 2 + length.
    for (int i = 2; i + 4 < jpeg.size();) {
        ASSERT_EQ(d[i], 0xFF);
        const int marker = d[i + 1];
        // JPEG stores its numbers high byte first, unlike BMP.
        const int length = d[i + 2] << 8 | d[i + 3];
        if (marker == 0xC0) {
            ++sof0;
            // Marker, length, one byte of precision and two bytes each of height and width come
            // before the component count.
            components = d[i + 9];
        }
        if (marker == 0xC2) ++sof2;
        // One segment may hold several tables, each an identifier byte followed by 64 one-byte
        // values, hence the step of 65. The low four bits of the identifier select the slot.
        if (marker == 0xDB)
            for (int t = i + 4; t < i + 2 + length; t += 65)
                tables[d[t] & 0x0F] = std::vector<int>(d + t + 1, d + t + 65);
        if (marker == 0xDA) {
            ++scans;
            break;  // entropy-coded data follows
        }
        i += 2 + length;
    }
    EXPECT_EQ(sof0, 1);
    EXPECT_EQ(sof2, 0);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(components, 3);
    // clang-format off
    static const int luminance[64] = {
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // clang-format on
    int chrominance[64];
    // The chrominance table is 99 everywhere except in its top left 4 by 4 corner, which is laid
    // over this fill.
    std::fill(std::begin(chrominance), std::end(chrominance), 99);
    const int chromaTop[][4] = {
        {17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) chrominance[r * 8 + c] = chromaTop[r][c];
    EXPECT_EQ(tables[0], ExpectedTable(luminance));
    EXPECT_EQ(tables[1], ExpectedTable(chrominance));

    const QImage back = QImage::fromData(jpeg, "JPEG");
    ASSERT_EQ(back.size(), QSize(64, 48));
    // JPEG is lossy, so the values may differ by up to 8. At (40, 30) the gradient has 40 * 255 /
    // 64 = 159 for red and 30 * 255 / 48 = 159 for green.
    EXPECT_NEAR(back.pixelColor(40, 30).red(), GetRValue(picture.pixel(40, 30)), 8);
    EXPECT_NEAR(back.pixelColor(40, 30).green(), GetGValue(picture.pixel(40, 30)), 8);
}

TEST(JpegWriter, ALibjpegFailureIsReportedWithItsCode) {
    try {
        (void)EncodeJpeg(Bitmap());  // libjpeg refuses an empty image
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.message().startsWith("JPEG error #")) << e.message().toStdString();
        // The prefix is 12 characters long. toInt gives 0 unless the whole rest is a number, so
        // this also requires that nothing follows the code.
        EXPECT_GT(e.message().mid(12).toInt(), 0);
    }
}

TEST(PictureWriters, NamesDecideTheFormat) {
    // Case does not matter, an extension outside the known set gives no format, and a bare "png"
    // has no extension at all.
    const std::pair<QString, std::optional<PictureFormat>> names[] = {
        {"a.PNG", PictureFormat::Png},   {"b.jpeg", PictureFormat::Jpeg},
        {"c.Jpg", PictureFormat::Jpeg},  {"d.bmp", PictureFormat::Bmp},
        {"e.webp", PictureFormat::Webp}, {"f.gif", PictureFormat::Gif},
        {"g.tiff", std::nullopt},        {"png", std::nullopt},
        {"h.SVG", PictureFormat::Svg},   {"i.pdf", PictureFormat::Pdf},
        {"j.WebM", PictureFormat::Webm}, {"k.mov", PictureFormat::Mov},
        {"l.apng", PictureFormat::Apng}, {"m.MP4", PictureFormat::Mp4},
    };
    for (const auto& [name, format] : names)
        EXPECT_EQ(FormatOfFileName(name), format) << name.toStdString();

    const Bitmap picture(4, 4);
    // The name table above knows gif, yet encoding a single picture as one is refused by an
    // exception.
    EXPECT_THROW((void)Encode(PictureFormat::Gif, picture), PlatformError);
    EXPECT_EQ(Encode(PictureFormat::Jpeg, picture), EncodeJpeg(picture, 85));
    EXPECT_EQ(Encode(PictureFormat::Jpeg, picture, 40), EncodeJpeg(picture, 40));
    EXPECT_EQ(Encode(PictureFormat::Bmp, picture), EncodeBmp(picture));
}

TEST(SaveFile, AFailedWriteReportsThePathAndLeavesFilesAlone) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder/a.bmp");
    try {
        WriteFileSafely(missing, "data");
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(missing)))
            << e.message().toStdString();
        // The fixed part of the message, with its quotes, full stop and blanks, is 23 characters
        // long.
        EXPECT_GT(e.message().size(), missing.size() + 23);  // the system's reason follows
    }
    const QString target = dir.filePath("kept.bmp");
    WriteFileSafely(target, "old");
    // The second write finds the file already there and has to replace its contents completely.
    WriteFileSafely(target, "new contents");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.bmp"});  // no leftovers
}

TEST(Backdrop, BlankAndCapturedBackdrops) {
    std::unique_ptr<Bitmap> backdrop = MakeBlankBackdrop(QSize(30, 20));
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->size(), QSize(30, 20));
    EXPECT_EQ(backdrop->pixel(29, 19), clWhite);

    Bitmap picture = Gradient(30, 20);
    backdrop->setPixelFormat(PixelFormat::Mono);
    // Remembered to tell whether the capture reuses the bitmap or puts another in the pointer. It
    // is compared before the second capture, which may free the object.
    const Bitmap* kept = backdrop.get();
    CaptureBackdrop(backdrop, picture, QSize(25, 15), false);  // resized, stays two-colour
    EXPECT_EQ(backdrop.get(), kept);
    EXPECT_EQ(backdrop->pixelFormat(), PixelFormat::Mono);
    EXPECT_EQ(backdrop->size(), QSize(25, 15));
    // The picture is 30 wide and the area 40, so columns 30 to 39 have no source.
    CaptureBackdrop(backdrop, picture, QSize(40, 20), true);  // new, display format
    EXPECT_EQ(backdrop->pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(backdrop->pixel(10, 10), picture.pixel(10, 10));
    EXPECT_EQ(backdrop->pixel(35, 10), clWhite);  // no source pixels there
}

TEST(Backdrop, CopyOutIsWhiteBeyondThePicture) {
    const Bitmap picture = Gradient(20, 20);
    // The rectangle reaches above and to the right of the picture. The overlap is x 15 to 19 and y
    // 0 to 4, which lands at x 0 to 4 and y 5 to 9 of the result.
    const Bitmap out = CopyOut(picture, QRect(15, -5, 10, 10));
    EXPECT_EQ(out.size(), QSize(10, 10));
    EXPECT_EQ(out.pixel(0, 5), picture.pixel(15, 0));
    EXPECT_EQ(out.pixel(0, 0), clWhite);
    // This pixel stands for (24, 4) of the picture, past its right edge.
    EXPECT_EQ(out.pixel(9, 9), clWhite);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace rovedaru {
namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so a caller that
// needs real data has to check for that before decoding.
QByteArray Read(const QString& name) {
    QFile f(QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(JpegReader, DecodesTheCorpusAsAnIndependentDecoderDoes) {
    const std::pair<const char*, QSize> good[] = {
        {"testorig.jpg", {227, 149}},    {"testimgint.jpg", {227, 149}},
        {"testimgari.jpg", {227, 149}},  {"testimgp.jpg", {227, 149}},
        {"testimggray.jpg", {227, 149}}, {"testimgcrop.jpg", {124, 92}}};
    for (auto [name, size] : good) {
        const QByteArray data = Read(name);
        ASSERT_FALSE(data.isEmpty()) << name;
        const Bitmap picture = DecodeJpeg(data);
        // ASSERT leaves the whole test, not just this turn of the loop, so the files after a
        // failing one are not tried.
        ASSERT_EQ(picture.size(), size) << name;
        const QImage reference = QImage::fromData(data);
        if (reference.isNull()) continue;  // Qt's plugin lacks arithmetic coding
        // With allowedPixels left at 0, a single pixel with a channel 4 away fails the file. The
        // name goes into the names of the pictures written on failure, which tells the corpus
        // files apart.
        EXPECT_TRUE(test::ImagesMatch(picture, reference, {.tolerance = 3, .name = name}));
    }
    const Bitmap grey = DecodeJpeg(Read("testimggray.jpg"));
    const TColor c = grey.pixel(100, 70);
    EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
}

TEST(JpegReader, RejectsWithLibjpegsMessageCode) {
    for (const QByteArray& data :
         {Read("testorig12.jpg"), Read("monkey12.jpg"), QByteArray("not a jpeg"), QByteArray()}) {
        try {
            (void)DecodeJpeg(data);
            // Reached when DecodeJpeg returns instead of throwing. The first ten bytes in hex tell
            // which input it was, and the loop goes on to the next one.
            ADD_FAILURE() << "decoded " << data.left(10).toHex().toStdString();
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.message().startsWith("JPEG error #")) << e.message().toStdString();
            // "JPEG error #" is 12 characters long, so mid(12) starts at the number. toInt gives 0
            // for text that is not wholly a number, so a missing code or words after it fail here.
            EXPECT_GT(e.message().mid(12).toInt(), 0);
        }
    }
}

TEST(JpegReader, TruncatedFilesLoadOrFailCleanly) {
    const QByteArray data = Read("testimgp.jpg");
    for (int eighth = 1; eighth < 8; ++eighth) {
        try {
            // Multiplying before dividing rounds once: 1003 bytes at seven eighths give 877, not 7
            // * 125 = 875. Both outcomes pass, a PlatformError or a picture of the full size given
            // in the header; another exception fails the test.
            const Bitmap b = DecodeJpeg(data.left(data.size() * eighth / 8));
            EXPECT_EQ(b.size(), QSize(227, 149));
        } catch (const PlatformError&) {
        }
    }
}

struct Jump {
    jpeg_error_mgr mgr;
    std::jmp_buf buf;
};

// A CMYK file as Adobe writes it, made with libjpeg: one colour everywhere.
QByteArray AdobeCmyk(unsigned char c, unsigned char m, unsigned char y, unsigned char k) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates its own. The pointer and size are final after
    // jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so it is set first. The marker and the quality come
    // afterwards because this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    cinfo.write_Adobe_marker = TRUE;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[16 * 4];
    for (int x = 0; x < 16; ++x) {
        row[4 * x] = c;
        row[4 * x + 1] = m;
        row[4 * x + 2] = y;
        row[4 * x + 3] = k;
    }
    // jpeg_write_scanlines advances next_scanline, which ends the loop after the same row has gone
    // in 16 times.
    while (cinfo.next_scanline < 16) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // QByteArray copies the bytes, so the buffer can be freed before returning.
    QByteArray data(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return data;
}

TEST(JpegReader, CmykFilesLoadInColour) {
    // Inverted values: 255 is no ink. Full cyan ink on white paper is (0, 255, 255).
    const Bitmap picture = DecodeJpeg(AdobeCmyk(0, 255, 255, 255));
    const TColor c = picture.pixel(8, 8);
    // The margin of 3 leaves room for rounding in lossy coding. Reading the values as plain ink
    // amounts would fail by far: 255 of black would give a dark pixel.
    EXPECT_LE(GetRValue(c), 3);
    EXPECT_GE(GetGValue(c), 252);
    EXPECT_GE(GetBValue(c), 252);
}

}  // namespace
}  // namespace rovedaru

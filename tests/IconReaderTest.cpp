// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "LittleEndian.h"
#include "TestImages.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "TestNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace rovedaru {
namespace {

using test::InkBox;

// The one message expected for refused input here, whatever is wrong with it.
const QString kInvalid = QStringLiteral("Icon image is not valid");

QString IconPath(const std::string& relative) {
    return QStringLiteral(ROVEDARU_TEST_DATA "/ico/") + QString::fromStdString(relative);
}

// EXPECT does not stop the test: a file that cannot be opened is reported and comes back as an
// empty array.
QByteArray ReadIcon(const std::string& relative) {
    QFile file(IconPath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// The message DecodeIcon raises, or an empty string when it succeeds.
QString ErrorOf(const QByteArray& file) {
    // Only PlatformError becomes a message; another exception type passes through and fails the
    // calling test.
    try {
        (void)DecodeIcon(file);
        return {};
    } catch (const PlatformError& e) {
        return e.message();
    }
}

// Qt's own icon reader renders one entry over white, cut at 32 x 32.
QImage QtRendering(const std::string& relative, int entry) {
    QImageReader reader(IconPath(relative), "ico");
    EXPECT_TRUE(reader.jumpToImage(entry));
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    // The white ground shows where the entry is transparent, and the fixed size clips larger
    // entries, so the result compares directly with DecodeIcon's bitmap.
    QImage out(32, 32, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, image);
    return out;
}

// Premultiplied alpha in Qt's rendering loses a little precision.
constexpr int kTolerance = 3;

// One icon file and what must come out of it. A named picture is the reference if there is one;
// otherwise Qt's rendering of the entry is; with neither, only size, format and ink are checked.
struct CorpusCase {
    std::string file;
    int entry;    // the entry that should be drawn, in directory order; -1: Qt cannot read it
    QSize drawn;  // the entry's size cut at 32 x 32; white beyond
    std::string picture = {};  // where Qt misreads the entry: the picture it holds
};

void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

std::string CaseName(const testing::TestParamInfo<CorpusCase>& info) {
    return test::TestName(info.param.file.substr(0, info.param.file.rfind('.')));
}

class IconCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(IconCorpus, DrawsTheBestEntryOnWhite) {
    const CorpusCase& c = GetParam();
    const Bitmap bitmap = DecodeIcon(ReadIcon(c.file));
    ASSERT_EQ(bitmap.size(), QSize(32, 32));
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    const QRect ink = InkBox(bitmap);
    EXPECT_FALSE(ink.isEmpty());
    // The ink need not fill the drawn area, since the entry may have transparent edges, but ink
    // outside it means too much was drawn.
    EXPECT_TRUE(QRect(QPoint(0, 0), c.drawn).contains(ink)) << ink.width() << "x" << ink.height();
    if (!c.picture.empty()) {
        const QImage picture(QStringLiteral(ROVEDARU_TEST_DATA "/") + c.picture.c_str());
        EXPECT_TRUE(
            test::ImagesMatch(bitmap, picture.copy(0, 0, 32, 32), {.tolerance = kTolerance}));
    } else if (c.entry >= 0) {
        EXPECT_TRUE(
            test::ImagesMatch(bitmap, QtRendering(c.file, c.entry), {.tolerance = kTolerance}));
    }
}

// The entry numbers are the choices DecodeIcon has to make: a wrong pick shows as a mismatch with
// Qt's rendering of the listed entry.
const std::vector<CorpusCase> kGood = {
    {"good/imagers-bmp-24bpp-mask.ico", 0, {32, 32}},
    {"good/imagers-bmp-32bpp-alpha.ico", 0, {32, 32}},
    {"good/imagers-bmp-32bpp-conflicting-and-mask.ico", 0, {16, 16}},
    // Qt misplaces this entry's pixels. Its colour profile fills the mask's place.
    {"good/imagers-bmp_v5_with_icc.ico", -1, {32, 32}, "bmpsuite/ref/rgb24.png"},
    // 32 x 32 at 4, 8 and 32 bits: the deepest wins.
    {"good/imagers-multiple_entries_with_different_bit_depth.ico", 6, {32, 32}},
    {"good/imagers-png-32bpp-alpha.ico", 0, {32, 32}},
    {"good/imagers-smile.ico", 0, {32, 32}},
    {"good/imagers-two-entry-order-test.ico", 0, {32, 32}},
    {"good/pillow-black_and_white.ico", 0, {16, 16}},
    {"good/pillow-hopper.ico", 0, {16, 16}},
    {"good/pillow-hopper_draw.ico", 0, {16, 16}},
    {"good/pillow-hopper_mask.ico", 0, {16, 16}},
    {"good/pillow-pillow.ico", 2, {32, 32}},
    {"good/rustico-litexl.ico", 5, {32, 32}},
    {"good/rustico-ship.ico", 1, {32, 32}},
    {"good/tornado-favicon.ico", 0, {14, 16}},
};
INSTANTIATE_TEST_SUITE_P(Good, IconCorpus, testing::ValuesIn(kGood), CaseName);

const std::vector<CorpusCase> kQuestionable = {
    // The directory's byte count is too small; the image runs on to the file's end.
    {"questionable/imagers-Bad_smile-incorrect-image-length.ico", 0, {32, 32}},
    {"questionable/imagers-lenient-bpp.ico", 0, {32, 32}},
    {"questionable/imagers-png_l8.ico", 0, {32, 32}},
    {"questionable/imagers-png_rgb8.ico", 0, {32, 32}},
    {"questionable/imagers-truncated_mask_32bpp.ico", 0, {32, 32}},
    // The directory says 16 x 32; the bitmap's own header says 16 x 16.
    {"questionable/pillow-hopper_unexpected.ico", -1, {16, 16}},
};
INSTANTIATE_TEST_SUITE_P(Questionable, IconCorpus, testing::ValuesIn(kQuestionable), CaseName);

TEST(IconReader, BadFilesAreRefused) {
    const std::string files[] = {
        "imagers-crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico",
        "imagers-oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico",
        "imagers-oom-ff076e7064c13ec1f8e2c5bbbfb7a77a08db2361.ico",
        "pillow-decompression_bomb.ico",
    };
    for (const std::string& file : files)
        EXPECT_EQ(ErrorOf(ReadIcon("bad/" + file)), kInvalid) << file;
}

using test::PutLe16;
using test::PutLe32;

// A bitmap entry at 24 or 32 bits. Pixels are listed top row first; `masked`
// sets their AND bits. A row of `width` pixels is padded to 4 bytes.
struct Dib {
    int width = 2;
    int height = 2;
    // Goes into the headers as it stands. Pixels are laid out in 4 bytes at 32 and in 3 otherwise,
    // so an odd value such as 3 makes a deliberately broken entry.
    int bits = 32;
    std::vector<QRgb> pixels = {};  // ARGB; missing ones are opaque red
    std::vector<bool> masked = {};
    int dirSide = 0;  // the size the directory claims; 0: the real width
};

// Builds an entry's data: a 40-byte header, the colour rows, then the mask rows, both from the
// bottom row up.
QByteArray MakeDibData(const Dib& d) {
    QByteArray out;
    // An icon's bitmap header counts the mask as well, so it gives twice the image height.
    for (quint32 v : {40u, quint32(d.width), quint32(d.height * 2)}) PutLe32(out, v);
    PutLe16(out, 1);
    PutLe16(out, quint16(d.bits));
    for (int i = 0; i < 6; ++i) PutLe32(out, 0);
    auto pixel = [&d](int x, int y) {
        const size_t i = size_t(y * d.width + x);
        return i < d.pixels.size() ? d.pixels[i] : qRgb(255, 0, 0);
    };
    for (int y = d.height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < d.width; ++x) {
            const QRgb p = pixel(x, y);
            row.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
            if (d.bits == 32) row.append(char(qAlpha(p)));
        }
        // Pads to a multiple of 4: three pixels at 24 bits take 9 bytes, and -9 & 3 gives the 3
        // missing ones.
        out += row + QByteArray(-row.size() & 3, '\0');
    }
    for (int y = d.height - 1; y >= 0; --y) {
        // One bit for each pixel, rounded up to whole 32-bit words: a width of 40 gives 71 / 32 *
        // 4 = 8 bytes. The leftmost pixel has the highest bit of its byte.
        QByteArray row((d.width + 31) / 32 * 4, '\0');
        for (int x = 0; x < d.width; ++x)
            if (size_t(y * d.width + x) < d.masked.size() && d.masked[size_t(y * d.width + x)])
                row[x / 8] = char(row[x / 8] | 0x80 >> x % 8);
        out += row;
    }
    return out;
}

// Directory and data grow side by side and are joined at the end. body.size() is read before the
// data is added, so it is the offset of this entry within the data.
QByteArray MakeIcon(const std::vector<Dib>& dibs) {
    QByteArray head, body;
    PutLe16(head, 0);
    PutLe16(head, 1);
    PutLe16(head, quint16(dibs.size()));
    // Image data starts after the 6-byte file header and 16 bytes for each entry: at 22 for one,
    // at 38 for two.
    const quint32 dataAt = quint32(6 + 16 * dibs.size());
    for (const Dib& d : dibs) {
        const QByteArray data = MakeDibData(d);
        const int side = d.dirSide ? d.dirSide : d.width;
        head.append(char(side & 0xFF)).append(char(side & 0xFF)).append('\0').append('\0');
        PutLe16(head, 1);
        PutLe16(head, quint16(d.bits));
        PutLe32(head, quint32(data.size()));
        PutLe32(head, dataAt + quint32(body.size()));
        body += data;
    }
    return head + body;
}

TEST(IconReader, BrokenDirectoriesAreRefused) {
    const QByteArray good = MakeIcon({Dib{}});
    // Overwrites bytes in a copy without moving the rest, so the file length and the other fields
    // stay as in the good file.
    auto patched = [&good](int at, const QByteArray& bytes) {
        QByteArray copy = good;
        return copy.replace(at, bytes.size(), bytes);
    };
    struct Case {
        const char* name;
        QByteArray file;
    };
    // In this file the directory entry starts at 6, its data offset is at 18 and the bitmap header
    // is at 22; within that, width is at 4, height at 8, depth at 14 and compression at 16. The
    // count 64 fails because its directory would need 6 + 64 * 16 = 1030 bytes, while the file has
    // 86.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"header cut", good.left(5)},
        {"type 2", patched(2, QByteArray("\2\0", 2))},
        {"directory past the end", patched(4, QByteArray("\x40\0", 2))},
        {"no entries", patched(4, QByteArray("\0\0", 2))},
        {"entry data past the end", good.left(good.size() - 1)},
        {"entry offset past the end", patched(18, QByteArray("\0\0\0\x10", 4))},
        {"size past the limits", patched(22 + 4, QByteArray("\xff\xff\0\0", 4))},
        {"negative height", patched(22 + 8, QByteArray("\xfc\xff\xff\xff", 4))},
        {"three bits", patched(22 + 14, QByteArray("\3\0", 2))},
        {"run-length coded", patched(22 + 16, QByteArray("\2\0\0\0", 4))},
    };
    // The unchanged file must decode first; otherwise the refusals below would prove nothing about
    // the patches.
    ASSERT_EQ(ErrorOf(good), QString());
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.file), kInvalid) << c.name;
    EXPECT_EQ(ErrorOf(patched(2, QByteArray("\0\0", 2))), QString()) << "type 0";
}

// 40 x 24 and 24 x 40 count as equally large, so depth decides; with equal depth the earlier entry
// wins. A best entry that fails to decode is passed over for the next.
TEST(IconReader, PicksByTheSizeInTheEntryThenByDepth) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    struct Case {
        const char* name;
        std::vector<Dib> dibs;
        QSize drawn;
        TColor color;
    };
    const Case cases[] = {
        {"the directory's sizes are ignored",
         {{.width = 16, .height = 16, .pixels = std::vector(256, red), .dirSide = 32},
          {.width = 24, .height = 24, .pixels = std::vector(576, green), .dirSide = 48}},
         {24, 24},
         RGB(0, 255, 0)},
        {"deeper colour wins a tie",
         {{.width = 40, .height = 24, .bits = 24, .pixels = std::vector(960, red)},
          {.width = 24, .height = 40, .pixels = std::vector(960, blue)}},
         {24, 32},
         RGB(0, 0, 255)},
        {"first wins a full tie",
         {{.width = 8, .height = 8, .pixels = std::vector(64, green)},
          {.width = 8, .height = 8, .pixels = std::vector(64, blue)}},
         {8, 8},
         RGB(0, 255, 0)},
        {"a damaged best entry gives way",
         {{.width = 32, .height = 32, .bits = 3}, {.width = 4, .height = 4}},
         {4, 4},
         RGB(255, 0, 0)},
        {"larger than 32 is cut", {{.width = 40, .height = 33}}, {32, 32}, RGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = DecodeIcon(MakeIcon(c.dibs));
        // The drawn entry has one flat colour, so the ink box must equal the drawn area exactly,
        // and two opposite corners are enough to identify the entry chosen.
        EXPECT_EQ(InkBox(bitmap), QRect(QPoint(0, 0), c.drawn));
        EXPECT_EQ(bitmap.pixel(0, 0), c.color);
        EXPECT_EQ(bitmap.pixel(c.drawn.width() - 1, c.drawn.height() - 1), c.color);
    }
}

TEST(IconReader, DrawsThroughAlphaOrMask) {
    // The clear pixel keeps its blue, so drawing it without regard to alpha would show up as blue
    // instead of white.
    const QRgb opaque = qRgba(0, 0, 255, 255), clear = qRgba(0, 0, 255, 0);
    struct Case {
        const char* name;
        Dib dib;
        std::vector<TColor> row;  // the top row
    };
    // At alpha 128 the white ground keeps 255 - 128 = 127 of red and green, while blue is 255 in
    // both and stays 255. If all alpha bytes are zero, they count as absent.
    const Case cases[] = {
        {"mask at 24 bits",
         {.width = 3,
          .height = 1,
          .bits = 24,
          .pixels = {opaque, opaque, opaque},
          .masked = {false, true, false}},
         {RGB(0, 0, 255), clWhite, RGB(0, 0, 255)}},
        {"zero alpha everywhere means the mask decides",
         {.width = 3, .height = 1, .pixels = {clear, clear, clear}, .masked = {true, false, false}},
         {clWhite, RGB(0, 0, 255), RGB(0, 0, 255)}},
        {"alpha wins over the mask",
         {.width = 3,
          .height = 1,
          .pixels = {opaque, clear, qRgba(0, 0, 255, 128)},
          .masked = {true, false, false}},
         {RGB(0, 0, 255), clWhite, RGB(127, 127, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = DecodeIcon(MakeIcon({c.dib}));
        for (size_t x = 0; x < c.row.size(); ++x)
            EXPECT_EQ(bitmap.pixel(int(x), 0), c.row[x]) << "x " << x;
    }
}

TEST(IconReader, MissingMaskBitsAreOpaque) {
    // Every mask bit is set, but the entry ends after the mask's first row,
    // which is the bottom one; the top row has no mask and stays opaque.
    const Dib dib{.width = 2, .height = 2, .bits = 24, .masked = {true, true, true, true}};
    // With 2 pixels at 24 bits the data is 40 + 2 * 8 + 2 * 4 = 64 bytes. Cutting 4 takes the last
    // mask row, the top one, and leaves 60.
    QByteArray file = MakeIcon({dib});
    file.chop(4);
    // The directory must state the shorter length, or the entry would run past the end of the file
    // and be refused.
    test::SetLe32(file, 14, quint32(file.size() - 22));  // the entry's byte count
    const Bitmap bitmap = DecodeIcon(file);
    EXPECT_EQ(bitmap.pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(0, 1), clWhite);
    EXPECT_EQ(bitmap.pixel(1, 1), clWhite);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "MetafileBuilder.h"
#include "TestImages.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Decodes WMF and EMF data, from corpus files and from records built in memory, and judges the
// bitmaps by size, ink box, sampled pixels or refusal. Small helpers assemble the records, a
// builder wraps them in a file, DecodeMetafile plays them, and InkBox or NonWhite measures the
// result. Data that may be refused goes through DecodeOrReject, which lets a PlatformError pass
// but no other exception. The fixture holds one GUI application for its whole suite, since text
// records need Qt's fonts. It must be gone before the plain test MetafileWithoutGui runs, because
// that test asserts that no application exists.
class MetafileReader : public ::testing::Test {
protected:
    // Qt's fonts, which the text records use, need a GUI application.
    static void SetUpTestSuite() {
        // An application that already exists is used as it is. app_ then stays null, so the
        // teardown deletes nothing it does not own.
        if (!qGuiApp) app_ = new QGuiApplication(argc_, argv_);
    }
    static void TearDownTestSuite() {
        // Deleting it here, and not at program exit, clears QCoreApplication::instance() for the
        // test that needs none. Deleting a null pointer does nothing, so the case of a borrowed
        // application needs no check.
        delete app_;
        app_ = nullptr;
    }

private:
    // A writable array, because argv holds char* and not const char*.
    static inline char name_[] = "rovedaru_tests";
    static inline char* argv_[] = {name_, nullptr};
    // Qt keeps a reference to argc and the argv pointer for the application's whole life, so these
    // are static members and not locals of SetUpTestSuite.
    static inline int argc_ = 1;
    static inline QGuiApplication* app_ = nullptr;
};

// The one file of a corpus folder whose name ends so.
QByteArray Corpus(const char* folder, const char* ending) {
    // The folder is joined to a path fixed when the tests are built, so the working directory does
    // not matter.
    const QDir dir(QStringLiteral(ROVEDARU_TEST_DATA "/wmf-emf/") + folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + ending}, QDir::Files);
    // An ending that matches two files would make the choice depend on the listing, so it fails
    // the test. The check does not stop the caller: with several matches the first is read, with
    // none an empty array goes back.
    EXPECT_EQ(names.size(), 1) << folder << " *" << ending;
    return names.isEmpty() ? QByteArray() : ReadPictureFile(dir.filePath(names.front()));
}

// Pixels that are not white, counting no further than `enough`.
qint64 NonWhite(const Bitmap& bitmap, qint64 enough = std::numeric_limits<qint64>::max()) {
    // With a limit the result is capped: a caller passing 1000 gets 1000 for any picture with at
    // least that much ink, so compare with >= and do not read it as the full count.
    qint64 count = 0;
    const QImage& image = bitmap.image();
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb relies on the bitmap's image holding 32 bits per pixel. The mask
        // below drops the top byte, so alpha or filler bits cannot make a white pixel count as
        // ink.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF && ++count >= enough) return count;
    }
    return count;
}

// Decodes, or accepts the reader's error; anything else fails the test.
std::optional<Bitmap> DecodeOrReject(const QByteArray& data) {
    // Just PlatformError is caught. Any other exception leaves this function and fails the running
    // test, which is how a damaged file that upsets the decoder in another way shows up.
    try {
        return DecodeMetafile(data);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

// QRect's right() and bottom() are the last pixel inside, not one past it. A shape filling x from
// 24 up to 72 is therefore expected as 24 to 71. One pixel of slack on each edge absorbs rounding
// and smoothing.
void ExpectNear(const QRect& actual, const QRect& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1)
        << "ink " << actual.x() << "," << actual.y() << " " << actual.width() << "x"
        << actual.height();
    EXPECT_NEAR(actual.top(), expected.top(), 1);
    EXPECT_NEAR(actual.right(), expected.right(), 1);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1);
}

// ---------------------------------------------------------------- building metafiles

using test::ColorRef;
using test::Emf;
using test::EnhancedMetafile;
using test::PlaceableWmf;
using test::Wmf;

// An inch at 96 units per inch: a 96 x 96 picture whose units are its pixels.
QByteArray InchWmf(const std::vector<Wmf>& records) {
    // The two-point constructor is needed: right() and bottom() are then 96, and that is what the
    // builder writes. QRect(0, 0, 96, 96) would report 95 and shrink the box by a unit.
    return PlaceableWmf(QRect(QPoint(0, 0), QPoint(96, 96)), 96, records);
}

// EMF parameters are 32-bit words, so a float travels as its bit pattern; a plain conversion would
// turn 0.5 into 0.
quint32 F(float v) { return std::bit_cast<quint32>(v); }
// x goes in the low half and y in the high half. The masks keep the sign bits of a negative x from
// spilling into y. P16(50, 90) gives 0x005A0032.
quint32 P16(int x, int y) { return quint32(x & 0xFFFF) | quint32(y & 0xFFFF) << 16; }
// The high bit marks a stock object, which is selected without a create record. With no pen the
// outline adds nothing to the ink box, so the box is that of the fill alone.
constexpr quint32 kNullPen = 0x80000008;

// A BITMAPINFOHEADER of an uncompressed bitmap.
std::vector<quint32> InfoHeader(int width, int height, int bits) {
    // Ten words make the 40 bytes named in the first. The fourth packs two 16-bit fields, one
    // plane below and the bit depth above: 24 bits gives 0x00180001. The image size may stay 0 for
    // an uncompressed bitmap.
    return {40, quint32(width), quint32(height), quint32(1 | bits << 16), 0, 0, 0, 0, 0, 0};
}

// A 24-bit bitmap, bottom row first, stretched over (0, 0) to (side, side).
Emf StretchDiBits(int width, int height, int side, const std::vector<quint32>& pixels) {
    // Bounds, destination and source corners, source size, header and bits
    // placement, colour usage, raster operation, destination size.
    // clang-format off
    std::vector<quint32> params = {0, 0, 0, 0, 0, 0, 0, 0, quint32(width), quint32(height), 80,
                                   40, 120, quint32(4 * pixels.size()), 0, 0x00CC0020,
                                   quint32(side), quint32(side)};
    // clang-format on
    for (const quint32 v : InfoHeader(width, height, 24)) params.push_back(v);
    // The offsets above depend on this order. Eight bytes of type and size plus 18 parameters of 4
    // bytes put the bitmap header at 80, and its 40 bytes put the pixels at 120. Adding a
    // parameter means moving both offsets.
    params.insert(params.end(), pixels.begin(), pixels.end());
    return {81, params};
}

// ---------------------------------------------------------------- the corpus

struct CorpusCase {
    const char* folder;
    // Must pick out a single file within the folder, as Corpus checks.
    const char* ending;  // of the file name, which carries the source's prefix
    int width;
    int height;
    // When true the picture must be wholly white, so ink that starts to appear there fails the
    // test as surely as missing ink does elsewhere.
    bool drawsNothing = false;
};

// WMF: the placeable box at 96 dpi. EMF: the frame at 96 dpi.
const CorpusCase kCorpus[] = {
    {"wmf-placeable", "-drawing.wmf", 110, 110},
    {"wmf-placeable", "-test.wmf", 770, 649},
    {"wmf-placeable", "_ref.wmf", 1122, 794},
    {"wmf-placeable", "-2doorvan.wmf", 318, 115},
    {"wmf-placeable", "-Eg.wmf", 600, 300},
    {"wmf-placeable", "-anim0002.wmf", 395, 364},
    {"wmf-placeable", "-ant.wmf", 211, 137},
    {"wmf-placeable", "-arrow01.wmf", 169, 158},
    {"wmf-placeable", "-cell.wmf", 1055, 817},
    {"wmf-placeable", "-fjftest.wmf", 794, 1122},
    {"wmf-placeable", "-formula1.wmf", 222, 41},
    {"wmf-placeable", "-formula2.wmf", 175, 61},
    {"wmf-placeable", "-formula3.wmf", 656, 58},
    {"wmf-placeable", "-formula4.wmf", 245, 70},
    {"wmf-placeable", "-fulltest.wmf", 1056, 816},
    {"wmf-placeable", "-sample.wmf", 302, 272},
    {"wmf-placeable", "-sample2.wmf", 300, 129},
    {"emf", "-drawing.emf", 110, 110},
    {"emf", "-test.emf", 73, 71},
    {"emf", "-test-030.emf", 635, 762, true},  // empty bounds, nothing drawn
    {"emf", "-test-065.emf", 96, 96},
    {"emf", "-test-166.emf", 946, 657},
    {"emf", "-test-093.emf", 624, 468},
    {"emf", "-test-184.emf", 960, 720},
    {"emf", "-test-120.emf", 482, 239},
    {"emf", "_mm_text_ref.emf", 1122, 794},
    {"emf", "_mm_lometric_ref.emf", 1122, 794},
    {"emf", "f_ref.emf", 1122, 794},         // the all-records page
    {"emf", "_p_ref.emf", 1122, 794, true},  // drawn in EMF+ comments only
};

TEST_F(MetafileReader, LoadsTheCorpusAtItsSizeAndDrawsIt) {
    // One case's failed expectation does not stop the loop, so the trace is what tells which file
    // it was.
    for (const CorpusCase& c : kCorpus) {
        SCOPED_TRACE(c.ending);
        const Bitmap bitmap = DecodeMetafile(Corpus(c.folder, c.ending));
        // One pixel of slack, as the sizes come from physical units converted to 96 dpi and may
        // round either way.
        EXPECT_NEAR(bitmap.width(), c.width, 1);
        EXPECT_NEAR(bitmap.height(), c.height, 1);
        const qint64 area = qint64(bitmap.width()) * bitmap.height();
        if (c.drawsNothing) {
            EXPECT_EQ(NonWhite(bitmap), 0);  // EMF+ only, or no drawing records
        } else {
            // A thousandth of the picture, but no fewer than 50 pixels. 110 x 110 has 12100
            // pixels, a thousandth is 12, so 50 applies; 1122 x 794 has 890868 and needs 890.
            const qint64 enough = std::max<qint64>(50, area / 1000);
            // Counting stops at the threshold, so a picture that passes yields exactly `enough`,
            // not its full ink.
            const qint64 ink = NonWhite(bitmap, enough);
            EXPECT_GE(ink, enough);
            if (ink < enough) test::SaveForInspection(bitmap, QString::fromLatin1(c.ending));
        }
    }
}

// Both map-mode versions of one page come out alike.
TEST_F(MetafileReader, PlaysAMetricMapModeLikeTheDevicePixelOne) {
    const Bitmap text = DecodeMetafile(Corpus("emf", "_mm_text_ref.emf"));
    const Bitmap metric = DecodeMetafile(Corpus("emf", "_mm_lometric_ref.emf"));
    // The sizes must agree first, since scaling both to one fixed size would hide a difference.
    ASSERT_EQ(text.size(), metric.size());
    // Both pictures, about 1122 x 794, are brought to the same 1403 x 992. Smooth scaling blends
    // neighbouring pixels, which softens the small edge differences that rounding in the two map
    // modes can leave.
    const auto small = [](const Bitmap& b) {
        return b.image().scaled(1403, 992, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The allowance below works out as 1403 * 992 = 1391776, over 200 is 6958, less one is 6957
    // pixels.
    const QImage a = small(text);
    const QImage b = small(metric);
    // Fewer than one pixel in 200 differs by more than 96 over the three channels.
    EXPECT_TRUE(test::ImagesMatch(a, b,
                                  {.tolerance = 96,
                                   .allowedPixels = qint64(a.width()) * a.height() / 200 - 1,
                                   .sumChannels = true}));
}

// Either outcome is accepted for these files: a refusal with PlatformError, or a picture that has
// a size.
TEST_F(MetafileReader, RejectsOrSurvivesDamagedAndNonPlaceableFiles) {
    for (const char* folder : {"wmf-nonplaceable", "emf-bad"}) {
        const QDir dir(QStringLiteral(ROVEDARU_TEST_DATA "/wmf-emf/") + folder);
        const QStringList files = dir.entryList(QDir::Files);
        // An empty or missing folder would otherwise let the loop run no cases and pass.
        EXPECT_FALSE(files.isEmpty());
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            const auto bitmap = DecodeOrReject(ReadPictureFile(dir.filePath(name)));
            if (bitmap) {
                EXPECT_FALSE(bitmap->isEmpty());
            }
        }
    }
    // No size without the placeable header.
    EXPECT_THROW((void)DecodeMetafile(Corpus("wmf-nonplaceable", "-text.wmf")), PlatformError);
}

TEST_F(MetafileReader, RejectsWhatIsNoMetafileWithItsMessage) {
    QByteArray badChecksum = PlaceableWmf(QRect(QPoint(0, 0), QPoint(100, 100)), 96, {});
    // The checksum follows the 4-byte key and eight 16-bit words, so it starts at byte 20.
    // Flipping one bit there leaves the rest of the header valid, and the checksum is the sole
    // reason to refuse.
    badChecksum[20] = char(badChecksum[20] ^ 1);
    // The builder computes the checksum over the zero, so it matches, and what is wrong is that no
    // scale can be had from 0 units per inch.
    QByteArray noInch = PlaceableWmf(QRect(QPoint(0, 0), QPoint(100, 100)), 0, {});
    const QByteArray emf = EnhancedMetafile(QRect(0, 0, 10, 10), {});
    QByteArray badSignature = emf;
    // The signature starts at byte 40: type and size take 8 bytes, the bounds 16 and the frame 16.
    badSignature[40] = 'X';
    // Corners (0, 0) and (-1, -1) make a QRect of width and height 0, so the frame written is
    // empty too.
    const QByteArray emptyPicture = EnhancedMetafile(QRect(QPoint(0, 0), QPoint(-1, -1)), {});
    // The last entry cuts the file at 60 bytes, inside its 88-byte header.
    for (const QByteArray& data : {QByteArray(), QByteArray("GIF89a"), badChecksum, noInch,
                                   badSignature, emptyPicture, emf.left(60)}) {
        try {
            (void)DecodeMetafile(data);
            // Reached when nothing was thrown. The first eight bytes in hex tell which entry it
            // was, as far as they differ.
            ADD_FAILURE() << "accepted " << data.left(8).toHex().toStdString();
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Metafile is not valid"));
        }
    }
}

TEST_F(MetafileReader, KnowsEmfDataByContentWhateverTheFileName) {
    const QString path = QStringLiteral(ROVEDARU_TEST_OUTPUT "/enhanced-data.wmf");
    // The folder must exist before the file is opened, as QFile does not create it.
    QDir().mkpath(QStringLiteral(ROVEDARU_TEST_OUTPUT));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // No pen or brush is selected, so the rectangle is drawn with the defaults of a new device
    // context, whose black outline supplies the ink checked below.
    file.write(EnhancedMetafile(QRect(0, 0, 30, 20), {{43, {5, 5, 25, 15}}}));
    // The bytes must reach the disk before LoadPictureFile opens the same path through its own
    // handle.
    file.close();
    const Bitmap bitmap = LoadPictureFile(path);
    EXPECT_EQ(bitmap.size(), QSize(30, 20));
    EXPECT_GT(NonWhite(bitmap), 0);
}

// ---------------------------------------------------------------- WMF drawing

// A red brush and no pen, then a rectangle on (left, top, right, bottom).
std::vector<Wmf> RedRectangle(const QRect& r) {
    // Style, colour as two words, hatch. ColorRef(255, 0, 0) packs red and green in one word and
    // blue in the next, giving 255, 0.
    std::vector<int> brush = {0};
    for (const int w : ColorRef(255, 0, 0)) brush.push_back(w);
    brush.push_back(0);
    // The brush lands in slot 0 and the pen in slot 1, as the select records assume. Setup records
    // played before these must therefore not create objects. The rectangle's parameters run
    // backwards: bottom, right, top, left.
    return {{0x02FC, brush},
            {0x012D, {0}},
            {0x02FA, {5, 0, 0, 0, 0}},
            {0x012D, {1}},
            {0x041B, {r.bottom(), r.right(), r.top(), r.left()}}};
}

struct WmfCase {
    const char* name;
    // WMF stores these pairs y first: {0, 500} is y 0 and x 500.
    std::vector<Wmf> setup;  // mapping records before the rectangle
    QRect logical;           // left, top, right, bottom
    // In pixels with the last one included, so 750 units, which map to 72, end at 71.
    QRect expected;          // ink on the 96 x 96 picture
};

// Without mapping records a unit is 96/1000 pixel: 250 to 750 covers 24 to 72. With origin -500
// and extent 2000, 0 maps to (0 + 500) * 96 / 2000 = 24 and 500 to 48. With y origin 1000 and
// extent -1000, y 400 maps to 57.6 and y 100 to 86.4, so the larger y lies higher. In the
// isotropic case x has scale 1/2 and y scale 1; both take 1/2, and 1000 units cover 48 pixels.
TEST_F(MetafileReader, MapsTheWmfWindowOntoThePlaceableBox) {
    // A box of 1000 units at 1000 units per inch: 96 x 96 pixels.
    // clang-format off
    const std::vector<WmfCase> cases = {
        {"the box is the first window", {}, QRect(QPoint(250, 250), QPoint(750, 750)),
         QRect(QPoint(24, 24), QPoint(71, 71))},
        {"the records' window fills the box",
         {{0x020B, {-500, -500}}, {0x020C, {2000, 2000}}},
         QRect(QPoint(0, 0), QPoint(500, 500)), QRect(QPoint(24, 24), QPoint(47, 47))},
        {"a negative extent turns y up",
         {{0x020B, {1000, 0}}, {0x020C, {-1000, 1000}}},
         QRect(QPoint(100, 100), QPoint(300, 400)), QRect(QPoint(9, 57), QPoint(28, 86))},
        {"an offset window origin",
         {{0x020B, {0, 0}}, {0x020F, {0, 100}}},
         QRect(QPoint(100, 0), QPoint(600, 500)), QRect(QPoint(0, 0), QPoint(47, 47))},
        {"the viewport places the window",
         {{0x020C, {1000, 1000}}, {0x020D, {0, 500}}, {0x020E, {500, 500}}},
         QRect(QPoint(0, 0), QPoint(1000, 1000)), QRect(QPoint(48, 0), QPoint(95, 47))},
        {"isotropic units shrink to the smaller scale",
         {{0x0103, {7}}, {0x020C, {1000, 2000}}, {0x020E, {1000, 1000}}},
         QRect(QPoint(0, 0), QPoint(1000, 1000)), QRect(QPoint(0, 0), QPoint(47, 47))},
        {"restoring the state restores the window",
         {{0x001E, {}}, {0x020C, {2000, 2000}}, {0x0127, {-1}}},
         QRect(QPoint(250, 250), QPoint(750, 750)), QRect(QPoint(24, 24), QPoint(71, 71))},
    };
    // clang-format on
    for (const WmfCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Wmf> records = c.setup;
        // The rectangle goes last, as a mapping record affects what is played after it.
        for (const Wmf& r : RedRectangle(c.logical)) records.push_back(r);
        const Bitmap bitmap =
            DecodeMetafile(PlaceableWmf(QRect(QPoint(0, 0), QPoint(1000, 1000)), 1000, records));
        // Stops here on a wrong size, as the expected boxes hold for a 96 x 96 picture.
        ASSERT_EQ(bitmap.size(), QSize(96, 96));
        ExpectNear(test::InkBox(bitmap), c.expected);
        // The ink box alone would also match an outline; the centre pixel shows that the shape is
        // filled and with the selected brush.
        EXPECT_EQ(bitmap.pixel(c.expected.center().x(), c.expected.center().y()), clRed);
    }
}

TEST_F(MetafileReader, FillsTheLowestFreeObjectSlot) {
    const auto brush = [](int r, int g, int b) {
        std::vector<int> words = {0};
        for (const int w : ColorRef(r, g, b)) words.push_back(w);
        words.push_back(0);
        return Wmf{0x02FC, words};
    };
    // clang-format off
    const std::vector<Wmf> records = {
        brush(0, 0, 255),  // slot 0
        brush(0, 255, 0),  // slot 1
        {0x01F0, {0}},     // frees slot 0
        brush(255, 0, 0),  // slot 0 again, not 2
        {0x012D, {1}},
        {0x012D, {0}},
        {0x041B, {75, 75, 25, 25}},
    };
    // clang-format on
    const Bitmap bitmap = DecodeMetafile(InchWmf(records));
    // Slot 1 is selected first to tell the outcomes apart: had the red brush gone to slot 2, slot
    // 0 would be empty and could not supply red here.
    EXPECT_EQ(bitmap.pixel(50, 50), clRed);
    // Outside the rectangle from 25 to 75, so it must keep the white background.
    EXPECT_EQ(bitmap.pixel(10, 10), clWhite);
}

// ---------------------------------------------------------------- EMF drawing

struct EmfCase {
    const char* name;
    // In device pixels; its size is the picture's size.
    QRect bounds;
    std::vector<Emf> records;  // after a green brush and the null pen are selected
    // Counted from the picture's own corner, not the device's: with bounds starting at 100, a
    // rectangle from 120 is expected at 20.
    QRect expected;
};

// The window of 200 on a viewport of 100 halves 40 and 160 to 20 and 80. The world transform
// halves and then shifts x by 50, so 0 to 80 becomes 50 to 90. In tenths of a millimetre 100 units
// are 10 mm, or 37.8 pixels at 96 dpi; with y up from a viewport origin at 100, they reach from
// 100 up to 62.2.
TEST_F(MetafileReader, MapsEmfCoordinatesThroughModeWindowViewportAndWorld) {
    const QRect page(0, 0, 100, 100);
    // Drawn once directly and once as a path, with the same box expected, so the two routes are
    // held to each other.
    const Emf triangle{86, {0, 0, 0, 0, 3, P16(10, 10), P16(90, 10), P16(50, 90)}};
    const std::vector<EmfCase> cases = {
        {"a polygon", page, {triangle}, QRect(QPoint(10, 10), QPoint(89, 89))},
        {"a polygon through a path",
         page,
         {{59, {}},
          {27, {10, 10}},
          {54, {90, 10}},
          {54, {50, 90}},
          {61, {}},
          {60, {}},
          {62, {0, 0, 0, 0}}},
         QRect(QPoint(10, 10), QPoint(89, 89))},
        {"anisotropic window and viewport",
         page,
         {{17, {8}}, {9, {200, 200}}, {11, {100, 100}}, {43, {40, 40, 160, 160}}},
         QRect(QPoint(20, 20), QPoint(79, 79))},
        {"the world transform",
         page,
         {{35, {F(0.5f), 0, 0, F(0.5f), F(50), 0}}, {43, {0, 0, 80, 80}}},
         QRect(QPoint(50, 0), QPoint(89, 39))},
        {"the bounds' corner is the picture's",
         QRect(100, 100, 100, 100),
         {{43, {120, 120, 180, 180}}},
         QRect(QPoint(20, 20), QPoint(79, 79))},
        {"tenths of a millimetre with y up",
         page,
         {{17, {2}}, {12, {0, 100}}, {43, {0, 0, 100, 100}}},
         QRect(QPoint(0, 62), QPoint(37, 99))},
    };
    for (const EmfCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Common opening: create the green brush as handle 1, select it, then select the null pen.
        // A case's own records follow and need not set up either.
        std::vector<Emf> records = {{39, {1, 0, 0x00FF00, 0}}, {37, {1}}, {37, {kNullPen}}};
        records.insert(records.end(), c.records.begin(), c.records.end());
        const Bitmap bitmap = DecodeMetafile(EnhancedMetafile(c.bounds, records));
        ASSERT_EQ(bitmap.size(), c.bounds.size());
        ExpectNear(test::InkBox(bitmap), c.expected);
        // Five pixels above the centre is still inside the triangle as well as the rectangles: for
        // the triangle that is (49, 44), where it spans x 27 to 73.
        const QPoint inside = c.expected.center() - QPoint(0, 5);
        EXPECT_EQ(bitmap.pixel(inside.x(), inside.y()), RGB(0, 255, 0));
    }
}

TEST_F(MetafileReader, DrawsEmbeddedBitmapsBottomRowFirst) {
    // 2 x 2 pixels at 24 bits, rows padded to 8 bytes: red, green below; blue, white above.
    const Emf record = StretchDiBits(2, 2, 100, {0x00FF0000, 0x000000FF, 0xFF0000FF, 0x0000FFFF});
    // Read as little-endian bytes, 0x00FF0000 and 0x000000FF are 00 00 FF, 00 FF 00 and two bytes
    // of padding: red and green in blue-green-red order. They form the first stored row, which
    // must come out at the bottom.
    const Bitmap bitmap = DecodeMetafile(EnhancedMetafile(QRect(0, 0, 100, 100), {record}));
    // Each source pixel covers 50 x 50 here, and the samples lie 30 from the seams at 50. The
    // slack of 40 per channel leaves room for blending when the bitmap is stretched.
    const auto near = [&](int x, int y, TColor expected) {
        const TColor c = bitmap.pixel(x, y);
        EXPECT_NEAR(GetRValue(c), GetRValue(expected), 40) << x << "," << y;
        EXPECT_NEAR(GetGValue(c), GetGValue(expected), 40) << x << "," << y;
        EXPECT_NEAR(GetBValue(c), GetBValue(expected), 40) << x << "," << y;
    };
    near(20, 80, RGB(255, 0, 0));
    near(80, 80, RGB(0, 255, 0));
    near(20, 20, RGB(0, 0, 255));
    near(80, 20, RGB(255, 255, 255));
}

// "HH" in a font 30 units high, on a base line at y 60 from x 10, in a 100 x
// 100 picture.
QByteArray TextEmf() {
    // clang-format off
    std::vector<quint32> font = {1, quint32(-30), 0, 0, 0, 400, 0, 0, 'A' | 'r' << 16,
                                 'i' | 'a' << 16, 'l'};
    // clang-format on
    font.resize(24);  // the rest of the 32-character face name
    // Bounds, graphics mode, scales, reference, length, offset, options,
    // rectangle, no advances, the string.
    // clang-format off
    const std::vector<quint32> text = {0, 0, 0, 0, 1, 0, 0, 10, 60, 2, 76, 0, 0, 0, 0, 0, 0,
                                       'H' | 'H' << 16};
    // clang-format on
    return EnhancedMetafile(QRect(0, 0, 100, 100),
                            {{82, font}, {37, {1}}, {22, {24}}, {18, {1}}, {84, text}});
}

TEST_F(MetafileReader, DrawsTextAtItsReferencePoint) {
    const Bitmap bitmap = DecodeMetafile(TextEmf());
    const QRect ink = test::InkBox(bitmap);
    // An empty box has no meaningful edges, so the checks below would say nothing.
    ASSERT_FALSE(ink.isEmpty());
    // The reference point is (10, 60), with a pixel allowed for smoothing. H has no part below the
    // base line, so ink ending by 61 shows that y 60 was taken as the base line and not the top.
    // The font height of 30 bounds the top at 60 - 30.
    EXPECT_GE(ink.left(), 9);
    EXPECT_LE(ink.bottom(), 61);
    EXPECT_GE(ink.top(), 30);
    EXPECT_GT(ink.width(), 15);
}

// Qt's fonts need a GUI application: with none, or a core application only,
// the text is left out and the rest drawn, and nothing aborts.
TEST(MetafileWithoutGui, LeavesTheTextOut) {
    // Not a fixture test, as the fixture would create the GUI application. If one is still alive
    // the case cannot be tested, so it stops here.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(NonWhite(DecodeMetafile(TextEmf())), 0);
    char name[] = "rovedaru_tests";
    // These locals are declared before the application and so outlive it, as the application goes
    // on referring to them.
    char* argv[] = {name, nullptr};
    int argc = 1;
    const QCoreApplication app(argc, argv);
    // Repeated with a core application: an instance now exists, yet it is no GUI one, so a bare
    // test for an instance would not be enough to allow text.
    EXPECT_EQ(NonWhite(DecodeMetafile(TextEmf())), 0);
    // Shows that leaving out the text does not drop the rest of the picture.
    const Bitmap drawing = DecodeMetafile(Corpus("wmf-placeable", "-Eg.wmf"));  // text on shapes
    EXPECT_GE(NonWhite(drawing, 1000), 1000);
}

// ---------------------------------------------------------------- hostile input

TEST_F(MetafileReader, SurvivesTruncationAtEveryEighth) {
    const std::pair<const char*, const char*> files[] = {
        {"wmf-placeable", "-sample.wmf"}, {"emf", "-test-093.emf"}, {"emf", "-test.emf"}};
    for (const auto& [folder, file] : files) {
        const QByteArray data = Corpus(folder, file);
        // The complete file must decode; its size is what the shortened ones are measured against.
        const Bitmap whole = DecodeMetafile(data);
        for (int eighth = 1; eighth < 8; ++eighth) {
            SCOPED_TRACE(std::string(file) + " " + std::to_string(eighth) + "/8");
            // Multiplying before dividing keeps the cut exact to the byte: 1001 bytes at 3/8 gives
            // 375.
            const auto bitmap = DecodeOrReject(data.left(data.size() * eighth / 8));
            if (bitmap) {
                // The size comes from the header at the front, so a shortened file that is
                // accepted may lose drawing but not change its size.
                EXPECT_EQ(bitmap->size(), whole.size());
            }
        }
    }
}

// A size of 0 gives no distance to the next record, so a reader that stepped by it would stay in
// place for ever. The third member replaces the size the builder would compute. Playback ends
// there without an error, and the rectangle, whose default outline would leave ink, is not drawn.
TEST_F(MetafileReader, StopsAtRecordsOfSizeZero) {
    const Bitmap wmf = DecodeMetafile(InchWmf({{0x041B, {50, 50, 10, 10}, 0}}));
    EXPECT_EQ(wmf.size(), QSize(96, 96));
    EXPECT_EQ(NonWhite(wmf), 0);
    const Bitmap emf =
        DecodeMetafile(EnhancedMetafile(QRect(0, 0, 10, 10), {{43, {0, 0, 5, 5}, 0}}));
    EXPECT_EQ(emf.size(), QSize(10, 10));
    EXPECT_EQ(NonWhite(emf), 0);
}

TEST_F(MetafileReader, IgnoresCountsAndSizesBeyondTheRecord) {
    // Near the top of the 32-bit range, so that adding even a small offset wraps: 0xFFFFFFF0 + 40
    // is 24, which would pass a bounds check done in 32 bits. The count 0x40000001 below does the
    // same when multiplied by 4, giving 4.
    const quint32 huge = 0xFFFFFFF0;
    // clang-format off
    const std::vector<Emf> emfCases[] = {
        {{3, {0, 0, 0, 0, 0xFFFFFFFF, 1, 2}}},                    // polygon count
        {{91, {0, 0, 0, 0, 0x40000001, 0xFFFFFFFF, 1, 2}}},       // poly-polygon counts
        {{8, {0, 0, 0, 0, 2, 3, 0xFFFFFFFF, 4, 1, 1, 2, 2, 3, 3}}},  // counts past the total
        {{84, {0, 0, 0, 0, 1, 0, 0, 5, 5, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, huge, 0}}},  // text
        {{75, {huge, 5, 32, 1, 0x10000000, 0}}},                  // clip region
        {{81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, huge, 40, huge, 16, 0, 0xCC0020, 10, 10}}},
        {{95, {1, 0, 0, 0, 0, 7, 1, 0, 0, 0, 0xFFFFFFFF}}, {37, {1}}, {54, {9, 9}}},  // pen style
        {{35, {F(std::numeric_limits<float>::infinity()), 0, 0, F(NAN), 0, 0}}, {43, {0, 0, 9, 9}}},
        {{36, {F(1e30f), 0, 0, F(1e30f), 0, 0, 2}}, {43, {0, 0, 9, 9}}, {42, {0, 0, 9, 9}}},
        {{17, {8}}, {9, {1, 1}}, {11, {0x7FFFFFFF, 0x7FFFFFFF}}, {54, {0x7FFFFFFF, 0x7FFFFFFF}}},
        {{44, {0x80000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}}},
        {{45, {0, 0, 10, 10, F(NAN), 0, 5, 5}}, {41, {5, 5, 3, F(NAN), F(1e30f)}}},
        {{37, {0x12345678}}, {40, {0xFFFFFFFF}}, {34, {0x80000000}}, {34, {0x7FFFFFFF}}},
        {{43, {0, 0, 5, 5}, huge}},                                // record past the data
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(emfCases); ++i) {
        SCOPED_TRACE("EMF case " + std::to_string(i));
        // A case passes when decoding returns normally with the header's size. What was drawn is
        // not compared, as some cases hold valid records after the bad one.
        const Bitmap bitmap = DecodeMetafile(EnhancedMetafile(QRect(0, 0, 10, 10), emfCases[i]));
        EXPECT_EQ(bitmap.size(), QSize(10, 10));
    }
    // clang-format off
    const std::vector<Wmf> wmfCases[] = {
        {{0x0324, {-1, 1, 2}}},                                   // negative count
        {{0x0325, {32767, 1, 2}}},                                // count past the record
        {{0x0538, {65535, 3, 3}}},                                // polygon counts
        {{0x0A32, {5, 5, 32767, 6, 0, 0, 9, 9}}},                 // text length
        {{0x0521, {-3, 0}}},
        {{0x0F43, {0x20, 0xCC, 0, 2, 2, 0, 0, 50, 50, 0, 0, 40, 0}}},  // a bitmap header cut short
        {{0x020C, {0, 0}}, {0x041B, {9, 9, 0, 0}}, {0x0410, {0, 1, 0, 1}}},  // zero extents
        {{0x0127, {-32768}}, {0x012D, {65535}}, {0x01F0, {65535}}},
        {{0x041B, {50, 50, 10, 10}, 0x7FFFFFFF}},                 // record past the data
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(wmfCases); ++i) {
        SCOPED_TRACE("WMF case " + std::to_string(i));
        // Built on the 96 x 96 box, so a bad count or extent in a record must not alter the
        // picture's size.
        const Bitmap bitmap = DecodeMetafile(InchWmf(wmfCases[i]));
        EXPECT_EQ(bitmap.size(), QSize(96, 96));
    }
}

TEST_F(MetafileReader, SkipsBitmapsClaimingAHugeSize) {
    // 100000 x 100000 pixels at 24 bits with a few bytes of pixels.
    const Emf emf = StretchDiBits(100000, 100000, 50, {0, 0, 0, 0});
    const Bitmap fromEmf = DecodeMetafile(EnhancedMetafile(QRect(0, 0, 50, 50), {emf}));
    // The few bytes supplied are zeros, which is black at 24 bits, so drawing even part of them
    // would count as ink.
    EXPECT_EQ(NonWhite(fromEmf), 0);

    // The record's own source size has 16-bit fields: 100000 is 0x186A0, whose low word 0x86A0
    // reads as -31072 when signed. The full size stands in the bitmap header added next.
    std::vector<int> wmf = {0x20, 0xCC, 0, -31072, -31072, 0, 0, 50, 50, 0, 0};
    for (const quint32 v : InfoHeader(100000, 100000, 24)) {
        // WMF parameters are 16-bit words, so each header field is split, low half first.
        wmf.push_back(int(v & 0xFFFF));
        wmf.push_back(int(v >> 16));
    }
    const Bitmap fromWmf = DecodeMetafile(InchWmf({{0x0F43, wmf}}));
    EXPECT_EQ(NonWhite(fromWmf), 0);

    // The picture itself that large is refused before any allocation.
    EXPECT_THROW((void)DecodeMetafile(EnhancedMetafile(QRect(0, 0, 100000, 100000), {})),
                 PlatformError);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QImage>

#include "ImageCompare.h"
#include "LittleEndian.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace rovedaru {
namespace {

// Feeds bitmap files to DecodeBmp and checks that each gives the expected picture or is refused
// with PlatformError. Files from the data directory are compared with reference images, or by size
// where no reference applies; further tests use damaged files and copies cut short. Small files
// made in memory cover the cases where exact bytes matter: a test fills a Header, MakeBmp turns it
// into bytes, DecodeBmp reads them, and Render turns the picture into rows of characters to
// compare. The tests share constants and helpers but no changing state, so their order doesn't
// matter.
QString DataPath(const std::string& relative) {
    return QStringLiteral(ROVEDARU_TEST_DATA "/bmpsuite/") + QString::fromStdString(relative);
}

// A file that can't be opened is recorded as a failure but doesn't stop the caller, which carries
// on with an empty array.
QByteArray ReadData(const std::string& relative) {
    QFile file(DataPath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return file.readAll();
}

// Scaling 5- or 6-bit channels to 8 bits may round either way.
constexpr int kTolerance = 2;

struct CorpusCase {
    // Path below the data directory, folder included; without its extension it also supplies the
    // name of the test.
    std::string file;
    // When false, decoding must throw PlatformError and the references are not looked at.
    bool loads;
    std::vector<std::string> references;  // any one may match; none: only the size is known
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// CorpusCase. Failures then show the file name instead of the object's raw bytes.
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

// Cuts at the last dot, so "g/pal8.bmp" is passed on as "g/pal8". Keeping the folder keeps files
// of the same name in two folders apart.
std::string CaseName(const testing::TestParamInfo<CorpusCase>& info) {
    return test::TestName(info.param.file.substr(0, info.param.file.rfind('.')));
}

class BmpCorpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(BmpCorpus, LoadsAsAReferenceOrIsRefused) {
    const CorpusCase& c = GetParam();
    const QByteArray file = ReadData(c.file);
    // Stops on a missing or empty file. DecodeBmp refuses empty input, so a case that expects a
    // refusal would otherwise be satisfied by a file with nothing in it.
    ASSERT_FALSE(file.isEmpty());
    if (!c.loads) {
        EXPECT_THROW((void)DecodeBmp(file), PlatformError);
        return;
    }
    const Bitmap bitmap = DecodeBmp(file);
    // The decoded picture has one layout whatever the depth of the file: 1-bit and 32-bit files
    // alike come out as Device over RGB32.
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(bitmap.image().format(), QImage::Format_RGB32);
    // A file that loads but has no reference can't be compared by its pixels, so the case ends
    // after checking the size, 127 x 64.
    if (c.references.empty()) {
        EXPECT_EQ(bitmap.size(), QSize(127, 64));
        return;
    }
    // Only the pixels a reference shows opaque are compared.
    bool matched = false;
    // A reference that doesn't match is not a failure by itself. Its message is kept and shown if
    // no reference matches, so the report tells how each of them differed.
    std::string mismatches;
    for (const std::string& ref : c.references) {
        const QImage reference(DataPath("ref/" + ref));
        // An unreadable reference ends the case here, so that a lost file isn't reported as a
        // decoding difference.
        ASSERT_FALSE(reference.isNull()) << ref;
        const testing::AssertionResult match = test::ImagesMatch(
            bitmap, reference,
            {.tolerance = kTolerance, .opaqueOnly = true, .name = QString::fromStdString(ref)});
        matched = matched || match;
        if (!match) mismatches += "\n" + ref + ": " + match.message();
    }
    EXPECT_TRUE(matched) << "no reference matches" << mismatches;
}

// Files that store one picture in different ways share a reference. Plain, run-length, top-down
// and OS/2 forms of pal8 must all decode to pal8.png, so a fault in one path shows against the
// others.
const std::vector<CorpusCase> kGood = {
    {"g/pal1.bmp", true, {"pal1.png"}},
    {"g/pal1bg.bmp", true, {"pal1bg.png"}},
    {"g/pal1wb.bmp", true, {"pal1.png"}},
    {"g/pal4.bmp", true, {"pal4.png"}},
    {"g/pal4gs.bmp", true, {"pal4gs.png"}},
    {"g/pal4rle.bmp", true, {"pal4.png"}},
    {"g/pal8-0.bmp", true, {"pal8.png"}},
    {"g/pal8.bmp", true, {"pal8.png"}},
    {"g/pal8gs.bmp", true, {"pal8gs.png"}},
    {"g/pal8nonsquare.bmp", true, {"pal8nonsquare-e.png"}},
    {"g/pal8os2.bmp", true, {"pal8.png"}},
    {"g/pal8rle.bmp", true, {"pal8.png"}},
    {"g/pal8topdown.bmp", true, {"pal8.png"}},
    {"g/pal8v4.bmp", true, {"pal8.png"}},
    {"g/pal8v5.bmp", true, {"pal8.png"}},
    {"g/pal8w124.bmp", true, {"pal8w124.png"}},
    {"g/pal8w125.bmp", true, {"pal8w125.png"}},
    {"g/pal8w126.bmp", true, {"pal8w126.png"}},
    {"g/rgb16-565.bmp", true, {"rgb16-565.png"}},
    {"g/rgb16-565pal.bmp", true, {"rgb16-565.png"}},
    {"g/rgb16.bmp", true, {"rgb16.png"}},
    {"g/rgb16bfdef.bmp", true, {"rgb16.png"}},
    {"g/rgb24.bmp", true, {"rgb24.png"}},
    {"g/rgb24pal.bmp", true, {"rgb24.png"}},
    {"g/rgb32.bmp", true, {"rgb24.png"}},
    {"g/rgb32bf.bmp", true, {"rgb24.png"}},
    {"g/rgb32bfdef.bmp", true, {"rgb24.png"}},
};
INSTANTIATE_TEST_SUITE_P(Good, BmpCorpus, testing::ValuesIn(kGood), CaseName);

// Unwritten run-length pixels are black, so the "-b" renderings apply.
const std::vector<CorpusCase> kQuestionable = {
    {"q/pal1huffmsb.bmp", false, {}},
    {"q/pal1p1.bmp", true, {"pal1p1.png"}},
    {"q/pal2.bmp", true, {"pal2.png"}},
    {"q/pal2color.bmp", true, {"pal2color.png"}},
    {"q/pal4rlecut.bmp", true, {"pal4rlecut-b.png"}},
    {"q/pal4rletrns.bmp", true, {"pal4rletrns-b.png"}},
    {"q/pal8offs.bmp", true, {"pal8.png"}},
    {"q/pal8os2-hs.bmp", true, {"pal8.png"}},
    {"q/pal8os2-sz.bmp", true, {"pal8.png"}},
    {"q/pal8os2sp.bmp", true, {"pal8.png"}},
    {"q/pal8os2v2-16.bmp", true, {"pal8.png"}},
    {"q/pal8os2v2-40sz.bmp", true, {"pal8.png"}},
    {"q/pal8os2v2-sz.bmp", true, {"pal8.png"}},
    {"q/pal8os2v2.bmp", true, {"pal8.png"}},
    {"q/pal8oversizepal.bmp", true, {"pal8.png"}},
    {"q/pal8rlecut.bmp", true, {"pal8rlecut-b.png"}},
    {"q/pal8rletrns.bmp", true, {"pal8rletrns-b.png"}},
    {"q/rgb16-231.bmp", true, {"rgb16-231.png"}},
    {"q/rgb16-3103.bmp", true, {"rgb16-3103.png"}},
    {"q/rgb16faketrns.bmp", true, {"rgb16.png"}},
    {"q/rgb24jpeg.bmp", false, {}},
    {"q/rgb24largepal.bmp", true, {"rgb24.png"}},
    {"q/rgb24lprof.bmp", true, {"rgb24.png"}},
    {"q/rgb24png.bmp", false, {}},
    {"q/rgb24prof.bmp", true, {"rgb24.png"}},
    // Colour profiles are not applied; this one swaps red and green.
    {"q/rgb24prof2.bmp", true, {}},
    {"q/rgb24rle24.bmp", false, {}},
    {"q/rgb32-111110.bmp", true, {"rgb24.png"}},
    {"q/rgb32-7187.bmp", true, {"rgb32-7187.png"}},
    {"q/rgb32-xbgr.bmp", true, {"rgb24.png"}},
    {"q/rgb32fakealpha.bmp", true, {"rgb24.png"}},
    {"q/rgb32h52.bmp", true, {"rgb24.png"}},
    {"q/rgba16-1924.bmp", true, {"rgba16-1924.png"}},
    {"q/rgba16-4444.bmp", true, {"rgba16-4444.png"}},
    {"q/rgba16-5551.bmp", true, {"rgba16-5551.png"}},
    {"q/rgba32-1.bmp", true, {"rgba32.png"}},
    {"q/rgba32-1010102.bmp", true, {"rgba32-1010102.png"}},
    {"q/rgba32-2.bmp", true, {"rgba32.png"}},
    {"q/rgba32-61754.bmp", true, {"rgba32-61754.png"}},
    {"q/rgba32-81284.bmp", true, {"rgba32-81284.png"}},
    {"q/rgba32abf.bmp", true, {"rgba32.png"}},
    {"q/rgba32h56.bmp", true, {"rgba32.png"}},
    {"q/rgba64.bmp", false, {}},
    {"x/ba-bm.bmp", false, {}},
};
INSTANTIATE_TEST_SUITE_P(Questionable, BmpCorpus, testing::ValuesIn(kQuestionable), CaseName);

// Damaged files either fail or give a picture of the declared size.
TEST(BmpReader, BadFilesAreRefusedOrHarmless) {
    struct Case {
        std::string file;
        // True means that decoding must throw; false means that it must give a 127 x 64 picture,
        // whose pixels are not checked.
        bool refused;
    };
    const Case cases[] = {
        {"badbitcount.bmp", true},     {"badbitssize.bmp", false}, {"baddens1.bmp", false},
        {"baddens2.bmp", false},       {"badfilesize.bmp", false}, {"badheadersize.bmp", true},
        {"badpalettesize.bmp", false}, {"badplanes.bmp", true},    {"badrle.bmp", false},
        {"badrle4.bmp", false},        {"badrle4bis.bmp", false},  {"badrle4ter.bmp", false},
        {"badrlebis.bmp", false},      {"badrleter.bmp", false},   {"badwidth.bmp", true},
        {"pal8badindex.bmp", false},   {"reallybig.bmp", true},    {"rgb16-880.bmp", false},
        {"rletopdown.bmp", true},      {"shortfile.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = ReadData("b/" + c.file);
        try {
            const Bitmap bitmap = DecodeBmp(file);
            // Reached when decoding returned, so a case marked as refused fails here. An exception
            // other than PlatformError isn't caught below and fails the test as well.
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(bitmap.size(), QSize(127, 64));
        } catch (const PlatformError&) {
            EXPECT_TRUE(c.refused);
        }
    }
}

TEST(BmpReader, CutFilesAreRefusedOrGiveTheFullSize) {
    const std::string files[] = {"g/pal8.bmp",    "g/rgb24.bmp",   "g/rgb16-565.bmp",
                                 "g/pal8os2.bmp", "g/pal4rle.bmp", "g/pal8rle.bmp"};
    for (const std::string& name : files) {
        const QByteArray whole = ReadData(name);
        // Run-length files may still decode when cut, because a stream without its end marker
        // keeps the part already drawn. The name decides which rule applies, so a run-length file
        // added to the list needs "rle" in its name.
        const bool runLength = name.find("rle") != std::string::npos;
        for (int eighth = 0; eighth < 8; ++eighth) {
            SCOPED_TRACE(name + " cut at " + std::to_string(eighth) + "/8");
            // Multiplies before dividing to keep the fraction: 1000 bytes are cut to 0, 125, 250
            // and so on up to 875. The whole file is never among the cuts, and the first one is
            // empty.
            const QByteArray cut = whole.left(whole.size() * eighth / 8);
            try {
                EXPECT_EQ(DecodeBmp(cut).size(), QSize(127, 64));
                // Uncompressed pixels are counted before anything is allocated.
                EXPECT_TRUE(runLength);
            } catch (const PlatformError& e) {
                // The message is the same wherever the cut falls, be it in the header, the palette
                // or the pixels.
                EXPECT_EQ(e.message(), QStringLiteral("Bitmap image is not valid"));
            }
        }
    }
}

// Fields of a file with a 40-byte info header.
struct Header {
    // The defaults describe a 2 x 2 picture of 24 bits, so a case names just the fields it is
    // about. Designated initialisers must follow the order of declaration, so moving a field
    // breaks the cases that use it.
    qint32 width = 2;
    // Negative means that the rows are stored top first; positive means bottom first.
    qint32 height = 2;
    quint16 bits = 24;
    // 0 is uncompressed, 1 is 8-bit run length, 2 is 4-bit run length and 3 means that channel
    // masks follow the header.
    quint32 compression = 0;
    // Written as it stands and not derived from the palette, so a case with a palette has to set
    // both to agree.
    quint32 colorsUsed = 0;
    QByteArray palette = {};  // or masks; sits between the header and the pixels
    QByteArray pixels = {};
    // The 40 bytes MakeBmp writes are followed by zeros up to this size, so it must not be below
    // 40.
    quint32 headerSize = 40;
    quint16 planes = 1;
    QByteArray magic = "BM";
};

QByteArray MakeBmp(const Header& h) {
    QByteArray out = h.magic;
    using test::PutLe16, test::PutLe32;
    // Pixels start after the 14-byte file header, the info header and the palette: 14 + 40 + 16 =
    // 70 with a four-colour palette, or 54 without one.
    const quint32 pixelsAt = 14 + h.headerSize + quint32(h.palette.size());
    PutLe32(out, quint32(pixelsAt + h.pixels.size()));
    PutLe32(out, 0);
    PutLe32(out, pixelsAt);
    PutLe32(out, h.headerSize);
    // The conversion keeps the two's complement bits, so a height of -2 is written as 0xFFFFFFFE
    // and reads back as -2.
    PutLe32(out, quint32(h.width));
    PutLe32(out, quint32(h.height));
    PutLe16(out, h.planes);
    PutLe16(out, h.bits);
    PutLe32(out, h.compression);
    // The size of the bytes really supplied, not the one that width, height and depth call for; a
    // case can thus promise more pixels than it holds.
    PutLe32(out, quint32(h.pixels.size()));
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, h.colorsUsed);
    PutLe32(out, 0);
    out.append(QByteArray(int(h.headerSize) - 40, '\0'));
    return out + h.palette + h.pixels;
}

// Palette for the made-up files: 0 white, 1 red, 2 green, 3 blue.
const QByteArray kPalette("\xff\xff\xff\0\0\0\xff\0\0\xff\0\0\xff\0\0\0", 16);

// Rows top first: '0'..'3' are palette entries, '.' is black.
std::vector<std::string> Render(const Bitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.height(); ++y) {
        std::string row;
        for (int x = 0; x < b.width(); ++x) {
            switch (b.pixel(x, y)) {
                case clWhite: row += '0'; break;
                case RGB(255, 0, 0): row += '1'; break;
                case RGB(0, 255, 0): row += '2'; break;
                case RGB(0, 0, 255): row += '3'; break;
                case clBlack: row += '.'; break;
                // No expected row contains '?', so a colour that is off by a single step fails.
                // Unlike the corpus comparison, this one has no tolerance.
                default: row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BmpReader, RunLengthStreamsStayInsideThePicture) {
    struct Case {
        const char* name;
        quint32 compression;
        int width;
        int height;
        // The streams contain zero bytes, so each is built with an explicit length; it has to be
        // corrected whenever the bytes change.
        QByteArray stream;
        // Top row first, whereas the stream draws from the bottom row upwards.
        std::vector<std::string> rows;
    };
    // In the first case, FF 01 asks for 255 pixels of colour 1 and fills the bottom row of four,
    // the rest being cut; 00 00 ends the row, 02 02 draws two pixels above it, and 00 01 stops. In
    // the delta case, one pixel moves the position to x = 1, then 00 02 02 01 moves it 2 right and
    // 1 up, so the next pixel lands at x = 3 of the middle row.
    const Case cases[] = {
        {"run past the row end is cut",
         1,
         4,
         2,
         QByteArray("\xff\1\0\0\2\2\0\1", 8),
         {"22..", "1111"}},
        {"literal past the row end is cut",
         1,
         3,
         1,
         QByteArray("\0\5\1\2\3\1\2\0\0\1", 10),
         {"123"}},
        {"delta skips, end marker stops",
         1,
         4,
         3,
         QByteArray("\1\1\0\2\2\1\1\2\0\1\3\3", 12),
         {"....", "...2", "1..."}},
        {"delta past the last row stops", 1, 2, 2, QByteArray("\0\2\0\5\2\3", 6), {"..", ".."}},
        {"rows past the last are dropped",
         1,
         2,
         2,
         QByteArray("\xff\3\0\0", 4).repeated(10),
         {"33", "33"}},
        {"missing end marker keeps the drawn part", 1, 2, 2, QByteArray("\2\1", 2), {"..", "11"}},
        {"four-bit runs alternate nibbles", 2, 5, 1, QByteArray("\5\x12\0\1", 4), {"12121"}},
        {"four-bit literal is padded",
         2,
         4,
         2,
         QByteArray("\0\5\x12\x31\x20\0\0\0\2\x33\0\1", 12),
         {"33..", "1231"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run-length method belongs to one depth: compression 1 needs 8 bits and compression
        // 2 needs 4.
        Header h{.width = c.width,
                 .height = c.height,
                 .bits = quint16(c.compression == 1 ? 8 : 4),
                 .compression = c.compression,
                 .colorsUsed = 4,
                 .palette = kPalette,
                 .pixels = c.stream};
        EXPECT_EQ(Render(DecodeBmp(MakeBmp(h))), c.rows);
    }
}

TEST(BmpReader, PixelsAreReadAtTheirDepthAndOrientation) {
    // Pixels are stored blue, green, red. Rows are padded to a multiple of four bytes, so two
    // pixels take 6 bytes and need 2 more.
    const QByteArray red24("\0\0\xff", 3), blue24("\xff\0\0", 3), pad2("\0\0", 2);
    struct Case {
        const char* name;
        Header header;
        std::vector<std::string> rows;
    };
    // In the one-bit case A0 80 reads as 10100000 1, giving nine pixels from two bytes. In the
    // mask case red is 8000, green 7F00 and blue 0001, so a 1-bit value of 1 and a 7-bit value of
    // 127 must both become 255 to be recognised by Render.
    const Case cases[] = {
        {"bottom-up", {.pixels = red24 + blue24 + pad2 + blue24 + blue24 + pad2}, {"33", "13"}},
        {"top-down",
         {.height = -2, .pixels = red24 + blue24 + pad2 + blue24 + blue24 + pad2},
         {"13", "33"}},
        {"index past the palette is black",
         {.width = 3,
          .height = 1,
          .bits = 8,
          .colorsUsed = 2,
          .palette = kPalette.left(8),
          .pixels = QByteArray("\1\7\0\0", 4)},
         {"1.0"}},
        {"one bit, high bit first",
         {.width = 9,
          .height = 1,
          .bits = 1,
          .colorsUsed = 2,
          .palette = kPalette.left(8),
          .pixels = QByteArray("\xa0\x80\0\0", 4)},
         {"101000001"}},
        {"two bits",
         {.width = 5,
          .height = 1,
          .bits = 2,
          .colorsUsed = 4,
          .palette = kPalette,
          .pixels = QByteArray("\x1b\xc0\0\0", 4)},
         {"01233"}},
        {"odd mask widths scale to the full range",
         {.width = 3,
          .height = 1,
          .bits = 16,
          .compression = 3,
          .palette = QByteArray("\0\x80\0\0\0\x7f\0\0\x01\0\0\0", 12),
          .pixels = QByteArray("\0\x80\x01\0\0\x7f\0\0", 8)},
         {"132"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Render(DecodeBmp(MakeBmp(c.header))), c.rows);
    }
}

TEST(BmpReader, ImpossibleHeadersAreRefusedBeforeAllocating) {
    // Just an end marker: a complete stream that draws nothing, so nothing in the stream itself
    // gives cause for a refusal.
    const QByteArray tinyStream("\0\1", 2);
    struct Case {
        const char* name;
        Header header;
    };
    // The 16 zero bytes are exactly what the default 2 x 2 picture needs, two rows of 8, so those
    // cases are refused for the field they change and not for lack of pixels. INT_MIN is listed
    // because it has no positive counterpart in 32 bits. The last case supplies 8 bytes where
    // three masks need 12.
    const Case cases[] = {
        {"100000 x 100000 on a tiny file", {.width = 100000, .height = 100000}},
        {"within the limits but larger than the file", {.width = 16000, .height = 16000}},
        {"run-length bomb",
         {.width = 16384, .height = 16384, .bits = 8, .compression = 1, .pixels = tinyStream}},
        {"zero width", {.width = 0, .pixels = QByteArray(16, '\0')}},
        {"zero height", {.height = 0, .pixels = QByteArray(16, '\0')}},
        {"negative width", {.width = -2, .pixels = QByteArray(16, '\0')}},
        {"most negative height", {.height = INT_MIN}},
        {"top-down run length", {.height = -2, .bits = 8, .compression = 1, .pixels = tinyStream}},
        {"run length at 24 bits", {.compression = 1, .pixels = tinyStream}},
        {"three bits", {.bits = 3, .pixels = QByteArray(16, '\0')}},
        {"JPEG pixels", {.compression = 4, .pixels = QByteArray(16, '\0')}},
        {"two planes", {.pixels = QByteArray(16, '\0'), .planes = 2}},
        {"unknown header size", {.pixels = QByteArray(16, '\0'), .headerSize = 44}},
        {"not BM", {.pixels = QByteArray(16, '\0'), .magic = "BA"}},
        {"masks cut off", {.bits = 16, .compression = 3, .palette = QByteArray(8, '\0')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The exception has to be PlatformError; std::bad_alloc from trying to reserve such a
        // picture would fail the case.
        EXPECT_THROW((void)DecodeBmp(MakeBmp(c.header)), PlatformError);
    }
    // These two end before a header can be read at all: one has no bytes, the other stops inside
    // the 14-byte file header.
    EXPECT_THROW((void)DecodeBmp(QByteArray()), PlatformError);
    EXPECT_THROW((void)DecodeBmp(QByteArray("BM", 2)), PlatformError);
}

}  // namespace
}  // namespace rovedaru

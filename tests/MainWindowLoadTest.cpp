// SPDX-License-Identifier: GPL-3.0-or-later
#include "LittleEndian.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "formats/JpegWriter.h"
#include "formats/PictureReaders.h"
#include "platform/widgets/ErrorBox.h"

#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace rovedaru {
namespace {

using test::Click;
using test::CountColour;

// Loads pictures through the window's menu action, with the file dialog's answers scripted and
// error messages collected in a list instead of shown. Successful loads are judged by a few
// pixels, the backdrop's size and format, and the clipboard. For cancelled and failed loads a
// snapshot of backdrop, picture and clipboard is taken first and compared afterwards. The last
// test sends a whole corpus and a set of damaged files down the same path and accepts either
// outcome, as long as an error leaves the snapshot intact.
QString Data(const QString& name) { return QStringLiteral(ROVEDARU_TEST_DATA "/") + name; }

// A picture whose left half is red and right half blue, as a JPEG file.
QString WriteHalves(const QTemporaryDir& dir, QSize size, const QString& name = "halves.jpg") {
    Bitmap b(size.width(), size.height());
    b.canvas().setBrushColor(RGB(255, 0, 0));
    b.canvas().FillRect(QRect(0, 0, size.width() / 2, size.height()));
    b.canvas().setBrushColor(RGB(0, 0, 255));
    // As wide as the whole picture and so running past its right edge: for a width of 40 it starts
    // at 20, and columns 20 to 39 are the blue half.
    b.canvas().FillRect(QRect(size.width() / 2, 0, size.width(), size.height()));
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(EncodeJpeg(b));
    // The file is closed when f goes out of scope on return, so the JPEG is complete on disk
    // before a test loads it.
    return f.fileName();
}

// JPEG does not keep colours exactly, so the halves are recognised by ranges rather than by equal
// values.
bool Reddish(TColor c) { return GetRValue(c) > 200 && GetBValue(c) < 60; }
bool Bluish(TColor c) { return GetBValue(c) > 200 && GetRValue(c) < 60; }

// Load answers the dialog and triggers the action as a user would; Take and ExpectUnchanged
// bracket a load that must have no effect.
class Loading : public test::StartedWindow {
protected:
    void Load(const QString& file) {
        dialogs.opens = {Dialogs::SaveAnswer{file, 1}};
        part<QAction>("loadAction")->trigger();
    }
    // Everything a failed or cancelled load must leave alone.
    struct Snapshot {
        // Kept for its address only: a backdrop replaced by another with the same pixels is still
        // noticed.
        const Bitmap* backdrop;
        QImage backdropPixels, picture;
        QString clipboard;
    };
    Snapshot Take() {
        // copy() gives the snapshot pixels of its own, so later drawing on the backdrop or the
        // picture cannot change them.
        return {state.backdrop.get(), state.backdrop->image().copy(), picture().image().copy(),
                QGuiApplication::clipboard()->text()};
    }
    void ExpectUnchanged(const Snapshot& s) {
        EXPECT_EQ(state.backdrop.get(), s.backdrop);
        EXPECT_EQ(state.backdrop->image(), s.backdropPixels);
        EXPECT_EQ(picture().image(), s.picture);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), s.clipboard);
    }
    QStringList errors;
    // The sink writes into errors, so errors is declared before it, and the destructor puts the
    // earlier sink back before the members go.
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    ~Loading() override { SetErrorSink(previous); }
    QTemporaryDir dir;
};

TEST_F(Loading, CancelChangesNothing) {
    QGuiApplication::clipboard()->setText("before");
    const Snapshot before = Take();
    // No answer has been queued for the dialog, which makes it count as cancelled.
    part<QAction>("loadAction")->trigger();
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].fileName, "dd.jpg");
    EXPECT_EQ(dialogs.openRequests[0].filterIndex, 1);
    ExpectUnchanged(before);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Loading, StretchedLoadFillsTheAreaAndGoesToTheClipboard) {
    const QString file = WriteHalves(dir, {40, 20});
    Load(file);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const QSize area = view().size();
    ASSERT_EQ(state.backdrop->size(), area);
    EXPECT_TRUE(Reddish(state.backdrop->pixel(5, 5)));
    // Blue in the far corner shows that the small picture was stretched: at its own 40 by 20 it
    // would not reach there.
    EXPECT_TRUE(Bluish(state.backdrop->pixel(area.width() - 5, area.height() - 5)));
    const QImage clip = QGuiApplication::clipboard()->image();
    EXPECT_EQ(clip.size(), area);
    EXPECT_EQ(window->session.pictureFileName, file);
    EXPECT_EQ(window->openDialog.fileName, file);     // the next showing starts here
    EXPECT_GT(CountColour(picture(), clBlack), 500);  // the text over the new backdrop
}

TEST_F(Loading, ProportionalLoadKeepsTheTopLeftOfALargerPicture) {
    Click(part<SpeedButton>("ownScaleButton"));
    const QSize area = view().size();
    // With an area 400 wide the picture is 1200 wide and its red half ends at 600, so the visible
    // columns 0 to 399 are all red. A stretched picture would be blue on the right.
    Load(WriteHalves(dir, {area.width() * 3, area.height() + 50}));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(state.backdrop->size(), area);
    // The source's red half is wider than the area: all red.
    EXPECT_TRUE(Reddish(state.backdrop->pixel(area.width() - 5, area.height() - 5)));
}

TEST_F(Loading, AFailedLoadShowsItsErrorAndChangesNothing) {
    QFile bad(dir.filePath("broken.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    // Closed before loading, so that the bytes are in the file when it is read.
    bad.close();
    QGuiApplication::clipboard()->setText("before");
    const Snapshot before = Take();
    const QString missing = dir.filePath("missing.bmp");
    // This file does not exist either, yet the error expected for it names the type: the extension
    // is judged before the file is opened.
    const QString other = dir.filePath("picture.tiff");
    for (const QString& file : {bad.fileName(), missing, other}) Load(file);
    // One error for each load, in the order of the files; the indices below rely on it.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].startsWith("JPEG error #")) << errors[0].toStdString();
    EXPECT_EQ(errors[1],
              QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(missing));
    EXPECT_EQ(errors[2], QStringLiteral("Unsupported picture file \"%1\"").arg(other));
    ExpectUnchanged(before);
}

TEST_F(Loading, ExtensionsAreReadWhateverTheirCase) {
    // The names differ in more than case, so they stay two files on file systems that ignore case.
    const QString upper = WriteHalves(dir, {30, 30}, "PHOTO.JPG");
    const QString longer = WriteHalves(dir, {30, 30}, "photo.jpeg");
    for (const QString& file : {upper, longer}) {
        // A fresh backdrop for each file, or the red left by the first would let the second pass
        // without loading.
        state.backdrop = std::make_unique<Bitmap>(view().width(), view().height());
        Load(file);
        EXPECT_TRUE(Reddish(state.backdrop->pixel(3, 3))) << file.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(Loading, BlackAndWhiteModeConvertsAndClearReturnsToColour) {
    Load(Data("jpeg/testorig.jpg"));
    Click(part<SpeedButton>("blackAndWhiteButton"));
    ASSERT_EQ(state.backdrop->pixelFormat(), PixelFormat::Mono);
    const int size = picture().width() * picture().height();
    // A photograph turns almost entirely black; the whole picture is two-colour.
    EXPECT_GT(CountColour(*state.backdrop, clBlack), size * 95 / 100);
    // Black and white pixels together make up the whole picture, so no third colour is left.
    EXPECT_EQ(CountColour(picture(), clBlack) + CountColour(picture(), clWhite), size);

    part<QAction>("clearAction")->trigger();  // Clear: white, in colour, the button still down
    EXPECT_EQ(state.backdrop->pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(CountColour(*state.backdrop, clWhite), size);
    EXPECT_GT(CountColour(picture(), RGB(210, 210, 210)), 0);  // the trail in its greys
    EXPECT_TRUE(part<SpeedButton>("blackAndWhiteButton")->down());
    // After Clear the button is still down, so converting again takes two clicks: this one only
    // releases it.
    Click(part<SpeedButton>("blackAndWhiteButton"));  // up: already colour
    EXPECT_EQ(state.backdrop->pixelFormat(), PixelFormat::Device);
    Click(part<SpeedButton>("blackAndWhiteButton"));  // down again converts
    EXPECT_EQ(state.backdrop->pixelFormat(), PixelFormat::Mono);
}

TEST_F(Loading, StretchedLoadInBlackAndWhiteArrivesBlackAndWhite) {
    Click(part<SpeedButton>("blackAndWhiteButton"));
    Load(WriteHalves(dir, {40, 20}));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    // The copy command leaves a colour-format backdrop of black and white pixels.
    EXPECT_EQ(state.backdrop->pixelFormat(), PixelFormat::Device);
    const int size = state.backdrop->width() * state.backdrop->height();
    // The format no longer tells black and white from colour here, so the pixels are counted
    // instead.
    EXPECT_EQ(CountColour(*state.backdrop, clBlack) + CountColour(*state.backdrop, clWhite), size);
}

TEST_F(Loading, ASixteenPixelIconFillsTheTopLeftQuarterOfItsSquare) {
    Click(part<SpeedButton>("ownScaleButton"));  // at its own scale
    Load(Data("ico/good/pillow-hopper.ico"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    // A 32 x 32 picture: the top-left of the backdrop, white around it.
    EXPECT_NE(state.backdrop->pixel(8, 8), clWhite);
    // Both this point and the next lie inside the 32 x 32 square but outside the icon's 16 x 16;
    // an icon enlarged to the square would cover them.
    EXPECT_EQ(state.backdrop->pixel(24, 8), clWhite);
    EXPECT_EQ(state.backdrop->pixel(8, 24), clWhite);
}

// Every file of the test corpus, and hostile files made from a few of them:
// each loads or shows its error, and an error leaves everything as it was.
TEST_F(Loading, AnyFileLoadsOrChangesNothing) {
    std::vector<QString> files;
    QDirIterator it(Data(""), {"*.bmp", "*.ico", "*.jpg", "*.wmf", "*.emf"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.push_back(it.next());
    // Without this, a missing or incomplete corpus would let the loop below pass with little to
    // load.
    ASSERT_GE(files.size(), 160u);

    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // Every file written joins the list, so making it is enough to have it loaded below.
        files.push_back(f.fileName());
    };
    auto read = [](const QString& name) {
        QFile f(Data(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // clang-format off
    const std::pair<const char*, QString> samples[] = {
        {"bmp", "bmpsuite/g/rgb24.bmp"},           {"bmp", "bmpsuite/g/pal8rle.bmp"},
        {"ico", "ico/good/pillow-hopper.ico"},     {"jpg", "jpeg/testorig.jpg"},
        {"wmf", "wmf-emf/wmf-placeable/pillow-drawing.wmf"},
        {"emf", "wmf-emf/emf/pillow-drawing.emf"}};
    // clang-format on
    int n = 0;
    for (const auto& [ext, name] : samples) {
        const QByteArray whole = read(name);
        // Cuts at 0 to 7 eighths: a file of 800 bytes gives lengths 0, 100 and so on to 700, never
        // the whole. The running n keeps names apart where two samples share an extension.
        for (int eighth = 0; eighth < 8; ++eighth)
            write(QStringLiteral("cut%1.%2").arg(n++).arg(ext),
                  whole.left(whole.size() * eighth / 8));
        QByteArray wrongMagic = whole;
        wrongMagic[0] = 'X';
        wrongMagic[1] = 'Y';
        write(QStringLiteral("magic%1.%2").arg(n++).arg(ext), wrongMagic);
    }
    // Headers that claim far more than the file holds, and sizes of zero or less.
    QByteArray bmp = read("bmpsuite/g/rgb24.bmp").left(60);
    // The last height is the smallest 32-bit integer, which has no positive counterpart. It is
    // written as a difference because 2147483648 does not fit an int.
    for (const auto& [w, h] :
         {std::pair{100000, 100000}, {0, 10}, {10, 0}, {-5, 10}, {10, -2147483647 - 1}}) {
        QByteArray b = bmp;
        // Offsets 18 and 22 hold width and height in the BMP header. The cast keeps the bits of a
        // negative value: -5 is stored as 0xFFFFFFFB.
        test::SetLe32(b, 18, quint32(w));
        test::SetLe32(b, 22, quint32(h));
        write(QStringLiteral("claim%1.bmp").arg(n++), b);
    }
    QByteArray jpeg = read("jpeg/testorig.jpg");
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // After the two-byte marker come two bytes of length and one of precision, so height is at 5
    // and 6 and width at 7 and 8.
    jpeg[sof + 5] = jpeg[sof + 6] = jpeg[sof + 7] = jpeg[sof + 8] = char(0xFF);  // 65535 x 65535
    write("huge.jpg", jpeg);
    write("photo.bmp", read("jpeg/testorig.jpg"));  // a JPEG named .bmp
    for (const char* ext : {"bmp", "ico", "jpg", "wmf", "emf"})
        write(QStringLiteral("empty.%1").arg(ext), {});

    int loaded = 0;
    for (const QString& file : files) {
        QGuiApplication::clipboard()->setText("before");
        // Taken anew for each file, since every successful load changes the picture.
        const Snapshot before = Take();
        const qsizetype errorsBefore = errors.size();
        Load(file);
        if (errors.size() > errorsBefore) {
            // Adds the file and its error to any failure reported from within this block.
            SCOPED_TRACE(file.toStdString() + ": " + errors.back().toStdString());
            ExpectUnchanged(before);
        } else {
            ++loaded;
        }
        // Each load starts from the same kind of backdrop.
        state.backdrop = std::make_unique<Bitmap>(view().width(), view().height());
    }
    // The good corpus loads; the hostile files and the bad corpus do not.
    EXPECT_GT(loaded, 120);
    // The test makes 66 files itself: 48 cuts, 6 with a wrong start, 5 false sizes, the huge JPEG,
    // the misnamed one and 5 empty ones.
    EXPECT_GT(int(files.size()) - loaded, 60);
}

}  // namespace
}  // namespace rovedaru

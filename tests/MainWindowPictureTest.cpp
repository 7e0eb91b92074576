// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "platform/widgets/ErrorBox.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

namespace rovedaru {
namespace {

using test::Click;
using test::CountColour;
using test::Move;
using test::Press;
using test::Release;

// Follows the picture on its way out of the window: selecting a part, copying it, saving it in
// several formats and recording a numbered series. The tests drag with the mouse, press the
// buttons with scripted dialog answers, then read back the clipboard or the written files and
// compare them with the picture on show. A plain copy also stamps the text into the backdrop,
// while copying only the lettering must leave it alone. Error messages are collected in a list,
// which successful runs expect to be empty.
class PictureOutput : public test::StartedWindow {
protected:
    void Band(QPoint from, QPoint to) {
        Press(part<PictureControl>("pictureView"), from);
        Move(part<PictureControl>("pictureView"), (from + to) / 2);
        Move(part<PictureControl>("pictureView"), to);
        Release(part<PictureControl>("pictureView"), to);
    }
    QImage Clipboard() { return QGuiApplication::clipboard()->image(); }
    // Errors land here instead of a message box.
    QStringList errors;
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    ~PictureOutput() override { SetErrorSink(previous); }
};

TEST_F(PictureOutput, BandShowsWhileDraggingAndLeavesTheFrame) {
    Click(part<SpeedButton>("selectButton"));
    ASSERT_TRUE(part<SpeedButton>("selectButton")->down());
    const QImage before = picture().image();
    Press(part<PictureControl>("pictureView"), {100, 50});
    Move(part<PictureControl>("pictureView"), {300, 200});
    EXPECT_NE(picture().image(), before);  // the band shows
    // Taken in the middle of the drag; an equal value after the next move means that no render
    // pass ran in between.
    const int halfLayer = state.carry.halfLayer;
    Move(part<PictureControl>("pictureView"), {250, 150});
    EXPECT_EQ(state.carry.halfLayer, halfLayer);  // no render pass while dragging
    Release(part<PictureControl>("pictureView"), {250, 150});
    // On release the band is wiped without a trace: the pixels equal those from before the press.
    EXPECT_EQ(picture().image(), before);
    EXPECT_TRUE(part<ShapeControl>("selectionFrame")->isVisible());
    // Left, top, width and height: from (100, 50) to (250, 150) is 150 by 100.
    EXPECT_EQ(window->frameBounds(), (FrameBounds{100, 50, 150, 100}));
    EXPECT_EQ(part<ShapeControl>("selectionFrame")->geometry(), QRect(100, 50, 150, 100));

    Band({300, 200}, {100, 50});  // the other way: the same frame
    EXPECT_EQ(window->frameBounds(), (FrameBounds{100, 50, 200, 150}));
}

TEST_F(PictureOutput, FrameMovesAndHidesOnARightRelease) {
    Click(part<SpeedButton>("selectButton"));
    Band({100, 100}, {200, 200});
    // Positions are relative to the frame, not to the picture. Moving from (50, 50) to (57, 46)
    // shifts it by 7 and -4, so its corner goes from (100, 100) to (107, 96) and its size stays.
    Press(part<ShapeControl>("selectionFrame"), {50, 50});
    Move(part<ShapeControl>("selectionFrame"), {57, 46});
    Release(part<ShapeControl>("selectionFrame"), {57, 46});
    EXPECT_EQ(window->frameBounds(), (FrameBounds{107, 96, 100, 100}));
    EXPECT_FALSE(window->session.frameDragging);
    Press(part<ShapeControl>("selectionFrame"), {50, 50}, Qt::RightButton);
    Release(part<ShapeControl>("selectionFrame"), {50, 50}, Qt::RightButton);
    EXPECT_FALSE(part<ShapeControl>("selectionFrame")->isVisible());
}

TEST_F(PictureOutput, CopyWithoutSelectionTakesThePictureAndStampsTheText) {
    // Kept from before the copy, because stamping the text changes the backdrop and the picture is
    // drawn again over it.
    const QImage shown = picture().image();
    part<SpeedButton>("copyButton")->OnClick();
    // Two QImages of different formats never compare equal, hence the conversion.
    EXPECT_EQ(Clipboard().convertToFormat(QImage::Format_RGB32), shown);
    EXPECT_GT(CountColour(*state.backdrop, clBlack), 500);  // the text is background now
    // Drawn again at the same place over its own copy.
    EXPECT_GE(CountColour(picture(), clBlack), CountColour(*state.backdrop, clBlack));
    const int once = CountColour(*state.backdrop, clBlack);
    part<SpeedButton>("copyButton")->OnClick();  // a second copy merges the same text again
    // At least as many rather than the same number: drawing the text over itself can darken its
    // partly covered edge pixels to full black, but must not lighten any.
    EXPECT_GE(CountColour(*state.backdrop, clBlack), once);
}

TEST_F(PictureOutput, CopyWithSelectionTakesTheRectangleOnly) {
    Click(part<SpeedButton>("selectButton"));
    Band({10, 20}, {60, 50});
    // Taken after the drag, when the band is gone, and before the copy stamps the text.
    const QImage shown = picture().image();
    part<SpeedButton>("copyButton")->OnClick();
    const QImage clip = Clipboard();
    // From (10, 20) to (60, 50) is 50 by 30; the far corner itself is not included.
    ASSERT_EQ(clip.size(), QSize(50, 30));
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), shown.copy(10, 20, 50, 30));
    EXPECT_EQ(state.backdrop->size(),
              view().size());  // the whole picture
}

TEST_F(PictureOutput, EmptySelectionIsAnErrorThatChangesNothing) {
    Click(part<SpeedButton>("selectButton"));
    Band({40, 40}, {40, 40});  // a click without moving
    EXPECT_TRUE(window->frameBounds().isEmpty());
    const Bitmap* backdrop = state.backdrop.get();
    QGuiApplication::clipboard()->setText("kept");
    Click(part<SpeedButton>("copyButton"));
    // The empty selection is reported instead of falling back to copying the whole picture.
    EXPECT_EQ(errors, QStringList{"The selection is empty."});
    EXPECT_EQ(state.backdrop.get(), backdrop);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(PictureOutput, SaveWritesBmpOrJpegThatReadsBack) {
    QTemporaryDir dir;
    // The number is the chosen filter, counted from 1: filter 1 adds .bmp and filter 4 adds .jpg
    // to the bare names. The labels are indexed from 0, so label 7 belongs to filter 8.
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("one"), 1},
                     Dialogs::SaveAnswer{dir.filePath("two"), 4}};
    part<SpeedButton>("saveButton")->OnClick();
    part<SpeedButton>("saveButton")->OnClick();
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    // The first request shows the dialog's starting values; after a save the window remembers the
    // name just used.
    const Dialogs::SaveRequest& r = dialogs.saveRequests.front();
    EXPECT_EQ(r.title, "Сохранить как... все люди");
    EXPECT_EQ(r.fileName, "Virovira");
    EXPECT_EQ(r.filterIndex, 1);
    ASSERT_EQ(r.labels.size(), 11);
    EXPECT_EQ(r.labels[7], "PNG (*.png)");
    EXPECT_EQ(r.labels[8], "PNG, только надпись (*.png)");
    EXPECT_EQ(r.labels[9], "SVG, только надпись (*.svg)");
    EXPECT_EQ(r.labels[10], "PDF, только надпись (*.pdf)");
    const QImage bmp(dir.filePath("one.bmp"), "BMP");
    // BMP loses nothing, so every pixel must match. For the JPEG only the size is compared.
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), picture().image());
    const QImage jpeg(dir.filePath("two.jpg"), "JPEG");
    EXPECT_EQ(jpeg.size(), picture().size());
    EXPECT_EQ(window->saveDialog.fileName, dir.filePath("two.jpg"));
    EXPECT_TRUE(errors.isEmpty());
}

// The first fully black pixel in reading order: a pixel of the face.
QPoint FirstBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == 0 && qAlpha(image.pixel(x, y)) == 255)
                return {x, y};
    // No such pixel. Callers subtract these points from each other, so both of their images need
    // some face in them.
    return {-1, -1};
}

// The lettering alone, laid over white, is the picture as shown over white,
// placed by the face; where thin coverage of several trail layers stacks, the
// shown picture rounds at each layer and may differ by a few levels.
void ExpectLetteringOfPicture(const QImage& lettering, const Bitmap& picture) {
    ASSERT_TRUE(lettering.hasAlphaChannel());
    QImage over(lettering.size(), QImage::Format_RGB32);
    over.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the image is finished before it
    // is compared.
    QPainter(&over).drawImage(0, 0, lettering);
    // Where the lettering's top left corner lies in the picture: with the first black pixel at
    // (120, 80) there and at (20, 10) in the lettering, it is (100, 70).
    const QPoint at = FirstBlack(picture.image()) - FirstBlack(lettering);
    const QImage shown = picture.image().copy(QRect(at, over.size()));
    // The allowance grows with the image: 300 by 100 pixels allow 300 of them to stray.
    EXPECT_TRUE(test::ImagesMatch(
        over, shown.convertToFormat(QImage::Format_RGB32),
        {.tolerance = 1, .allowedPixels = over.width() * over.height() / 100, .ceiling = 16}));
}

TEST_F(PictureOutput, PngSavesThePictureOrTheLetteringAlone) {
    QTemporaryDir dir;
    // Filter 8 writes the picture as shown, without transparency, filter 9 only the lettering.
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("whole"), 8},
                     Dialogs::SaveAnswer{dir.filePath("alone"), 9}};
    part<SpeedButton>("saveButton")->OnClick();
    part<SpeedButton>("saveButton")->OnClick();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QImage whole(dir.filePath("whole.png"), "PNG");
    EXPECT_FALSE(whole.hasAlphaChannel());
    EXPECT_EQ(whole.convertToFormat(QImage::Format_RGB32), picture().image());

    // Cut to the ink and a margin of 8: transparent corners, opaque face.
    const QImage alone(dir.filePath("alone.png"), "PNG");
    const QRect ink = test::InkBox(picture());
    ASSERT_FALSE(ink.isEmpty());
    // The faintest trail edges round to white in the picture, not to nothing.
    const QSize grown = alone.size() - ink.size() - QSize(16, 16);
    EXPECT_TRUE(grown.width() >= 0 && grown.height() >= 0 && grown.width() + grown.height() <= 8)
        << grown.width() << "x" << grown.height();
    for (int x = 0; x < alone.width(); ++x)  // the margin is empty
        for (const int y : {0, 7, alone.height() - 8, alone.height() - 1})
            EXPECT_EQ(qAlpha(alone.pixel(x, y)), 0) << x << "," << y;
    ExpectLetteringOfPicture(alone, picture());
    EXPECT_TRUE(errors.isEmpty());
}

// The shapes are cut as the lettering-only PNG is: the SVG's size is the
// PNG's in pixels, the PDF's page the same at 96 pixels per inch.
TEST_F(PictureOutput, SvgAndPdfSaveTheLetteringAloneCutAsThePng) {
    QTemporaryDir dir;
    // One base name serves all three files, as each filter adds its own extension.
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("alone"), 9},
                     Dialogs::SaveAnswer{dir.filePath("alone"), 10},
                     Dialogs::SaveAnswer{dir.filePath("alone"), 11}};
    for (int i = 0; i < 3; ++i) part<SpeedButton>("saveButton")->OnClick();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QImage png(dir.filePath("alone.png"), "PNG");
    QFile svg(dir.filePath("alone.svg")), pdf(dir.filePath("alone.pdf"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly) && pdf.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll(), pdfBytes = pdf.readAll();
    EXPECT_TRUE(svgText.contains(
        QStringLiteral("width=\"%1\" height=\"%2\"").arg(png.width()).arg(png.height()).toUtf8()));
    EXPECT_FALSE(svgText.contains("<rect x=\"0\""));  // nothing under the lettering
    EXPECT_TRUE(pdfBytes.startsWith("%PDF"));
    // PDF measures in points, 72 to the inch, so at 96 pixels per inch a pixel is 0.75 points: 200
    // pixels become 150.
    EXPECT_TRUE(pdfBytes.contains(QStringLiteral("/MediaBox [ 0 0 %1 %2 ]")
                                      .arg(png.width() * 0.75)
                                      .arg(png.height() * 0.75)
                                      .toUtf8()))
        << png.width() << "x" << png.height();
}

TEST_F(PictureOutput, CopyingTheLetteringAloneLeavesTheBackdrop) {
    Click(part<SpeedButton>("selectButton"));
    // Must enclose the first black pixel of the face, because the position check below compares
    // that same pixel in the picture and in the copy.
    Band({100, 100}, {400, 300});
    const Bitmap* backdrop = state.backdrop.get();
    const QImage before = backdrop->image();
    part<QAction>("copyLetteringAction")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/png"));
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    // The frame is kept in the control's coordinates; taking away the offset at which the picture
    // is shown turns them into picture coordinates.
    const QRect frame = window->frameBounds().rect().translated(-view().pictureOffset());
    EXPECT_EQ(png.size(), frame.size());
    ExpectLetteringOfPicture(png, picture());
    // The copy begins at the frame's corner, so the same face pixel lies nearer its origin by
    // exactly that corner's position.
    EXPECT_EQ(FirstBlack(picture().image()) - FirstBlack(png), frame.topLeft());
    // Shapes beside the pixels, of the frame's size.
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_TRUE(data->data("image/svg+xml")
                    .contains(QStringLiteral("width=\"%1\" height=\"%2\"")
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .toUtf8()));
    // Types without alpha hold the lettering over white, not over black.
    for (const char* type : {"image/bmp", "image/jpeg"}) {
        const QImage opaque = QImage::fromData(data->data(type));
        ASSERT_EQ(opaque.size(), png.size()) << type;
        // The corner is transparent in the PNG, so what the opaque types hold there is the
        // background they were given.
        EXPECT_EQ(png.pixelColor(0, 0).alpha(), 0);
        // Near white and near black are enough, since JPEG may shift the values slightly.
        EXPECT_GT(qGray(opaque.pixel(0, 0)), 250) << type;
        EXPECT_LT(qGray(opaque.pixel(FirstBlack(png))), 5) << type;
    }
    EXPECT_EQ(state.backdrop.get(), backdrop);  // no stamp
    EXPECT_EQ(backdrop->image(), before);
}

TEST_F(PictureOutput, SaveAsksBeforeReplacingUnderAnAddedExtension) {
    QTemporaryDir dir;
    QFile existing(dir.filePath("p.bmp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    // The user refuses to replace the file. The name given was only "p", so the clash with p.bmp
    // arises after the extension is added, and the question must be about the full name.
    dialogs.replaceAnswer = false;
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("p"), 1}};
    part<SpeedButton>("saveButton")->OnClick();
    EXPECT_EQ(dialogs.replaceAsked, std::vector<QString>{dir.filePath("p.bmp")});
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
}

TEST_F(PictureOutput, FailedSaveShowsTheErrorAndKeepsTheFile) {
    QTemporaryDir dir;
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("gone/x.bmp"), 1}};
    Click(part<SpeedButton>("saveButton"));
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared; the reason after it is left open.
    EXPECT_TRUE(
        errors[0].startsWith("Cannot create file \"" + dir.filePath("gone/x.bmp") + "\". "));
}

TEST_F(PictureOutput, SeriesNumbersFilesAcrossRecordings) {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // The series goes into the current directory, so the test moves to a temporary one. That
    // setting holds for the whole process, which is why the old directory is put back before the
    // checks.
    QDir::setCurrent(dir.path());
    Click(part<SpeedButton>("seriesButton"));
    ASSERT_TRUE(part<SpeedButton>("seriesButton")->down());
    // Press, drag and release together make one file; the next press makes the second.
    Press(part<PictureControl>("shadowPalette"), {30, 52});
    Move(part<PictureControl>("shadowPalette"), {40, 52});  // a drag writes nothing
    Release(part<PictureControl>("shadowPalette"), {40, 52});
    Press(part<PictureControl>("shadowPalette"), {30, 52});
    Release(part<PictureControl>("shadowPalette"), {30, 52});
    // Switching recording off and on does not restart the numbering, so the following press writes
    // number 3 and overwrites nothing.
    Click(part<SpeedButton>("seriesButton"));  // recording off, then on again
    Click(part<SpeedButton>("seriesButton"));
    Press(part<PictureControl>("shadowPalette"), {30, 52});
    Release(part<PictureControl>("shadowPalette"), {30, 52});
    QDir::setCurrent(cwd);
    EXPECT_EQ(window->session.frameCounter, 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"Dized1.bmp", "Dized2.bmp", "Dized3.bmp"}));
    const QImage frame(dir.filePath("Dized3.bmp"), "BMP");
    ASSERT_EQ(frame.size(), QSize(65, 121));  // the design frame at (8, 8)
    EXPECT_EQ(frame.convertToFormat(QImage::Format_RGB32), picture().image().copy(8, 8, 65, 121));
    EXPECT_EQ(Clipboard().size(), QSize(65, 121));
}

TEST_F(PictureOutput, PointerPositionsAreConvertedWhenThePictureIsShownWithAnOffset) {
    // A backdrop smaller than the picture control is shown centred.
    state.backdrop = std::make_unique<Bitmap>(200, 100);
    window->redraw();
    const QPoint offset = view().pictureOffset();
    // With no offset the two coordinate systems would coincide and the rest of the test would
    // prove nothing.
    ASSERT_GT(offset.x(), 0);
    state.backdrop->canvas().setBrushColor(RGB(1, 2, 3));
    state.backdrop->canvas().FillRect(QRect(0, 0, 10, 10));
    window->redraw();
    // Picture pixel (5, 5), inside the 10 x 10 patch. Without the conversion another place would
    // be read.
    Press(part<PictureControl>("pictureView"), offset + QPoint(5, 5));  // the eyedropper
    Release(part<PictureControl>("pictureView"), offset + QPoint(5, 5));
    EXPECT_EQ(state.faceColour, RGB(1, 2, 3));
    Click(part<SpeedButton>("selectButton"));
    // In the picture this runs from (2, 2) to (12, 12): 10 by 10 pixels whose first one still lies
    // in the patch.
    Band(offset + QPoint(2, 2), offset + QPoint(12, 12));
    part<SpeedButton>("copyButton")->OnClick();
    const QImage clip = Clipboard();
    ASSERT_EQ(clip.size(), QSize(10, 10));
    EXPECT_EQ(clip.pixelColor(0, 0), QColor(1, 2, 3));
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's own handlers (the eyedropper and the selection band), the
// selection frame, and the picture's way out: clipboard, save and the
// numbered series.
#include "app/MainWindow.h"
#include "app/PictureDialogRequest.h"
#include "colour/ColourField.h"
#include "formats/PictureWriters.h"
#include "formats/SaveFile.h"
#include "picture/Backdrop.h"
#include "picture/LetteringCut.h"
#include "platform/PlatformError.h"
#include "platform/widgets/Clipboard.h"
#include "render/LetteringPass.h"
#include "render/LetteringVector.h"
#include "render/Preset.h"

#include <QFileInfo>

#include <utility>

namespace rovedaru {

void MainWindow::setFrameBounds(const FrameBounds& bounds) {
    frameBounds_ = bounds;
    // A control cannot have a negative size: show what the stored bounds cover.
    const FrameBounds shown = bounds.ordered();
    selectionFrame->setGeometry(shown.left, shown.top, shown.width, shown.height);
    selectionFrame->update();
}

void MainWindow::trackBand(int x, int y) {
    const QPoint start = pictureView->toPicture({session.selStartX, session.selStartY});
    drawBandShown(start, pictureView->toPicture({session.selEndX, session.selEndY}));
    session.selEndX = x;
    session.selEndY = y;
    drawBandShown(start, pictureView->toPicture({session.selEndX, session.selEndY}));
    pictureView->changed();
}

void MainWindow::pictureMouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == TMouseButton::mbRight) return;  // the popup menu's
    session.mouseHeld = true;
    session.selStartX = session.selEndX = x;
    session.selStartY = session.selEndY = y;
    session.banding = selectButton->down();
    if (session.banding) return;  // the start of a selection
    const QPoint at = pictureView->toPicture(QPoint(x, y));
    state.faceColour = PickPixel(pictureView->picture(), at.x(), at.y());
    drawFaceShown();
    pictureView->changed();
    showShade();
}

void MainWindow::pictureMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (!session.banding) return;
    // A release the window never saw (a box that opened meanwhile took it)
    // ends the band at the first move without the button: left drawn, it
    // would stay in the picture.
    if (!(moveButtons_ & Qt::LeftButton)) return pictureMouseUp(TMouseButton::mbLeft, shift, x, y);
    trackBand(x, y);
}

void MainWindow::pictureMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    if (std::exchange(session.banding, false)) {
        selectionFrame->show();
        // The band drawn once more is gone.
        drawBandShown(pictureView->toPicture({session.selStartX, session.selStartY}),
                      pictureView->toPicture({session.selEndX, session.selEndY}));
        // The picture is as the last pass and faces left it again.
        shownPass_.pictureKey = std::as_const(pictureView->picture()).image().cacheKey();
        pictureView->changed();
        // Ordered, so that a band dragged up or left gives a pressable frame.
        setFrameBounds(FrameBounds::FromCorners(session.selStartX, session.selStartY,
                                                session.selEndX, session.selEndY)
                           .ordered());
    }
    session.mouseHeld = false;
}

void MainWindow::selectButtonMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    // The picture fills the picture area again; as laid out nothing moves.
    layOut();
}

void MainWindow::frameMouseDown(TMouseButton, Qt::KeyboardModifiers, int x, int y) {
    if (GripsForMoving(frameBounds_, x, y)) session.frameDragging = true;
    session.mouseHeld = true;
    session.selStartX = x;
    session.selStartY = y;
}

void MainWindow::frameMouseMove(Qt::KeyboardModifiers, int x, int y) {
    // The control shows the ordered bounds; the rules work on the stored ones.
    const QPoint shown = selectionFrame->pos() - QPoint(frameBounds_.left, frameBounds_.top);
    const FrameMove step = MoveOverFrame(frameBounds_, frameCursor_, x + shown.x(), y + shown.y(),
                                         session.frameDragging, session.mouseHeld,
                                         QPoint(session.selStartX, session.selStartY));
    if (step.cursor != frameCursor_) {
        frameCursor_ = step.cursor;
        selectionFrame->setCursor(frameCursor_);
    }
    if (!(step.bounds == frameBounds_)) setFrameBounds(step.bounds);
}

void MainWindow::frameMouseUp(TMouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == TMouseButton::mbRight) selectionFrame->hide();
    session.mouseHeld = false;
    session.frameDragging = false;
    setFrameBounds(frameBounds_.ordered());
}

QRect MainWindow::selectedRect() const {
    if (frameBounds_.isEmpty()) throw PlatformError(QStringLiteral("The selection is empty."));
    return frameBounds_.rect().translated(-pictureView->pictureOffset());
}

std::optional<QRect> MainWindow::selection() const {
    if (!selectButton->down()) return std::nullopt;
    return selectedRect();
}

void MainWindow::copySelection() {
    const Bitmap& picture = pictureView->picture();
    const Bitmap out =
        CopyOut(picture, selection().value_or(QRect(QPoint(0, 0), pictureView->size())));
    // The clipboard first: a failure there leaves the backdrop as it was.
    PutOnClipboard(out);
    CaptureBackdrop(state.backdrop, picture, pictureView->size(), true);
    session.startBackdrop = false;
    session.backdropSource.kind = SessionState::BackdropSource::Kind::Other;  // lettering in it
    pictureView->assign(*state.backdrop);
    redraw();
}

void MainWindow::save() {
    // The whole picture as it is: a two-colour one is saved as two colours.
    const std::optional<QRect> selected = selection();
    const Bitmap out =
        selected ? CopyOut(pictureView->picture(), *selected) : pictureView->picture();
    saveDialog.filterIndex = 1;
    saveDialog.fileName = QStringLiteral("Virovira");
    Dialogs::SaveRequest request;
    request.title = saveDialog.title;
    request.fileName = saveDialog.fileName;
    request.filterIndex = saveDialog.filterIndex;
    request.folder = saveDialog.initialDir;
    const auto answer = dialogs_->savePicture(WithFilters(request, SaveFilterList()));
    if (!answer) return;
    saveDialog.fileName = answer->fileName;
    saveDialog.filterIndex = answer->filterIndex;
    saveDialog.initialDir = QFileInfo(answer->fileName).absolutePath();
    rememberSaveDialog();

    const SaveTarget target =
        ResolveSaveTarget(answer->fileName, SaveFormatOfEntry(answer->filterIndex));
    saveDialog.fileName = target.path;
    // The dialog asked about the name as typed; ask again for the extended one.
    if (target.extensionAdded && QFileInfo::exists(target.path) &&
        !dialogs_->confirmReplace(target.path))
        return;
    const SaveFormat& format = target.format;
    if (!format.letteringOnly) {
        WriteFileSafely(target.path,
                        Encode(format.format, out, std::nullopt, WritePreset(settings())));
        return;
    }
    const Bitmap lettering = letteringAlone();
    const QRect cut = letteringCut(lettering);
    WriteFileSafely(target.path, IsVector(format.format)
                                     ? EncodeShapes(format.format, letteringShapes(cut))
                                     : Encode(format.format, CutOutLettering(lettering, cut),
                                              std::nullopt, WritePreset(settings())));
}

Bitmap MainWindow::letteringAlone() const {
    return RenderLettering(settings(), state.carry, passTarget(), pictureView->picture().size());
}

QRect MainWindow::letteringCut(const Bitmap& lettering) const {
    if (const std::optional<QRect> selected = selection()) return *selected;
    const QRect ink = InkBox(lettering);
    if (ink.isEmpty()) throw PlatformError(QStringLiteral("There is no lettering to cut out."));
    const int m = kLetteringMargin;
    return ink.adjusted(-m, -m, m, m);
}

VectorScene MainWindow::letteringShapes(QRect cut) const {
    VectorScene scene =
        VectorLettering(settings(), state.carry, passTarget(), pictureView->picture().size());
    scene.view = cut;
    return scene;
}

void MainWindow::copyLettering() {
    // Unlike the copy button, the backdrop stays as it is.
    const Bitmap lettering = letteringAlone();
    const QRect cut = letteringCut(lettering);
    const Bitmap alone = CutOutLettering(lettering, cut);
    PutPngOnClipboard(Encode(PictureFormat::Png, alone, std::nullopt, WritePreset(settings())),
                      alone.image(), EncodeShapes(PictureFormat::Svg, letteringShapes(cut)));
}

void MainWindow::saveSeriesFrame() {
    if (!seriesButton->down()) return;
    // The series takes the frame whether selecting is on or not.
    const QRect rect = selectedRect();
    // The number is taken only by a frame written: after a failed write the
    // next click tries the same name again.
    const int number = session.frameCounter + 1;
    const QString name = QStringLiteral("Dized%1.bmp").arg(number);
    const Bitmap out = CopyOut(pictureView->picture(), rect);
    PutOnClipboard(out);
    WriteFileSafely(name, Encode(PictureFormat::Bmp, out));
    session.frameCounter = number;
}

}  // namespace rovedaru

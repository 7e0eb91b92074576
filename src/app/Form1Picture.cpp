// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's own handlers (the eyedropper and the selection band), the
// selection frame, and the picture's way out: clipboard, save and the
// numbered series.
#include "Backdrop.h"
#include "BmpWriter.h"
#include "Clipboard.h"
#include "ColourField.h"
#include "Form1.h"
#include "JpegWriter.h"
#include "LetteringCut.h"
#include "LetteringPass.h"
#include "PictureDialogRequest.h"
#include "PlatformError.h"
#include "PngWriter.h"
#include "SaveFile.h"

#include <QFileInfo>

#include <utility>

namespace rovedaru {

void TForm1::setShapeBounds(const FrameBounds& bounds) {
    shapeBounds_ = bounds;
    // A control cannot have a negative size: show what the stored bounds cover.
    const FrameBounds shown = bounds.ordered();
    Shape1->setGeometry(shown.left, shown.top, shown.width, shown.height);
    Shape1->update();
}

void TForm1::TrackRubberBand(int x, int y) {
    const QPoint start = Image1->toPicture({formState.SelStartX, formState.SelStartY});
    drawBandShown(start, Image1->toPicture({formState.SelEndX, formState.SelEndY}));
    formState.SelEndX = x;
    formState.SelEndY = y;
    drawBandShown(start, Image1->toPicture({formState.SelEndX, formState.SelEndY}));
    Image1->changed();
}

void TForm1::Image1MouseDown(TMouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == TMouseButton::mbRight) return;  // the popup menu's
    formState.MouseHeld = true;
    formState.SelStartX = formState.SelEndX = x;
    formState.SelStartY = formState.SelEndY = y;
    if (Separat->down()) return;  // the start of a selection
    const QPoint at = Image1->toPicture(QPoint(x, y));
    state.FaceColor = PickPixel(Image1->picture(), at.x(), at.y());
    drawFaceShown();
    Image1->changed();
    ShowShade();
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (Separat->down() && formState.MouseHeld) TrackRubberBand(x, y);
}

void TForm1::Image1MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    if (Separat->down() && formState.MouseHeld) {
        Shape1->show();
        // The band drawn once more is gone.
        drawBandShown(Image1->toPicture({formState.SelStartX, formState.SelStartY}),
                      Image1->toPicture({formState.SelEndX, formState.SelEndY}));
        // The picture is as the last pass and faces left it again.
        shownPass_.pictureKey = std::as_const(Image1->picture()).image().cacheKey();
        Image1->changed();
        // Ordered, so that a band dragged up or left gives a pressable frame.
        setShapeBounds(FrameBounds::FromCorners(formState.SelStartX, formState.SelStartY,
                                                formState.SelEndX, formState.SelEndY)
                           .ordered());
    }
    formState.MouseHeld = false;
}

void TForm1::SeparatMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    // The picture fills the picture area again; as laid out nothing moves.
    layOut();
}

void TForm1::Shape1MouseDown(TMouseButton, Qt::KeyboardModifiers, int x, int y) {
    if (GripsForMoving(shapeBounds_, x, y)) formState.ShapeDragging = true;
    formState.MouseHeld = true;
    formState.SelStartX = x;
    formState.SelStartY = y;
}

void TForm1::Shape1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    // The control shows the ordered bounds; the rules work on the stored ones.
    const QPoint shown = Shape1->pos() - QPoint(shapeBounds_.left, shapeBounds_.top);
    const FrameMove step = MoveOverFrame(shapeBounds_, shapeCursor_, x + shown.x(), y + shown.y(),
                                         formState.ShapeDragging, formState.MouseHeld,
                                         QPoint(formState.SelStartX, formState.SelStartY));
    if (step.cursor != shapeCursor_) {
        shapeCursor_ = step.cursor;
        Shape1->setCursor(shapeCursor_);
    }
    if (!(step.bounds == shapeBounds_)) setShapeBounds(step.bounds);
}

void TForm1::Shape1MouseUp(TMouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == TMouseButton::mbRight) Shape1->hide();
    formState.MouseHeld = false;
    formState.ShapeDragging = false;
    setShapeBounds(shapeBounds_.ordered());
}

QRect TForm1::selectedRect() const {
    if (shapeBounds_.isEmpty()) throw PlatformError(QStringLiteral("The selection is empty."));
    return shapeBounds_.rect().translated(-Image1->pictureOffset());
}

std::optional<QRect> TForm1::selection() const {
    if (!Separat->down()) return std::nullopt;
    return selectedRect();
}

void TForm1::SpeedButton1Click() {
    const Bitmap& picture = Image1->picture();
    const Bitmap out = CopyOut(picture, selection().value_or(QRect(QPoint(0, 0), Image1->size())));
    // The clipboard first: a failure there leaves the backdrop as it was.
    PutOnClipboard(out);
    CaptureBackdrop(state.Backdrop, picture, Image1->size(), true);
    formState.StartBackdrop = false;
    Image1->assign(*state.Backdrop);
    SpeedButton5Click();
}

void TForm1::SpeedButton6Click() {
    // The whole picture as it is: a two-colour one is saved as two colours.
    const std::optional<QRect> selected = selection();
    const Bitmap out = selected ? CopyOut(Image1->picture(), *selected) : Image1->picture();
    SavePictureDialog1.FilterIndex = 1;
    SavePictureDialog1.FileName = QStringLiteral("Virovira");
    Dialogs::SaveRequest request;
    request.title = SavePictureDialog1.Title;
    request.fileName = SavePictureDialog1.FileName;
    request.filterIndex = SavePictureDialog1.FilterIndex;
    request.folder = SavePictureDialog1.InitialDir;
    const auto answer = dialogs_->savePicture(WithFilters(request, SaveFilterList()));
    if (!answer) return;
    SavePictureDialog1.FileName = answer->fileName;
    SavePictureDialog1.FilterIndex = answer->filterIndex;
    SavePictureDialog1.InitialDir = QFileInfo(answer->fileName).absolutePath();
    rememberSaveDialog();

    const SaveTarget target = ResolveSaveTarget(answer->fileName, answer->filterIndex);
    SavePictureDialog1.FileName = target.path;
    // The dialog asked about the name as typed; ask again for the extended one.
    if (target.extensionAdded && QFileInfo::exists(target.path) &&
        !dialogs_->confirmReplace(target.path))
        return;
    switch (target.format) {
        case SaveFormat::Bmp: WriteFileSafely(target.path, EncodeBmp(out)); break;
        case SaveFormat::Jpeg: WriteFileSafely(target.path, EncodeJpeg(out)); break;
        case SaveFormat::Png: WriteFileSafely(target.path, EncodePng(out)); break;
        case SaveFormat::PngLettering:
            WriteFileSafely(target.path, EncodePng(letteringOnly()));
            break;
    }
}

Bitmap TForm1::letteringOnly() const {
    const Bitmap lettering = RenderLettering(state, readControls(), Image1->picture().size());
    if (const std::optional<QRect> selected = selection())
        return CutOutLettering(lettering, *selected);
    const QRect ink = InkBox(lettering);
    if (ink.isEmpty()) throw PlatformError(QStringLiteral("There is no lettering to cut out."));
    const int m = kLetteringMargin;
    return CutOutLettering(lettering, ink.adjusted(-m, -m, m, m));
}

void TForm1::N6Click() {
    // Unlike the copy button, the backdrop stays as it is.
    const Bitmap lettering = letteringOnly();
    PutPngOnClipboard(EncodePng(lettering), lettering.image());
}

void TForm1::SaveSequenceFrame() {
    if (!SpeedButton15->down()) return;
    // The series takes the frame whether selecting is on or not.
    const QRect rect = selectedRect();
    // The number is taken only by a frame written: after a failed write the
    // next click tries the same name again.
    const int number = formState.FrameCounter + 1;
    const QString name = QStringLiteral("Dized%1.bmp").arg(number);
    const Bitmap out = CopyOut(Image1->picture(), rect);
    PutOnClipboard(out);
    WriteFileSafely(name, EncodeBmp(out));
    formState.FrameCounter = number;
}

}  // namespace rovedaru

// The selection band and frame, and the picture's way out: clipboard, save
// and the numbered series.
#include "Backdrop.h"
#include "BmpWriter.h"
#include "Clipboard.h"
#include "Form1.h"
#include "JpegWriter.h"
#include "PictureFilter.h"
#include "PlatformError.h"
#include "SaveFile.h"

#include <QFileInfo>

namespace rovedaru {

void TForm1::setShapeBounds(const FrameBounds& bounds) {
    shapeBounds_ = bounds;
    // A control cannot have a negative size: show what the stored bounds cover.
    const FrameBounds shown = bounds.ordered();
    Shape1->setGeometry(shown.left, shown.top, shown.width, shown.height);
    Shape1->update();
}

void TForm1::TrackRubberBand(int x, int y) {
    Bitmap& picture = Image1->picture();
    const QPoint start = Image1->toPicture({state.SelStartX, state.SelStartY});
    DrawRubberBand(picture, start, Image1->toPicture({state.SelEndX, state.SelEndY}));
    state.SelEndX = x;
    state.SelEndY = y;
    DrawRubberBand(picture, start, Image1->toPicture({state.SelEndX, state.SelEndY}));
    Image1->changed();
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (Separat->down() && state.MouseHeld) TrackRubberBand(x, y);
}

void TForm1::Image1MouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    if (Separat->down() && state.MouseHeld) {
        Shape1->show();
        // The band drawn once more is gone.
        DrawRubberBand(Image1->picture(), Image1->toPicture({state.SelStartX, state.SelStartY}),
                       Image1->toPicture({state.SelEndX, state.SelEndY}));
        Image1->changed();
        // Ordered, so that a band dragged up or left gives a pressable frame.
        setShapeBounds(FrameBounds::FromCorners(state.SelStartX, state.SelStartY, state.SelEndX,
                                                state.SelEndY)
                           .ordered());
    }
    state.MouseHeld = false;
}

void TForm1::SeparatMouseUp(TMouseButton, Qt::KeyboardModifiers, int, int) {
    // The picture fills the picture area again; as laid out nothing moves.
    layOut();
}

void TForm1::Shape1MouseDown(TMouseButton, Qt::KeyboardModifiers, int x, int y) {
    if (GripsForMoving(shapeBounds_, x, y)) state.ShapeDragging = true;
    state.MouseHeld = true;
    state.SelStartX = x;
    state.SelStartY = y;
}

void TForm1::Shape1MouseMove(Qt::KeyboardModifiers, int x, int y) {
    // The control shows the ordered bounds; the rules work on the stored ones.
    const QPoint shown = Shape1->pos() - QPoint(shapeBounds_.left, shapeBounds_.top);
    const FrameMove step =
        MoveOverFrame(shapeBounds_, shapeCursor_, x + shown.x(), y + shown.y(), state.ShapeDragging,
                      state.MouseHeld, QPoint(state.SelStartX, state.SelStartY));
    if (step.cursor != shapeCursor_) {
        shapeCursor_ = step.cursor;
        Shape1->setCursor(shapeCursor_);
    }
    if (!(step.bounds == shapeBounds_)) setShapeBounds(step.bounds);
}

void TForm1::Shape1MouseUp(TMouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == TMouseButton::mbRight) Shape1->hide();
    state.MouseHeld = false;
    state.ShapeDragging = false;
    setShapeBounds(shapeBounds_.ordered());
}

QRect TForm1::selectedRect() const {
    if (shapeBounds_.isEmpty()) throw PlatformError(QStringLiteral("The selection is empty."));
    return shapeBounds_.rect().translated(-Image1->pictureOffset());
}

void TForm1::SpeedButton1Click() {
    const Bitmap& picture = Image1->picture();
    const Bitmap out = Separat->down() ? CopyOut(picture, selectedRect())
                                       : CopyOut(picture, QRect(QPoint(0, 0), Image1->size()));
    // The clipboard first: a failure there leaves the backdrop as it was.
    PutOnClipboard(out);
    CaptureBackdrop(state, picture, Image1->size(), true);
    Image1->assign(*state.Backdrop);
    SpeedButton5Click();
}

void TForm1::SpeedButton6Click() {
    const Bitmap out = Separat->down() ? CopyOut(Image1->picture(), selectedRect())
                                       : Bitmap(Image1->picture());
    SavePictureDialog1.FilterIndex = 1;
    SavePictureDialog1.FileName = QStringLiteral("Virovira");
    Dialogs::SaveRequest request{SavePictureDialog1.Title, {}, {}, SavePictureDialog1.FileName,
                                 SavePictureDialog1.FilterIndex};
    for (const FilterEntry& e : PictureFilterList()) {
        request.labels << e.label;
        request.patterns << e.patterns;
    }
    const auto answer = dialogs_->savePicture(request);
    if (!answer) return;
    SavePictureDialog1.FileName = answer->fileName;
    SavePictureDialog1.FilterIndex = answer->filterIndex;

    const SaveTarget target = ResolveSaveTarget(answer->fileName, answer->filterIndex);
    SavePictureDialog1.FileName = target.path;
    // The dialog asked about the name as typed; ask again for the extended one.
    if (target.extensionAdded && QFileInfo::exists(target.path) &&
        !dialogs_->confirmReplace(target.path))
        return;
    WriteFileSafely(target.path, target.jpeg ? EncodeJpeg(out) : EncodeBmp(out));
}

void TForm1::SaveSequenceFrame() {
    if (!SpeedButton15->down()) return;
    const QRect rect = selectedRect();
    ++state.FrameCounter;
    const QString name = QStringLiteral("Dized%1.bmp").arg(state.FrameCounter);
    const Bitmap out = CopyOut(Image1->picture(), rect);
    PutOnClipboard(out);
    WriteFileSafely(name, EncodeBmp(out));
}

}  // namespace rovedaru

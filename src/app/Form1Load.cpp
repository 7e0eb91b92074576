// SPDX-License-Identifier: GPL-3.0-or-later
// Load, Clear and black-and-white mode.
#include "Backdrop.h"
#include "Form1.h"
#include "PictureDialogRequest.h"
#include "PictureReaders.h"

#include <QFileInfo>

namespace rovedaru {

void TForm1::N1Click() {
    Dialogs::OpenRequest request;
    request.fileName = OpenPictureDialog1.FileName;
    request.filterIndex = OpenPictureDialog1.FilterIndex;
    request.folder = OpenPictureDialog1.InitialDir;
    const auto answer = dialogs_->openPicture(WithFilters(request, OpenFilterList()));
    if (!answer) return;  // cancel changes nothing
    OpenPictureDialog1.FileName = answer->fileName;
    OpenPictureDialog1.FilterIndex = answer->filterIndex;
    OpenPictureDialog1.InitialDir = QFileInfo(answer->fileName).absolutePath();
    rememberOpenDialog();
    // The chosen name is the last picture file even when it fails to load.
    formState.PictureFileName = answer->fileName;
    loadPicture(answer->fileName);
}

void TForm1::loadPicture(const QString& path) {
    // Read and decode completely, and check what the copy command will need,
    // before anything changes: a failure leaves everything as it was.
    const Bitmap loaded = LoadPictureFile(path);
    (void)selection();
    formState.PictureFileName = path;
    takeBackdrop(loaded);
}

void TForm1::takeBackdrop(const Bitmap& picture) {
    formState.StartBackdrop = false;
    CaptureBackdrop(state.Backdrop, Image1->picture(), Image1->size(), false);
    Image1->assign(*state.Backdrop);
    *state.Backdrop = picture;
    if (SpeedButton14->down()) {
        Image1->assign(*state.Backdrop);
    } else {
        StretchDraw(Image1->picture(), QRect(QPoint(0, 0), Image1->size()), *state.Backdrop);
        Image1->changed();
    }
    SpeedButton1Click();
    SpeedButton5Click();
}

void TForm1::N2Click() {
    Separat->setDown(false);
    state.Backdrop = MakeBlankBackdrop(Image1->size());
    formState.StartBackdrop = false;
    SpeedButton5Click();
}

void TForm1::SpeedButton13Click() {
    formState.StartBackdrop = false;
    state.Backdrop->setPixelFormat(SpeedButton13->down() ? PixelFormat::Mono : PixelFormat::Device);
    SpeedButton5Click();
}

}  // namespace rovedaru

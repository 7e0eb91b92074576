// SPDX-License-Identifier: GPL-3.0-or-later
// Load, Clear and black-and-white mode.
#include "Backdrop.h"
#include "Form1.h"
#include "PictureDialogRequest.h"
#include "PictureReaders.h"
#include "PlatformError.h"

#include <QFileInfo>

#include <memory>
#include <new>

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

namespace {

// Taking a picture as the backdrop holds it up to three times at once (the
// backdrop, the picture shown and the one being copied): room for the two
// beside the decoded one is asked for, and given back, before anything
// changes. Only address space is taken, no page is touched.
void CheckRoomFor(QSize size) {
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    const std::unique_ptr<char[]> first(new (std::nothrow) char[bytes]);
    const std::unique_ptr<char[]> second(first ? new (std::nothrow) char[bytes] : nullptr);
    if (!second) throw PictureMemoryError(size);
}

}  // namespace

void TForm1::loadPicture(const QString& path) {
    // Read and decode completely, and check what the copy command will need,
    // before anything changes: a failure leaves everything as it was.
    try {
        const Bitmap loaded = LoadPictureFile(path);
        (void)selection();
        CheckRoomFor(loaded.size());
        formState.PictureFileName = path;
        takeBackdrop(loaded);
    } catch (const PictureMemoryError& e) {
        throw PlatformError(PictureMemoryMessage(path, e.size()));
    } catch (const std::bad_alloc&) {
        throw PlatformError(PictureMemoryMessage(path, {}));
    }
}

void TForm1::takeBackdrop(const Bitmap& picture) {
    CheckRoomFor(picture.size());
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

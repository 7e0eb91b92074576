// SPDX-License-Identifier: GPL-3.0-or-later
// Load, Clear and black-and-white mode.
#include "app/MainWindow.h"
#include "app/PictureDialogRequest.h"
#include "formats/PictureReaders.h"
#include "picture/Backdrop.h"
#include "platform/PlatformError.h"

#include <QFileInfo>

#include <memory>
#include <new>

namespace rovedaru {

void MainWindow::load() {
    Dialogs::OpenRequest request;
    request.fileName = openDialog.fileName;
    request.filterIndex = openDialog.filterIndex;
    request.folder = openDialog.initialDir;
    const auto answer = dialogs_->openPicture(WithFilters(request, OpenFilterList()));
    if (!answer) return;  // cancel changes nothing
    openDialog.filterIndex = answer->filterIndex;
    openPicture(answer->fileName);
}

void MainWindow::openPicture(const QString& path) {
    // The next open dialog starts at this file.
    openDialog.fileName = path;
    openDialog.initialDir = QFileInfo(path).absolutePath();
    rememberOpenDialog();
    // The chosen name is the last picture file even when it fails to load.
    session.pictureFileName = path;
    loadPicture(path);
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

void MainWindow::loadPicture(const QString& path) {
    // Read and decode completely, and check what the copy command will need,
    // before anything changes: a failure leaves everything as it was.
    try {
        const Bitmap loaded = LoadPictureFile(path);
        (void)selection();
        CheckRoomFor(loaded.size());
        session.pictureFileName = path;
        takeBackdrop(loaded);
        session.backdropSource = {SessionState::BackdropSource::Kind::File, clWhite, path,
                                  ownScaleButton->down()};
    } catch (const PictureMemoryError& e) {
        throw PlatformError(PictureMemoryMessage(path, e.size()));
    } catch (const std::bad_alloc&) {
        throw PlatformError(PictureMemoryMessage(path, {}));
    }
}

void MainWindow::takeBackdrop(const Bitmap& picture) {
    CheckRoomFor(picture.size());
    session.startBackdrop = false;
    CaptureBackdrop(state.backdrop, pictureView->picture(), pictureView->size(), false);
    pictureView->assign(*state.backdrop);
    *state.backdrop = picture;
    if (ownScaleButton->down()) {
        pictureView->assign(*state.backdrop);
    } else {
        StretchDraw(pictureView->picture(), QRect(QPoint(0, 0), pictureView->size()),
                    *state.backdrop);
        pictureView->changed();
    }
    copySelection();
    redraw();
}

void MainWindow::clear() {
    selectButton->setDown(false);
    (void)pictureView->picture();  // a pass put off reads the backdrop about to go
    state.backdrop = MakeBlankBackdrop(pictureView->size());
    session.backdropSource = {};
    session.startBackdrop = false;
    redraw();
}

void MainWindow::toggleBlackAndWhite() {
    session.startBackdrop = false;
    state.backdrop->setPixelFormat(blackAndWhiteButton->down() ? PixelFormat::Mono
                                                               : PixelFormat::Device);
    redraw();
}

}  // namespace rovedaru

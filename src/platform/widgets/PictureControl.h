// SPDX-License-Identifier: GPL-3.0-or-later
// A control that shows a bitmap and reports the mouse: the picture, the
// palette and the colour field.
#pragma once

#include "Bitmap.h"
#include "MouseHandlers.h"

#include <QStringList>
#include <QWidget>

namespace rovedaru {

// The local files of a drop, in the order dropped, and where the drop came
// in the control's own coordinates.
using DropFilesHandler = std::function<void(const QStringList& paths, QPoint at)>;

// The picture is shown unscaled, centred when `center` is set, else at the
// top-left corner. A transparent control leaves out every pixel of the colour
// of the picture's bottom-left pixel. Mouse positions are the control's own.
// A drag is accepted only while OnDropFiles is set and only when it carries a
// local file; other URLs in it are left out of what the handler gets. A drop
// is taken as a copy, so that a file manager never removes the source; its
// handler runs from the event loop just after the drop.
class PictureControl : public QWidget {
public:
    explicit PictureControl(QWidget* parent = nullptr);

    [[nodiscard]] Bitmap& picture() { return picture_; }
    [[nodiscard]] const Bitmap& picture() const { return picture_; }
    // The control shows a copy of the bitmap (the picture's own canvas is fresh).
    void assign(const Bitmap& bitmap);
    // Call after drawing on picture() so that the screen follows.
    void changed();

    void setCenter(bool center);
    // Where the picture's top-left pixel is shown in the control.
    [[nodiscard]] QPoint pictureOffset() const;
    // A point of the control as a pixel of the picture.
    [[nodiscard]] QPoint toPicture(QPoint at) const { return at - pictureOffset(); }
    void setTransparent(bool transparent);

    MouseButtonHandler OnMouseDown;
    MouseMoveHandler OnMouseMove;
    MouseButtonHandler OnMouseUp;
    // Runs after a change that alters what the control shows.
    NotifyHandler OnChange;
    DropFilesHandler OnDropFiles;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    [[nodiscard]] const QImage& shownImage() const {
        return shown_.isNull() ? picture_.image() : shown_;
    }
    // Marks for repainting only the pixels that differ from the last shown;
    // returns whether there were any.
    bool updateChanges();
    void updateOpaque();

    Bitmap picture_;
    bool center_ = false;
    bool transparent_ = false;
    QImage shown_;  // when not the picture itself: converted, or with its transparent colour out
    QImage lastShown_;         // a copy of what the screen shows
    qint64 lastShownKey_ = 0;  // the image's cache key when the copy was level with all of it
};

}  // namespace rovedaru

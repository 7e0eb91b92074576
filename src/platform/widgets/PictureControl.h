// A control that shows a bitmap and reports the mouse: the picture, the
// palette and the colour field.
#pragma once

#include "Bitmap.h"
#include "MouseHandlers.h"

#include <QWidget>

namespace rovedaru {

// The picture is shown unscaled, centred when `center` is set, else at the
// top-left corner. A transparent control leaves out every pixel of the colour
// of the picture's bottom-left pixel. Mouse positions are the control's own.
class PictureControl : public QWidget {
public:
    explicit PictureControl(QWidget* parent = nullptr);

    [[nodiscard]] Bitmap& picture() { return picture_; }
    [[nodiscard]] const Bitmap& picture() const { return picture_; }
    // The control shows a copy of the bitmap (the picture's own canvas is fresh).
    void assign(const Bitmap& bitmap);
    // Call after drawing on picture() so that the screen follows.
    void changed();

    void setCenter(bool center) { center_ = center; }
    // Where the picture's top-left pixel is shown in the control.
    [[nodiscard]] QPoint pictureOffset() const;
    // A point of the control as a pixel of the picture.
    [[nodiscard]] QPoint toPicture(QPoint at) const { return at - pictureOffset(); }
    void setTransparent(bool transparent);

    MouseButtonHandler OnMouseDown;
    MouseMoveHandler OnMouseMove;
    MouseButtonHandler OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Bitmap picture_;
    bool center_ = false;
    bool transparent_ = false;
    QImage shown_;  // when not the picture itself: converted, or with its transparent colour out
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// A control that shows a bitmap and reports the mouse: the picture, the
// palette and the colour field.
#pragma once

#include "platform/Bitmap.h"
#include "platform/widgets/MouseHandlers.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace rovedaru {

// The local files of a drop, in the order dropped, and where the drop came
// in the control's own coordinates.
using DropFilesHandler = std::function<void(const QStringList& paths, QPoint at)>;

// The picture is shown unscaled, centred when `center` is set, else at the
// top-left corner. On a screen of a device pixel ratio other than 1 the
// owner may give the picture as drawn at that ratio (setDisplay): it is shown
// in the picture's place, device pixel for device pixel, for as long as the
// picture is left as it was then and the ratio stays; otherwise the picture
// itself is shown, enlarged by the screen. A transparent control leaves out every pixel of the
// colour of the picture's bottom-left pixel. Mouse positions are the control's own. A drag is
// accepted only while OnDropFiles is set and only when it carries a local file; other URLs in it
// are left out of what the handler gets. A drop is taken as a copy, so that a file manager never
// removes the source; its handler runs from the event loop just after the drop.
class PictureControl : public QWidget {
public:
    explicit PictureControl(QWidget* parent = nullptr);

    [[nodiscard]] Bitmap& picture() {
        drawPending();
        return picture_;
    }
    [[nodiscard]] const Bitmap& picture() const {
        drawPending();
        return picture_;
    }
    // A drawing the owner has put off (a pass whose display is shown
    // already): run once, by the first reader of picture(), so that no one
    // ever reads the picture stale. A new one replaces one not yet run.
    void setPending(std::function<void()> draw) { pending_ = std::move(draw); }
    void dropPending() { pending_ = nullptr; }
    [[nodiscard]] bool hasPending() const { return bool(pending_); }
    // The picture as it is, a pending drawing left undrawn: for the owner's
    // pending drawing itself, and for a pass about to replace it.
    [[nodiscard]] Bitmap& pictureAsItIs() { return picture_; }
    // The control shows a copy of the bitmap (the picture's own canvas is fresh).
    void assign(const Bitmap& bitmap);
    // Call after drawing on picture() so that the screen follows.
    void changed();

    // The picture drawn at `ratio` device pixels per logical pixel, its
    // size the picture's scaled (ScaledSize); for the picture as it is now.
    void setDisplay(const Bitmap& display, double ratio);
    // After drawing a new display into display(), at `ratio`.
    void setDisplayRatio(double ratio);
    // The picture at device resolution, to draw on with the picture
    // (a rubber band, a face): then setDisplayDrawn() before changed().
    [[nodiscard]] Bitmap& display() { return display_; }
    [[nodiscard]] double displayRatio() const { return displayRatio_; }
    // The display drawn on matches the picture as it is now.
    void setDisplayDrawn();
    // Whether what is shown now is the display at the screen's ratio.
    [[nodiscard]] bool showsDisplay() const;
    // The screen's device pixels per logical pixel where the control is.
    [[nodiscard]] double screenRatio() const { return devicePixelRatioF(); }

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
    // Runs when the control comes to a screen of another device pixel ratio.
    NotifyHandler OnRatioChange;

protected:
    bool event(QEvent* e) override;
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
        if (showsDisplay())
            return transparent_                 ? displayKeyed_
                   : displayConverted_.isNull() ? display_.image()
                                                : displayConverted_;
        return shown_.isNull() ? picture_.image() : shown_;
    }
    // Device pixels of the shown image per logical pixel of the control.
    [[nodiscard]] double shownRatio() const { return showsDisplay() ? displayRatio_ : 1.0; }
    // A rectangle of the shown image's pixels as logical pixels of the
    // picture, rounded outward, and back.
    [[nodiscard]] QRect toLogical(const QRect& pixels) const;
    [[nodiscard]] QRect toShown(const QRect& logical) const;
    // Marks for repainting only the pixels that differ from the last shown;
    // returns whether there were any.
    bool updateChanges();
    void updateOpaque();

    void drawPending() const {
        if (!pending_) return;
        const std::function<void()> draw = std::move(pending_);
        pending_ = nullptr;
        draw();
    }

    Bitmap picture_;
    mutable std::function<void()> pending_;
    Bitmap display_;
    double displayRatio_ = 1.0;
    qint64 displayKey_ = 0;    // the picture's cache key the display matches
    QImage displayConverted_;  // a two-colour display in 32 bits, as painting wants it
    QImage displayKeyed_;      // a transparent control's display, its transparent colour out
    double lastRatio_ = 0;     // the screen's ratio when last painted
    bool center_ = false;
    bool transparent_ = false;
    QImage shown_;  // when not the picture itself: converted, or with its transparent colour out
    QImage lastShown_;         // a copy of what the screen shows
    qint64 lastShownKey_ = 0;  // the image's cache key when the copy was level with all of it
};

}  // namespace rovedaru

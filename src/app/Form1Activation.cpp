// SPDX-License-Identifier: GPL-3.0-or-later
// Creation, activation, the editor button, the call window and the two ways out.
#include "Backdrop.h"
#include "CallWindow.h"
#include "ErrorBox.h"
#include "Form1.h"
#include "ShadowPalette.h"
#include "StartProgram.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace rovedaru {

void TForm1::FormCreate() { state.Direction = 1; }

void TForm1::placeEditorButton() {
    SpeedButton2->move(Panel3->x() - SpeedButton2->width() - 5,
                       Panel3->height() / 2 - SpeedButton2->height() / 2);
}

void TForm1::setShiftRange() {
    // Below the minimum the range stays; below the position the slider moves
    // and its change handler renders.
    TrackBar6->setMax(ScrollBox1->width() -
                      Image1->picture().canvas().TextExtent(state.ShownText).width());
}

void TForm1::FormActivate() {
    ++activations_;
    placeEditorButton();
    if (activations_ > 1) {
        // Coming back from a call window keeps the user's work: only the
        // parts that follow the window's size are redone.
        setShiftRange();
        return;
    }
    formState.PictureFileName = QStringLiteral("Zivi.bmp");
    state.ShadowColor = clGray;  // the font colour of the unused font dialog
    setShiftRange();
    state.Backdrop = MakeBlankBackdrop(Image1->size());
    PaintShadowPalette(formState.Strip, Image2->picture(), Image2->size());
    Image2->changed();
    setButtonGlyphs();
    showColoursAtRatio();
    ShowShade();
    TrackBar5Change();
    SpeedButton5Click();
    formState.StartBackdrop = true;
}

void TForm1::followStartSize() {
    // Some window managers maximize the window only after its first picture.
    if (!formState.StartBackdrop || state.Backdrop->size() == Image1->size()) return;
    placeEditorButton();
    setShiftRange();
    state.Backdrop = MakeBlankBackdrop(Image1->size());
    SpeedButton5Click();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::Drop: formState.StartBackdrop = false; break;
        default: break;
    }
    return QWidget::eventFilter(watched, e);
}

bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && returningFromCallWindow_ && activations_ > 0) {
        returningFromCallWindow_ = false;
        Guarded([this] { FormActivate(); });
    }
    return QWidget::event(e);
}

void TForm1::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (firstActivationQueued_) return;
    // NOTE: the first activation waits for the first painting: only then has
    // the window manager given the maximized window its final size, which
    // the blank backdrop takes. It still runs before any input is handled.
    firstActivationQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        Guarded([this] { FormActivate(); });
        TrackBar1->setFocus();
    });
}

void TForm1::SpeedButton2Click() { (void)StartProgram(QStringLiteral("view\\i_view32.exe")); }

void TForm1::SpeedButton4Click() { close(); }

void TForm1::N3Click() {
    // Closing the call window while the box is up releases it.
    const QPointer<CallWindow> window = new CallWindow(this);
    window->show();
    // "\2276.bmp": 2276.bmp in the root folder. The error box belongs to the
    // main window, and the window manager raises that with it; the call
    // window, opened last, is brought back on top once the box is closed.
    Guarded([window] { window->load(QStringLiteral("/2276.bmp")); });
    if (!window) return;
    window->raise();
    window->activateWindow();
}

void TForm1::N5Click() {
    // At once: no event still queued is processed.
    std::exit(0);
}

}  // namespace rovedaru

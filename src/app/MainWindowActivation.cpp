// SPDX-License-Identifier: GPL-3.0-or-later
// Creation, activation, the editor button, the call window and the two ways out.
#include "app/CallWindow.h"
#include "app/MainWindow.h"
#include "colour/ShadowPalette.h"
#include "picture/Backdrop.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/StartProgram.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <utility>

namespace rovedaru {

void MainWindow::placeEditorButton() {
    editorButton->move(colourPanel->x() - editorButton->width() - 5,
                       colourPanel->height() / 2 - editorButton->height() / 2);
}

void MainWindow::setShiftRange() {
    // Below the minimum the range stays; below the position the slider moves
    // and its change handler renders.
    shiftXSlider->setMax(pictureArea->width() -
                         pictureView->picture().canvas().TextExtent(shownText()).width());
}

void MainWindow::activated() {
    ++activations_;
    placeEditorButton();
    if (activations_ > 1) {
        // Coming back from a call window keeps the user's work: only the
        // parts that follow the window's size are redone.
        setShiftRange();
        return;
    }
    session.pictureFileName = QStringLiteral("Zivi.bmp");
    state.shadowColour = clGray;  // the font colour of the unused font dialog
    setShiftRange();
    (void)pictureView->picture();  // a pass put off reads the backdrop about to go
    state.backdrop = MakeBlankBackdrop(pictureView->size());
    session.backdropSource = {};
    PaintShadowPalette(session.strip, shadowPalette->picture(), shadowPalette->size());
    shadowPalette->changed();
    setButtonGlyphs();
    showColoursAtRatio();
    showShade();
    for (const std::function<void()>& work : std::exchange(startWork_, {})) work();
    redraw();
    redraw();
    session.startBackdrop = true;
    startRecovery();
}

void MainWindow::startWith(std::function<void()> work) {
    if (activations_ > 0)
        work();
    else
        startWork_.push_back(std::move(work));
}

void MainWindow::followStartSize() {
    // Some window managers maximize the window only after its first picture.
    if (!session.startBackdrop || state.backdrop->size() == pictureView->size()) return;
    placeEditorButton();
    setShiftRange();
    (void)pictureView->picture();  // a pass put off reads the backdrop about to go
    state.backdrop = MakeBlankBackdrop(pictureView->size());
    session.backdropSource = {};
    redraw();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::Drop: session.startBackdrop = false; break;
        case QEvent::MouseMove: moveButtons_ = static_cast<QMouseEvent*>(e)->buttons(); break;
        case QEvent::ShortcutOverride:
            // Ctrl+E opens the effects panel from any control of the window,
            // also from the text fields, which would take it as End.
            if (static_cast<QKeyEvent*>(e)->keyCombination() == effectsAction->shortcut()[0] &&
                watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
                return true;  // not accepted: the shortcut runs
            break;
        default: break;
    }
    if (watched == textEdit && e->type() == QEvent::KeyPress &&
        takeTextFieldKey(*static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(watched, e);
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && returningFromCallWindow_ && activations_ > 0) {
        returningFromCallWindow_ = false;
        Guarded([this] { activated(); });
    }
    return QWidget::event(e);
}

void MainWindow::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (firstActivationQueued_) return;
    // NOTE: the first activation waits for the first painting: only then has
    // the window manager given the maximized window its final size, which
    // the blank backdrop takes. It still runs before any input is handled.
    firstActivationQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        Guarded([this] { activated(); });
        widthSlider->setFocus();
    });
}

void MainWindow::startEditor() { (void)StartProgram(QStringLiteral("view\\i_view32.exe")); }

void MainWindow::exit() { close(); }

void MainWindow::call() {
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

void MainWindow::quitAtOnce() {
    // At once: no event still queued is processed. Still a clean exit,
    // which leaves no recovery copy behind.
    finishRecovery();
    std::exit(0);
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass as the window runs it, the text and style controls, and
// the wiring of every control to its handler.
#include "app/EffectsPanel.h"
#include "app/FrameStats.h"
#include "app/LineBreakMark.h"
#include "app/MainWindow.h"
#include "app/TextLengthLimit.h"
#include "platform/TextMask.h"
#include "platform/widgets/ErrorBox.h"
#include "render/FaceNames.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace rovedaru {

LetteringSettings MainWindow::settings() const {
    LetteringSettings s;
    s.text = UnmarkedLineBreaks(textEdit->text());
    s.face = faceNames_.value(state.fontIndex);
    for (const auto& [slider, setting] : settingSliders_)
        SetNumber(s, *setting, slider->position());
    s.direction = TrailDirection(state.direction);
    s.bold = boldButton->down();
    s.italic = italicButton->down();
    s.underline = underlineButton->down();
    s.faceOff = faceOffButton->down();
    s.trailColour = state.shadowColour;
    s.faceColour = state.faceColour;
    effectsPanel->readInto(s);
    return s;
}

PassTarget MainWindow::passTarget() const {
    return {pictureView->size(), 1.0, SlidersTaken(pictureView->size(), frameGeometry().size())};
}

void MainWindow::redraw() {
    if (redrawHeld_) return;
    redrawWaiting_ = false;
    // Read once: the undo step and the pass take the same settings.
    const LetteringSettings chosen = settings();
    noteStep(chosen);
    const PassTarget target = passTarget();
    PassCache& last = passCache_;
    // A pass still to be drawn into the picture is as good as drawn here:
    // this pass either repeats it or replaces it.
    Bitmap& picture = pictureView->pictureAsItIs();
    const Bitmap* backdrop = state.backdrop.get();
    if (last.repeats(chosen, state.carry, target, backdrop, picture)) {
        shadowCaption->setText(last.caption);
        NoteFrameRequestTaken();
        return;
    }
    pictureView->dropPending();
    last.begin(state.carry);
    const PassCarry carryBefore = state.carry;
    // The pass leaves the picture the backdrop's size and format: only a
    // picture that has them already can wait for it, since the control
    // places what it shows by the picture.
    const bool shaped = backdrop ? picture.size() == backdrop->size() &&
                                       picture.pixelFormat() == backdrop->pixelFormat()
                                 : picture.size() == target.picture;
    if (pictureView->screenRatio() != 1.0 && shaped && !picture.isEmpty()) {
        // The screen first: its pass is what is seen. The picture's own
        // pass follows when the window is idle, or when something reads the
        // picture before then.
        const QString caption = PlanPass(chosen, state.carry, target);
        showPassAtRatio(chosen, carryBefore, target);
        shadowCaption->setText(caption);
        pictureView->changed();
        last.note(chosen, state.carry, target, backdrop, picture, caption);
        pictureView->setPending([this, chosen, carryBefore, target, backdrop, caption] {
            drawPutOffPass(chosen, carryBefore, target, backdrop, caption);
        });
        putOffPass_.start();
        NoteFrameRequestTaken();
        return;
    }
    const QString caption = RenderPass(chosen, state.carry, target, backdrop, picture);
    showPassAtRatio(chosen, carryBefore, target);
    shadowCaption->setText(caption);
    pictureView->changed();
    last.note(chosen, state.carry, target, backdrop, picture, caption);
    NoteFrameRequestTaken();
    canvasRelease_.start();
}

void MainWindow::drawPutOffPass(const LetteringSettings& chosen, PassCarry carry,
                                const PassTarget& target, const Bitmap* backdrop,
                                const QString& caption) {
    putOffPass_.stop();
    Bitmap& picture = pictureView->pictureAsItIs();
    (void)RenderPass(chosen, carry, target, backdrop, picture);
    // The display shown is this pass at the screen's ratio.
    pictureView->setDisplayDrawn();
    shownPass_.pictureKey = std::as_const(picture).image().cacheKey();
    passCache_.note(chosen, carry, target, backdrop, picture, caption);
    canvasRelease_.start();
}

// A slider moved by the user is drawn once the input already queued has been
// taken: when keys or the mouse come faster than passes, the steps that
// arrived during a pass become one pass, of the latest state.
void MainWindow::redrawSoon() {
    NoteFrameRequest();
    // One queued pass is enough: it reads the controls when it runs, so three steps arriving
    // before the timer fires are drawn once, at the third position.
    if (redrawWaiting_) return;
    redrawWaiting_ = true;
    QTimer::singleShot(0, this, [this] { Guarded([this] { settle(); }); });
}

// Does nothing when another redraw() has already drawn the waiting step, so a timer that fires
// late costs no second pass.
void MainWindow::settle() {
    if (redrawWaiting_) redraw();
}

void MainWindow::faceChosen() {
    state.fontIndex = faceList->currentIndex();
    redraw();
}

void MainWindow::flipTrail() {
    // A direction of 0 also becomes -1 here, so flipping leaves the state that toggleTrailDown()
    // sets: 0 to -1, -1 to 1, 1 to -1.
    state.direction = state.direction == -1 ? 1 : -1;
    redraw();
}

void MainWindow::toggleTrailDown() {
    // Either sideways direction becomes 0, and 0 comes back as 1; the earlier sign is not kept.
    state.direction = state.direction == 0 ? 1 : 0;
    redraw();
}

void MainWindow::wire() {
    // Every handler runs guarded: an error ends it and shows the error box.
    // It first draws a step still waiting, so that it sees the latest picture.
    auto run = [this](auto handler, auto... args) {
        Guarded([&] {
            settle();
            (this->*handler)(args...);
        });
    };
    auto on = [run](void (MainWindow::*handler)()) { return [run, handler] { run(handler); }; };

    // A pass put off for the screen's is drawn once steps pause this long.
    putOffPass_.setSingleShot(true);
    putOffPass_.setInterval(150);
    connect(&putOffPass_, &QTimer::timeout, this,
            [this] { Guarded([this] { (void)pictureView->picture(); }); });
    canvasRelease_.setSingleShot(true);
    canvasRelease_.setInterval(1000);
    connect(&canvasRelease_, &QTimer::timeout, this, [] { TextMask::ReleaseCanvas(); });

    // A text longer than a pass can draw is cut short, with a word why. The
    // field itself holds one character more, so that the cut is seen.
    textEdit->setMaxLength(kMaxTextLength + 1);
    textEdit->setValidator(new TextLengthLimit(
        kMaxTextLength,
        [this] {
            ShowErrorBox(tr("Текст слишком длинный: в поле остаются его первые %1 знаков.")
                             .arg(kMaxTextLength));
        },
        textEdit));

    // Typed text is drawn as a moved slider is: keys that come faster than
    // passes become one pass, and a run of typing is one step. A text set by
    // the program (a preset, an undo) is drawn at once. The field reports a
    // user's edit just before the change itself.
    connect(textEdit, &QLineEdit::textEdited, this, [this] { textTyped_ = true; });
    connect(textEdit, &QLineEdit::textChanged, this, [this, now = on(&MainWindow::redraw)] {
        if (!std::exchange(textTyped_, false)) return now();
        stepControl_ = textEdit;
        redrawSoon();
    });
    // A pick from the list, or typing (drawn as typed text is): the box then
    // reports the entry the text names, or none.
    connect(faceList, &QComboBox::activated, this, on(&MainWindow::faceChosen));
    connect(faceList->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = faceList->lineEdit()->cursorPosition();
        {
            const QSignalBlocker block(faceList);
            faceList->setCurrentIndex(faceList->findText(text, Qt::MatchExactly));
            faceList->setEditText(text);
        }
        faceList->lineEdit()->setCursorPosition(cursor);
        state.fontIndex = faceList->currentIndex();
        stepControl_ = faceList;
        redrawSoon();
    });

    flipTrailButton->OnClick = on(&MainWindow::flipTrail);
    trailDownButton->OnClick = on(&MainWindow::toggleTrailDown);
    italicButton->OnClick = on(&MainWindow::redraw);
    underlineButton->OnClick = on(&MainWindow::redraw);
    boldButton->OnClick = on(&MainWindow::redraw);
    faceOffButton->OnClick = on(&MainWindow::redraw);
    blackAndWhiteButton->OnClick = on(&MainWindow::toggleBlackAndWhite);
    selectButton->OnClick = on(&MainWindow::redraw);
    exitButton->OnClick = on(&MainWindow::exit);
    editorButton->OnClick = on(&MainWindow::startEditor);

    for (const auto& entry : settingSliders_) {
        TrackBar* slider = entry.first;
        slider->OnChange = [this, slider, now = on(&MainWindow::redraw)] {
            stepControl_ = slider;
            if (slider->changedByUser())
                redrawSoon();
            else
                now();
        };
    }

    auto mouse = [run](auto handler) {
        return [run, handler](auto... args) { run(handler, args...); };
    };
    shadowPalette->OnMouseDown = mouse(&MainWindow::paletteMouseDown);
    shadowPalette->OnMouseMove = mouse(&MainWindow::paletteMouseMove);
    shadowPalette->OnMouseUp = mouse(&MainWindow::paletteMouseUp);
    colourField->OnMouseDown = mouse(&MainWindow::colourFieldMouseDown);
    colourField->OnMouseMove = mouse(&MainWindow::colourFieldMouseMove);
    colourField->OnMouseUp = mouse(&MainWindow::colourFieldMouseUp);
    pictureView->OnMouseDown = mouse(&MainWindow::pictureMouseDown);
    pictureView->OnMouseUp = mouse(&MainWindow::pictureMouseUp);
    pictureView->OnMouseMove = mouse(&MainWindow::pictureMouseMove);
    pictureView->OnRatioChange = [this] { followScreenRatio(); };
    selectionFrame->OnMouseDown = mouse(&MainWindow::frameMouseDown);
    selectionFrame->OnMouseMove = mouse(&MainWindow::frameMouseMove);
    selectionFrame->OnMouseUp = mouse(&MainWindow::frameMouseUp);
    selectButton->OnMouseUp = mouse(&MainWindow::selectButtonMouseUp);
    copyButton->OnClick = on(&MainWindow::copySelection);
    saveButton->OnClick = on(&MainWindow::save);

    pictureView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pictureView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pictureMenu->popup(pictureView->mapToGlobal(at)); });
    connect(loadAction, &QAction::triggered, this, on(&MainWindow::load));
    connect(clearAction, &QAction::triggered, this, on(&MainWindow::clear));
    connect(callAction, &QAction::triggered, this, on(&MainWindow::call));
    connect(exitAction, &QAction::triggered, this, on(&MainWindow::quitAtOnce));
    connect(copyLetteringAction, &QAction::triggered, this, on(&MainWindow::copyLettering));

    connect(effectsAction, &QAction::triggered, this, on(&MainWindow::showEffects));
    connect(saveSettingsAction, &QAction::triggered, this, on(&MainWindow::saveSettings));
    connect(loadSettingsAction, &QAction::triggered, this, on(&MainWindow::loadSettings));
    connect(copyCommandAction, &QAction::triggered, this, on(&MainWindow::copyCommandLine));
    connect(undoAction, &QAction::triggered, this, on(&MainWindow::undo));
    connect(redoAction, &QAction::triggered, this, on(&MainWindow::redo));
    connect(animationAction, &QAction::triggered, this, on(&MainWindow::showAnimation));
    effectsPanel->OnChange = [this, now = on(&MainWindow::redraw)](bool step) {
        if (step) stepControl_ = effectsPanel;  // a slider's run is one step
        if (step)
            redrawSoon();
        else
            now();
    };
    effectsPanel->chooseColour = [this](TColor from) { return dialogs_->chooseColor(from); };
}

void MainWindow::showEffects() {
    if (!effectsPanel->isVisible()) {
        // Beside the window, where it hides none of it; until the panel has
        // been shown once its frame is unknown, and the window's is the guess.
        effectsPanel->adjustSize();
        const auto marginsOf = [](const QWidget* w) {
            const QRect inner = w->geometry(), outer = w->frameGeometry();
            return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        };
        const QMargins panelMargins = marginsOf(effectsPanel);
        const QMargins margins = panelMargins.isNull() ? marginsOf(this) : panelMargins;
        const QRect topBand(mapToGlobal(topPanel->geometry().topLeft()), topPanel->size());
        effectsPanel->move(PlaceBeside(frameGeometry(), effectsPanel->size().grownBy(margins),
                                       screen()->availableGeometry(), topBand));
    }
    effectsPanel->show();
    effectsPanel->raise();
    effectsPanel->activateWindow();
}

}  // namespace rovedaru

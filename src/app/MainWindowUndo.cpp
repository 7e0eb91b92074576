// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: every pass first compares the window's settings and
// backdrop with what the last change left; a difference is a step.
#include "app/MainWindow.h"

#include <QAction>
#include <QScopedValueRollback>

#include <utility>

namespace rovedaru {

WindowStep MainWindow::currentStep(const LetteringSettings& settings) const {
    WindowStep s;
    s.settings = settings;
    s.backdropKey = state.backdrop ? std::as_const(*state.backdrop).image().cacheKey() : 0;
    // A backdrop is copied only when it changed since the last step.
    if (lastStep_.backdrop && lastStep_.backdropKey == s.backdropKey)
        s.backdrop = lastStep_.backdrop;
    else if (state.backdrop)
        s.backdrop = std::make_shared<const Bitmap>(*state.backdrop);
    s.source = session.backdropSource;
    s.blackAndWhite = blackAndWhiteButton->down();
    return s;
}

void MainWindow::noteStep(const LetteringSettings& settings) {
    const void* control = std::exchange(stepControl_, nullptr);
    if (restoring_ || redrawHeld_) return;
    // Before the first input the window is still setting itself up.
    if (!stepsStarted_ || session.startBackdrop) {
        lastStep_ = currentStep(settings);
        stepsStarted_ = true;
        return;
    }
    WindowStep now = currentStep(settings);
    if (now.sameAs(lastStep_)) return;
    history_.record(std::exchange(lastStep_, std::move(now)), control);
    showUndoState();
}

void MainWindow::restoreStep(const WindowStep& step) {
    {
        const QScopedValueRollback hold(restoring_, true);
        (void)pictureView->picture();  // a pass put off reads the backdrop about to go
        if (step.backdrop) state.backdrop = std::make_unique<Bitmap>(*step.backdrop);
        session.backdropSource = step.source;
        session.startBackdrop = false;
        blackAndWhiteButton->setDown(step.blackAndWhite);
        applySettings(step.settings);
    }
    lastStep_ = step;
    lastStep_.backdropKey = std::as_const(*state.backdrop).image().cacheKey();
    showUndoState();
}

void MainWindow::undo() {
    if (auto to = history_.undo(lastStep_)) restoreStep(*to);
}

void MainWindow::redo() {
    if (auto to = history_.redo(lastStep_)) restoreStep(*to);
}

void MainWindow::showUndoState() {
    undoAction->setEnabled(history_.canUndo());
    redoAction->setEnabled(history_.canRedo());
}

}  // namespace rovedaru

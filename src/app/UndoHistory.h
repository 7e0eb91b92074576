// SPDX-License-Identifier: GPL-3.0-or-later
// The window's steps back and forward: the settings and the backdrop as they
// were before each change, bounded in count and in the pixels kept.
#pragma once

#include "app/SessionState.h"
#include "platform/Bitmap.h"
#include "render/LetteringSettings.h"

#include <QElapsedTimer>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

namespace rovedaru {

// Everything a step brings back.
struct WindowStep {
    LetteringSettings settings;
    std::shared_ptr<const Bitmap> backdrop;  // shared by the steps it did not change in
    qint64 backdropKey = 0;                  // the backdrop's version when it was taken
    SessionState::BackdropSource source;
    bool blackAndWhite = false;

    [[nodiscard]] bool sameAs(const WindowStep& o) const {
        return settings == o.settings && backdropKey == o.backdropKey &&
               blackAndWhite == o.blackAndWhite;
    }
};

class UndoHistory {
public:
    static constexpr std::size_t kMostSteps = 100;
    static constexpr std::size_t kMostBytes = std::size_t(512) << 20;

    // Keeps `before` as the state to go back to. Changes from the same
    // `control` one after the other (a drag, a run of key steps) are one step.
    void record(WindowStep before, const void* control);
    // The state to go to, given the one the window is in; empty when there
    // is none.
    [[nodiscard]] std::optional<WindowStep> undo(WindowStep current);
    [[nodiscard]] std::optional<WindowStep> redo(WindowStep current);
    [[nodiscard]] bool canUndo() const { return !back_.empty(); }
    [[nodiscard]] bool canRedo() const { return !forward_.empty(); }
    // The pixels the kept steps hold, each backdrop counted once.
    [[nodiscard]] std::size_t bytes() const;

private:
    void bound();

    std::deque<WindowStep> back_;
    std::deque<WindowStep> forward_;
    const void* lastControl_ = nullptr;
    QElapsedTimer lastRecord_;
};

}  // namespace rovedaru

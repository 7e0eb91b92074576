// SPDX-License-Identifier: GPL-3.0-or-later
// The window's steps back and forward: the settings and the backdrop as they
// were before each change, bounded in count and in the bytes kept.
#pragma once

#include "app/KeptPicture.h"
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

// The backdrops are kept compressed, each step's as the tiles that differ
// from the step next to it on the way to the window's present state; the two
// steps beside the present are kept whole, since the present is known only
// when the window next records, undoes or redoes. Undoing and redoing give
// each backdrop back exactly.
class UndoHistory {
public:
    static constexpr std::size_t kMostSteps = 100;
    // A stamping copy at 1920 x 1200 keeps some tens of kilobytes, a step
    // over a new photo of that size a few megabytes.
    static constexpr std::size_t kMostBytes = std::size_t(64) << 20;

    // Keeps `before` as the state to go back to. Changes from the same
    // `control` one after the other (a drag, a run of key steps) are one step.
    void record(WindowStep before, const void* control);
    // The state to go to, given the one the window is in; empty when there
    // is none.
    [[nodiscard]] std::optional<WindowStep> undo(WindowStep current);
    [[nodiscard]] std::optional<WindowStep> redo(WindowStep current);
    [[nodiscard]] bool canUndo() const { return !back_.empty(); }
    [[nodiscard]] bool canRedo() const { return !forward_.empty(); }
    // The compressed pixels the kept steps hold.
    [[nodiscard]] std::size_t bytes() const;
    // The tiles the newest step back keeps against the one after it, none
    // when it is whole or has no backdrop; for the tests.
    [[nodiscard]] std::size_t tilesKeptBy(std::size_t stepsBack) const;

private:
    struct Kept {
        WindowStep step;  // without its backdrop, which `picture` holds
        std::optional<KeptPicture> picture;
        // The backdrop it was taken from, while someone still holds it:
        // the same pointer is the same picture, with nothing to compare.
        std::weak_ptr<const Bitmap> source;
    };

    [[nodiscard]] static Kept keep(WindowStep step, const Kept* beside);
    static void keepAgainst(Kept& kept, const std::shared_ptr<const Bitmap>& neighbour);
    static void keepWhole(Kept& kept, const Kept& neighbour,
                          const std::shared_ptr<const Bitmap>& neighbourBackdrop);
    [[nodiscard]] std::optional<WindowStep> travel(std::deque<Kept>& from, std::deque<Kept>& to,
                                                   WindowStep current);
    void bound();

    std::deque<Kept> back_;
    std::deque<Kept> forward_;
    const void* lastControl_ = nullptr;
    QElapsedTimer lastRecord_;
};

}  // namespace rovedaru

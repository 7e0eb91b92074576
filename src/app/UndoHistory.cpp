// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UndoHistory.h"

namespace rovedaru {

namespace {

// A pause longer than this ends a run of changes on one control.
constexpr qint64 kRunPauseMs = 1000;

}  // namespace

UndoHistory::Kept UndoHistory::keep(WindowStep step, const Kept* beside) {
    Kept kept;
    if (step.backdrop) {
        // A step that left the backdrop as it was shares the one beside it
        // whole: copying its bytes is cheaper than compressing them again.
        if (beside && beside->picture && beside->picture->isWhole() &&
            beside->source.lock() == step.backdrop)
            kept.picture = beside->picture;
        else
            kept.picture = KeptPicture::whole(*step.backdrop);
        kept.source = step.backdrop;
    }
    step.backdrop.reset();
    kept.step = std::move(step);
    return kept;
}

void UndoHistory::keepAgainst(Kept& kept, const std::shared_ptr<const Bitmap>& neighbour) {
    // Without a neighbour it stays whole.
    if (!kept.picture || !kept.picture->isWhole() || !neighbour) return;
    std::shared_ptr<const Bitmap> mine = kept.source.lock();
    if (!mine) mine = std::make_shared<const Bitmap>(kept.picture->restore(nullptr));
    kept.picture = KeptPicture::against(*mine, *neighbour);
}

void UndoHistory::keepWhole(Kept& kept, const Kept& neighbour,
                            const std::shared_ptr<const Bitmap>& neighbourBackdrop) {
    if (!kept.picture || kept.picture->isWhole()) return;
    if (kept.picture->tiles() == 0 && neighbour.picture && neighbour.picture->isWhole()) {
        kept.picture = neighbour.picture;  // the same picture as the neighbour's
        kept.source = neighbour.source;
        return;
    }
    kept.picture = KeptPicture::whole(kept.picture->restore(neighbourBackdrop.get()));
}

void UndoHistory::record(WindowStep before, const void* control) {
    forward_.clear();
    const bool run = control && control == lastControl_ && lastRecord_.isValid() &&
                     lastRecord_.elapsed() < kRunPauseMs && !back_.empty();
    lastControl_ = control;
    lastRecord_.start();
    if (run) return;  // the step of the run keeps the state before its first change
    Kept kept = keep(before, back_.empty() ? nullptr : &back_.back());
    // The newest step lay beside the present, which `before` now is.
    if (!back_.empty()) keepAgainst(back_.back(), before.backdrop);
    back_.push_back(std::move(kept));
    bound();
}

std::optional<WindowStep> UndoHistory::travel(std::deque<Kept>& from, std::deque<Kept>& to,
                                              WindowStep current) {
    if (from.empty()) return std::nullopt;
    Kept next = std::move(from.back());
    from.pop_back();
    std::shared_ptr<const Bitmap> backdrop = next.source.lock();
    if (!backdrop && next.picture)
        backdrop = std::make_shared<const Bitmap>(next.picture->restore(nullptr));
    // The present moves beside `next`: the step that lay beside it on the
    // other side now has `current` between, and the step behind `next`
    // comes to lie beside the present.
    Kept kept = keep(current, &next);
    if (!to.empty()) keepAgainst(to.back(), current.backdrop);
    to.push_back(std::move(kept));
    if (!from.empty()) keepWhole(from.back(), next, backdrop);
    lastControl_ = nullptr;
    WindowStep step = std::move(next.step);
    step.backdrop = std::move(backdrop);
    return step;
}

std::optional<WindowStep> UndoHistory::undo(WindowStep current) {
    return travel(back_, forward_, std::move(current));
}

std::optional<WindowStep> UndoHistory::redo(WindowStep current) {
    auto step = travel(forward_, back_, std::move(current));
    bound();
    return step;
}

std::size_t UndoHistory::bytes() const {
    std::size_t total = 0;
    for (const auto* steps : {&back_, &forward_})
        for (const Kept& s : *steps)
            if (s.picture) total += s.picture->bytes();
    return total;
}

std::size_t UndoHistory::tilesKeptBy(std::size_t stepsBack) const {
    if (stepsBack >= back_.size()) return 0;
    const Kept& kept = back_[back_.size() - 1 - stepsBack];
    return kept.picture && !kept.picture->isWhole() ? kept.picture->tiles() : 0;
}

void UndoHistory::bound() {
    // The oldest go first; each keeps its tiles against the step after it,
    // so none depends on them.
    while (back_.size() > kMostSteps || (back_.size() > 1 && bytes() > kMostBytes))
        back_.pop_front();
}

}  // namespace rovedaru

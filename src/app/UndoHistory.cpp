// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UndoHistory.h"

#include <set>

namespace rovedaru {

namespace {

// A pause longer than this ends a run of changes on one control.
constexpr qint64 kRunPauseMs = 1000;

}  // namespace

void UndoHistory::record(WindowStep before, const void* control) {
    forward_.clear();
    const bool run = control && control == lastControl_ && lastRecord_.isValid() &&
                     lastRecord_.elapsed() < kRunPauseMs && !back_.empty();
    lastControl_ = control;
    lastRecord_.start();
    if (run) return;  // the step of the run keeps the state before its first change
    back_.push_back(std::move(before));
    bound();
}

std::optional<WindowStep> UndoHistory::undo(WindowStep current) {
    if (back_.empty()) return std::nullopt;
    WindowStep to = std::move(back_.back());
    back_.pop_back();
    forward_.push_back(std::move(current));
    lastControl_ = nullptr;
    return to;
}

std::optional<WindowStep> UndoHistory::redo(WindowStep current) {
    if (forward_.empty()) return std::nullopt;
    WindowStep to = std::move(forward_.back());
    forward_.pop_back();
    back_.push_back(std::move(current));
    lastControl_ = nullptr;
    bound();
    return to;
}

std::size_t UndoHistory::bytes() const {
    std::set<const Bitmap*> counted;
    std::size_t total = 0;
    for (const auto* steps : {&back_, &forward_})
        for (const WindowStep& s : *steps)
            if (s.backdrop && counted.insert(s.backdrop.get()).second)
                total += std::size_t(s.backdrop->image().sizeInBytes());
    return total;
}

void UndoHistory::bound() {
    // The oldest go first.
    while (back_.size() > kMostSteps || (back_.size() > 1 && bytes() > kMostBytes))
        back_.pop_front();
}

}  // namespace rovedaru

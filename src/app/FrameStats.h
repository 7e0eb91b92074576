// SPDX-License-Identifier: GPL-3.0-or-later
// Frame statistics: with ROVEDARU_FRAME_STATS=1 in the environment the
// program times every input that gives the main picture a new look, from the
// input's arrival to the flush of the window that shows it, and prints the
// count, median, 95th percentile and maximum on standard error at exit, and
// the time from the last input to the last frame (0 when the last frame came
// first). SIGUSR1 starts the count afresh at the next input, so that a
// measuring script can set the window up first.
// Without the variable nothing is timed.
#pragma once

#include <QEvent>

#include <cstddef>
#include <string>
#include <vector>

class QObject;

namespace rovedaru {

class PictureControl;

struct FrameSummary {
    std::size_t count = 0;
    double median = 0;
    double p95 = 0;
    double max = 0;
};

// The middle value, or the mean of the two middle ones; 0 for none.
[[nodiscard]] double Median(std::vector<double> values);
// The nearest-rank percentile: the smallest value with at least `percent` of
// the values at or below it; 0 for none.
[[nodiscard]] double Percentile(std::vector<double> values, double percent);
[[nodiscard]] FrameSummary Summarize(const std::vector<double>& millis);
// One line, in milliseconds.
[[nodiscard]] std::string FrameSummaryText(const FrameSummary& summary);

// Reads the variable; when set, watches `picture` and prints the report at
// exit. Returns whether the statistics are on.
bool StartFrameStats(PictureControl* picture);

// An input asked for a new look that a later pass draws: the frame that shows
// it starts at the first such input not yet drawn.
void NoteFrameRequest();
// The pass such inputs waited for has run, whether the look changed or not.
void NoteFrameRequestTaken();

namespace detail {
extern bool frameStatsOn;
void EnterEvent(QObject* receiver, QEvent::Type type);
void LeaveEvent(QObject* receiver, QEvent::Type type);
}  // namespace detail

// Brackets the delivery of one event; costs a test of one flag when off.
class FrameEventScope {
public:
    FrameEventScope(QObject* receiver, const QEvent* event) {
        if (!detail::frameStatsOn) return;
        receiver_ = receiver;
        type_ = event->type();
        detail::EnterEvent(receiver_, type_);
    }
    ~FrameEventScope() {
        if (receiver_) detail::LeaveEvent(receiver_, type_);
    }
    FrameEventScope(const FrameEventScope&) = delete;
    FrameEventScope& operator=(const FrameEventScope&) = delete;

private:
    QObject* receiver_ = nullptr;
    QEvent::Type type_ = QEvent::None;
};

}  // namespace rovedaru

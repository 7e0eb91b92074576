// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrameStats.h"

#include "platform/widgets/PictureControl.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rovedaru {

// Measures how long the picture takes to follow an input and reduces the times to a median, a 95th
// percentile and a maximum. EnterEvent stamps the input, PictureChanged opens a pending frame from
// that stamp, and LeaveEvent notes the picture's paint, then closes the frame when the update or
// expose delivery around it ends. The state between these calls sits in the one Frames object,
// which has no lock, so they must all come from one thread.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double percent) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: ten values at 95 percent give 9.5, rounded up to rank 10, which is index
    // 9.
    const double rank = std::ceil(percent / 100 * double(values.size()));
    // Percent 0 gives rank 0, and without the lower bound the subtraction would wrap round to a
    // huge index.
    const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

FrameSummary Summarize(const std::vector<double>& millis) {
    FrameSummary s;
    s.count = millis.size();
    // The maximum below is read through an iterator, which an empty list does not have.
    if (millis.empty()) return s;
    s.median = Median(millis);
    s.p95 = Percentile(millis, 95);
    s.max = *std::max_element(millis.begin(), millis.end());
    return s;
}

std::string FrameSummaryText(const FrameSummary& s) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame stats: %zu frames, median %.2f ms, p95 %.2f ms, max %.2f ms", s.count,
                  s.median, s.p95, s.max);
    return line;
}

namespace {

using Clock = std::chrono::steady_clock;

// A frame starts at the input whose handling changed the picture, and ends
// once the window's update has painted the picture and flushed the backing
// store: the widget repaint manager paints and flushes within the one
// UpdateRequest (or Expose) delivery, so its end is the flush.
struct Frames {
    const QObject* picture = nullptr;
    int inputDepth = 0;
    Clock::time_point inputAt;
    bool pending = false;
    Clock::time_point pendingSince;
    // Set only while a frame is pending and cleared along with it, so pendingSince holds a valid
    // start whenever this is true.
    bool painted = false;
    bool requested = false;
    Clock::time_point requestedAt;
    Clock::time_point lastInputAt;
    Clock::time_point lastFrameAt;
    std::vector<double> millis;
};

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: return true;
        default: return false;
    }
}

Frames& TheFrames() {
    static Frames frames;
    return frames;
}

volatile std::sig_atomic_t restartAsked = 0;

void RestartIfAsked(Frames& f) {
    if (!restartAsked) return;
    restartAsked = 0;
    f.millis.clear();
    f.pending = f.painted = f.requested = false;
}

// A change during a pending frame joins it and keeps the earlier start. A request outranks the
// current input: asked for at 0 ms and drawn during an input at 8 ms, the frame counts from 0. A
// change with neither behind it is not timed.
void PictureChanged() {
    Frames& f = TheFrames();
    if (f.pending) return;
    if (f.requested)
        f.pendingSince = f.requestedAt;
    else if (f.inputDepth > 0)
        f.pendingSince = f.inputAt;
    else
        return;
    f.pending = true;
    f.requested = false;
}

void Report() {
    const Frames& f = TheFrames();
    std::fprintf(stderr, "%s\n", FrameSummaryText(Summarize(f.millis)).c_str());
    // Negative when the last input came after the last frame, hence the floor of 0 below.
    const std::chrono::duration<double, std::milli> after = f.lastFrameAt - f.lastInputAt;
    std::fprintf(stderr, "frame stats: last frame %.2f ms after the last input\n",
                 std::max(0.0, after.count()));
}

}  // namespace

void NoteFrameRequest() {
    if (!detail::frameStatsOn) return;
    Frames& f = TheFrames();
    if (f.inputDepth == 0 || f.requested) return;
    f.requested = true;
    f.requestedAt = f.inputAt;
}

void NoteFrameRequestTaken() {
    if (detail::frameStatsOn) TheFrames().requested = false;
}

namespace detail {

bool frameStatsOn = false;

void EnterEvent(QObject* receiver, QEvent::Type type) {
    if (!IsInputEvent(type)) return;
    Frames& f = TheFrames();
    // Only at the outermost delivery, so a restart cannot drop the state of an input still being
    // handled.
    if (f.inputDepth == 0) RestartIfAsked(f);
    // Input from the platform reaches a window first and is then handed on
    // to the widget, nested: the time is taken at the outer delivery.
    if (f.inputDepth++ == 0 || receiver->isWindowType()) f.inputAt = f.lastInputAt = Clock::now();
}

void LeaveEvent(QObject* receiver, QEvent::Type type) {
    Frames& f = TheFrames();
    if (IsInputEvent(type)) {
        --f.inputDepth;
    } else if (type == QEvent::Paint) {
        if (receiver == f.picture && f.pending) f.painted = true;
    } else if ((type == QEvent::UpdateRequest || type == QEvent::Expose) && f.painted) {
        const std::chrono::duration<double, std::milli> took = Clock::now() - f.pendingSince;
        f.millis.push_back(took.count());
        f.lastFrameAt = Clock::now();
        f.pending = f.painted = false;
    }
}

}  // namespace detail

bool StartFrameStats(PictureControl* picture) {
    const char* asked = std::getenv("ROVEDARU_FRAME_STATS");
    if (!asked || std::strcmp(asked, "1") != 0) return false;
    Frames& f = TheFrames();
    f.picture = picture;
    f.millis.reserve(4096);
    picture->OnChange = PictureChanged;
    // TheFrames() has already built its static object above, so at exit this runs before that
    // object is destroyed.
    std::atexit(Report);
    // The handler only sets a flag, because clearing a vector is not allowed inside a signal
    // handler.
    std::signal(SIGUSR1, [](int) { restartAsked = 1; });
    // A FrameEventScope opened before this keeps a null receiver and skips LeaveEvent, so
    // inputDepth stays balanced.
    detail::frameStatsOn = true;
    return true;
}

}  // namespace rovedaru

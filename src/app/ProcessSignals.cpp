// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProcessSignals.h"

#include "formats/SaveFile.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace rovedaru {

namespace {

// The handler only writes a byte here; the event loop reads it. Both ends
// stay open for the process's life.
int signalPipe[2] = {-1, -1};

// Runs in signal context, so it calls only write, which is async-signal-safe, and puts errno back
// for the code it interrupted. On a full pipe the non-blocking write drops the byte, which is
// harmless: the unread ones already wake the notifier.
void NoteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void PrepareWindowSignals() {
    IgnoreFileSizeSignal();
    // A second call finds the pipe open and returns. When the pipe cannot be made, the three
    // signals keep the actions they had.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[64];
        // Drains the pipe, so signals that came close together close the windows once; the
        // non-blocking read ends the loop when the pipe is empty.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QApplication::closeAllWindows();
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace rovedaru

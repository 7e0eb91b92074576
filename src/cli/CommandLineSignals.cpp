// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLineSignals.h"

#include "formats/SaveFile.h"

#include <csignal>

namespace rovedaru::cli {

namespace {

// Lets SIGTERM, SIGINT or SIGHUP clear away unfinished files and then end the process as that
// signal would have.
void RemoveAndEnd(int signal) {
    // Only async-signal-safe calls: unlink, then the default action again.
    RemoveUnfinishedFiles();
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so this one arrives on return and meets the
    // default action; the parent then sees a death by signal.
    std::raise(signal);
}

}  // namespace

void PrepareCommandLineSignals() {
    IgnoreFileSizeSignal();
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace rovedaru::cli

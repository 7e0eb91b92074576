// SPDX-License-Identifier: GPL-3.0-or-later
// How the window meets signals from outside.
#pragma once

namespace rovedaru {

// SIGXFSZ is ignored, so a save over the file size limit fails with its
// message instead of ending the program. SIGTERM, SIGHUP and SIGINT close
// every window the normal way (the program then exits with status 0), from
// the event loop: a handler that is running, such as a save, finishes first,
// so a file being written is never cut short. A signal already ignored (as
// nohup leaves SIGHUP) stays ignored. Needs the QApplication.
void PrepareWindowSignals();

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// How the command line meets signals from outside.
#pragma once

namespace rovedaru::cli {

// SIGXFSZ is ignored, so a file over the size limit is a failed write with its
// message. SIGTERM, SIGINT and SIGHUP still end the process with that signal,
// but first unlink any temporary file of a write in progress: the target is
// left as it was or complete, and nothing half-written stays beside it. A
// signal already ignored (as nohup leaves SIGHUP) stays ignored.
void PrepareCommandLineSignals();

}  // namespace rovedaru::cli

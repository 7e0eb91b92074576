// SPDX-License-Identifier: GPL-3.0-or-later
// The heap report: with ROVEDARU_HEAP_REPORT=FILE in the environment, a
// program built with AddressSanitizer writes to FILE, every second, the
// megabytes its live allocations hold (the sanitizer's own count, without
// its red zones, quarantine and shadow). A long soak holds that against its
// growth: a sanitizer build's resident size counts what the sanitizer keeps
// as well, which grows on its own. Other builds, or without the variable,
// do nothing.
#pragma once

namespace rovedaru {

void StartHeapReport();

}  // namespace rovedaru

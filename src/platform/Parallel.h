// SPDX-License-Identifier: GPL-3.0-or-later
// Work shared out to the processors this program may run on.
#pragma once

#include <cstddef>
#include <functional>

namespace rovedaru {

// The processors this program may run on (as pinned), at most `most`.
[[nodiscard]] unsigned UsableProcessors(unsigned most);

// Runs work(i) for every i in [0, count) on up to `threads` threads, this
// one among them, each taking the next i not yet taken; rethrows the first
// failure once every thread is done.
void ForEachInParallel(std::size_t count, unsigned threads,
                       const std::function<void(std::size_t)>& work);

// Runs rows(from, to) over rows [top, bottom) cut into bands, four for each
// of `threads` threads: the lettering's rows take more than the rest, and a
// thread come free takes the next band.
void ForEachBandOfRows(int top, int bottom, unsigned threads,
                       const std::function<void(int from, int to)>& rows);

}  // namespace rovedaru

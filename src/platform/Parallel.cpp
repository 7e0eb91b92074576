// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace rovedaru {

unsigned UsableProcessors(unsigned most) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(unsigned(std::max(allowed, 1)), 1u, std::max(most, 1u));
}

void ForEachInParallel(std::size_t count, unsigned threads,
                       const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    std::exception_ptr failure;
    const auto run = [&] {
        for (std::size_t i; !failed && (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    };
    threads =
        unsigned(std::min<std::size_t>(std::max(threads, 1u), std::max<std::size_t>(count, 1)));
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

void ForEachBandOfRows(int top, int bottom, unsigned threads,
                       const std::function<void(int from, int to)>& rows) {
    if (top >= bottom) return;
    threads = std::max(threads, 1u);
    const int bands = threads == 1 ? 1 : int(threads) * 4;
    const int height = (bottom - top + bands - 1) / bands;
    ForEachInParallel(std::size_t(bands), threads, [&](std::size_t band) {
        const int from = top + int(band) * height;
        if (from < bottom) rows(from, std::min(from + height, bottom));
    });
}

}  // namespace rovedaru

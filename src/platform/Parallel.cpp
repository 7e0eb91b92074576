// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace rovedaru {

unsigned UsableProcessors(unsigned most) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(unsigned(std::max(allowed, 1)), 1u, std::max(most, 1u));
}

namespace {

// One call's work: each thread at it takes the next i not yet taken.
struct Job {
    Job(const std::function<void(std::size_t)>& w, std::size_t n) : work(w), count(n) {}

    const std::function<void(std::size_t)>& work;
    const std::size_t count;
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    std::exception_ptr failure;  // the first; written once, by whoever failed first
    unsigned active = 0;         // helpers at it, under the helpers' lock

    void run() {
        for (std::size_t i; !failed && (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    }
};

// Threads kept waiting for work: starting three threads for every call cost
// about 80 microseconds, a tenth of a large pass. A call hands out tickets to
// its job and works at it itself, so it finishes even when every helper is
// busy elsewhere, and a job started from inside another's work cannot wait
// on itself.
class Helpers {
public:
    static Helpers& Shared() {
        // Never destroyed: helpers still wait on it while the program exits.
        static Helpers* const helpers = new Helpers;
        return *helpers;
    }

    void share(Job& job, unsigned helpers) {
        {
            const std::lock_guard lock(mutex_);
            helpers = std::min(helpers, kMost);
            try {
                for (; started_ < helpers; ++started_) std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                // No more threads to be had: those there are, and this one, do the work.
            }
            for (unsigned k = 0; k < helpers; ++k) tickets_.push_back(&job);
        }
        wake_.notify_all();
        job.run();
        std::unique_lock lock(mutex_);
        std::erase(tickets_, &job);
        done_.wait(lock, [&] { return job.active == 0; });
    }

private:
    static constexpr unsigned kMost = 15;

    [[noreturn]] void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !tickets_.empty(); });
            Job* job = tickets_.front();
            tickets_.pop_front();
            ++job->active;
            lock.unlock();
            job->run();
            lock.lock();
            if (--job->active == 0) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job*> tickets_;
    unsigned started_ = 0;
};

}  // namespace

void ForEachInParallel(std::size_t count, unsigned threads,
                       const std::function<void(std::size_t)>& work) {
    Job job(work, count);
    threads =
        unsigned(std::min<std::size_t>(std::max(threads, 1u), std::max<std::size_t>(count, 1)));
    if (threads == 1)
        job.run();
    else
        Helpers::Shared().share(job, threads - 1);
    if (job.failure) std::rethrow_exception(job.failure);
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

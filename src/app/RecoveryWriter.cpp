// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecoveryWriter.h"

#include "platform/PlatformError.h"

#include <QtGlobal>

#include <utility>

namespace rovedaru {

// Passes snapshots to one worker thread through a single slot, waiting_, which mutex_ guards
// together with stopping_. hand() fills the slot and wakes run(), which empties it and writes with
// the mutex released, so a slow disk doesn't hold up the caller. The thread starts in the
// constructor and uses the other members at once, so thread_ must stay declared last.
RecoveryWriter::RecoveryWriter(QString folder)
    : folder_(std::move(folder)), thread_([this] { run(); }) {}

// Setting stopping_ under the lock keeps the worker from missing it between its test and its
// sleep; join() must end before the members go.
RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void RecoveryWriter::hand(RecoverySnapshot snapshot) {
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(snapshot);
    }
    wake_.notify_one();
}

void RecoveryWriter::run() {
    bool failedBefore = false;
    for (;;) {
        std::optional<RecoverySnapshot> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_) return;
            // A plain move would leave the optional engaged, and the next wait would return at
            // once with a moved-from snapshot.
            next = std::exchange(waiting_, std::nullopt);
        }
        // A full disk is no reason to trouble the user every two seconds:
        // the last complete copy stays, and the failure is told once.
        try {
            WriteRecoveryCopy(folder_, std::move(*next), fileChecked_);
            failedBefore = false;
        } catch (const PlatformError& e) {
            if (!std::exchange(failedBefore, true))
                qWarning("rovedaru: the recovery copy was not written: %s",
                         qUtf8Printable(e.message()));
        } catch (const std::exception& e) {
            if (!std::exchange(failedBefore, true))
                qWarning("rovedaru: the recovery copy was not written: %s", e.what());
        }
    }
}

}  // namespace rovedaru

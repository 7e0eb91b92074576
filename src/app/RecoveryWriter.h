// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a window's recovery copies on a thread of its own: the window hands
// it a snapshot and goes on, and a snapshot handed while one is still being
// written replaces any that waits.
#pragma once

#include "app/RecoveryCopy.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace rovedaru {

class RecoveryWriter {
public:
    explicit RecoveryWriter(QString folder);
    // Finishes the write under way; a snapshot still waiting is dropped.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void hand(RecoverySnapshot snapshot);

private:
    void run();

    const QString folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<RecoverySnapshot> waiting_;
    bool stopping_ = false;
    FileCheck fileChecked_;  // the worker's own
    std::thread thread_;
};

}  // namespace rovedaru

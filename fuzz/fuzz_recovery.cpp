// SPDX-License-Identifier: GPL-3.0-or-later
// A recovery copy's state: either a state or RecoveryError, nothing else;
// the state it gives, written again, reads back the same.
#include "app/RecoveryCopy.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace rovedaru;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const RecoveryState s = ParseRecoveryState(bytes);
        if (!(ParseRecoveryState(WriteRecoveryState(s)) == s)) std::abort();
    } catch (const RecoveryError&) {
    }
    return 0;
}

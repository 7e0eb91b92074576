// SPDX-License-Identifier: GPL-3.0-or-later
// A preset file: either its settings or PresetError, nothing else; and the
// settings it gives, written again, read back the same.
#include "render/Preset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace rovedaru;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const LetteringSettings s = ParsePreset(bytes);
        if (!(ParsePreset(WritePreset(s)) == s)) std::abort();
    } catch (const PresetError&) {
    }
    return 0;
}

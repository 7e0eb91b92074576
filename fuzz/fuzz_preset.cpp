// SPDX-License-Identifier: GPL-3.0-or-later
// A preset or keyframe file: either its settings or PresetError, nothing
// else; the settings it gives, written again, read back the same; and its
// keyframes, placed in an animation, written and read back at the same times
// with the same looks.
#include "render/Keyframes.h"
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
    try {
        const std::vector<WrittenKeyframe> written = ParseKeyframes(bytes);
        if (written.empty()) std::abort();
        const std::vector<Keyframe> timed = Timed(written, 10);
        for (std::size_t i = 1; i < timed.size(); ++i)
            if (!(timed[i].at > timed[i - 1].at) || timed[i].at > 10) std::abort();
        if (!(Timed(ParseKeyframes(WriteKeyframes(timed)), 10) == timed)) std::abort();
        for (double t : {-1.0, 0.0, 2.5, 5.0, 9.99, 10.0, 11.0}) (void)SettingsAt(timed, t);
        if (!(SettingsAt(timed, 0) == timed.front().settings)) std::abort();
        if (!(SettingsAt(timed, 10) == timed.back().settings)) std::abort();
    } catch (const PresetError&) {
    } catch (const KeyTimeError&) {
    }
    return 0;
}

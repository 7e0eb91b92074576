// SPDX-License-Identifier: GPL-3.0-or-later
// A preset or keyframe file: either its settings or PresetError, nothing
// else; the settings it gives, written again, read back the same; and its
// keyframes, placed in an animation, written and read back at the same times
// with the same looks. The same bytes as a picture that keeps a look: the
// reader gives a preset's text or nothing, and that text is fuzzed as a
// preset too; a look that parses, kept in a PNG, a WebP and an SVG, is read
// back from each as that format can hold it.
#include "formats/KeptSettings.h"
#include "formats/PictureWriters.h"
#include "formats/XmlText.h"
#include "render/Keyframes.h"
#include "render/Preset.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace rovedaru;

// XML holds no control character but tab, line feed and carriage return:
// the WebP's and the SVG's look go without the others; the PNG's without
// null characters.
void KeptAgain(const QByteArray& preset) {
    const Bitmap pixel(1, 1);
    VectorScene scene;
    scene.view = QRect(0, 0, 1, 1);
    scene.settings = preset;
    const QByteArray inXml = XmlCharacters(QString::fromUtf8(preset)).toUtf8();
    QByteArray inPng = preset;
    inPng.removeIf([](char c) { return c == '\0'; });
    if (SettingsInPicture(Encode(PictureFormat::Png, pixel, std::nullopt, preset)) != inPng)
        std::abort();
    if (SettingsInPicture(Encode(PictureFormat::Webp, pixel, std::nullopt, preset)) != inXml)
        std::abort();
    if (SettingsInPicture(EncodeShapes(PictureFormat::Svg, scene)) != inXml) std::abort();
}

void Preset(const QByteArray& bytes) {
    try {
        const LetteringSettings s = ParsePreset(bytes);
        const QByteArray written = WritePreset(s);
        if (!(ParsePreset(written) == s)) std::abort();
        KeptAgain(written);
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Preset(bytes);
    if (const std::optional<QByteArray> kept = SettingsInPicture(bytes)) {
        if (kept->size() > kKeptSettingsMaxBytes + 1) std::abort();
        Preset(*kept);
    }
    return 0;
}

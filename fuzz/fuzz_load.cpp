// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch of Load: the first byte picks the name's ending, the rest is
// the file.
#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const endings[] = {".bmp", ".BMP", ".ico", ".jpg",  ".JPEG", ".wmf", ".emf",
                                          ".png", "bmp",  "",     ".webp", ".gif",  ".PNG"};
    const QString name = QStringLiteral("picture") +
                         QLatin1String(endings[data[0] % (sizeof endings / sizeof *endings)]);
    return rovedaru::FuzzOne(data + 1, size - 1, [&](const QByteArray& bytes) {
        return rovedaru::DecodePicture(bytes, name);
    });
}

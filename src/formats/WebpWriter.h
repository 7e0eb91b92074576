// SPDX-License-Identifier: GPL-3.0-or-later
// Writing still WebP pictures through libwebp.
#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>

#include <optional>

namespace rovedaru {

// One picture, lossless when no quality is given, lossy at that quality (0 to
// 100, clamped) otherwise. A transparent bitmap keeps its alpha, stored
// straight (unpremultiplied); other bitmaps are opaque, a two-colour one in
// black and white. Lossless keeps every visible pixel exactly; the colour of
// fully transparent pixels is not kept. A libwebp failure, an empty bitmap
// among them, raises PlatformError "Cannot write the WebP picture". Non-empty
// `settings`, a preset's text, go in an XMP chunk as the kSettingsNamespace
// property "settings".
[[nodiscard]] QByteArray EncodeWebp(const Bitmap& picture, std::optional<int> quality,
                                    const QByteArray& settings = {});

}  // namespace rovedaru

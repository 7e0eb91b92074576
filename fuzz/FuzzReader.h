// SPDX-License-Identifier: GPL-3.0-or-later
// Shared body of the reader fuzz targets: any input either decodes to a
// picture within the size limits or raises PlatformError; nothing else.
#pragma once

#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <cstdlib>

namespace rovedaru {

template <typename Decode>
int FuzzOne(const std::uint8_t* data, size_t size, Decode decode) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Bitmap picture = decode(bytes);
        if (picture.width() > kMaxSide || picture.height() > kMaxSide) std::abort();
    } catch (const PlatformError&) {
    }
    return 0;
}

}  // namespace rovedaru

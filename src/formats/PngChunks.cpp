// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PngChunks.h"

#include <QtEndian>

#include <cstring>

namespace rovedaru {

bool PngChunksFit(QByteArrayView png) {
    constexpr qint64 kSignature = 8;
    constexpr qint64 kFrame = 12;  // length, type and CRC
    constexpr qint64 kHeader = 8;  // length and type, all libpng needs to allocate
    for (qint64 at = kSignature; at + kHeader <= png.size();) {
        const qint64 length = qFromBigEndian<quint32>(png.data() + at);
        if (length > png.size() - at - kFrame) return false;
        if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0) break;
        at += kFrame + length;
    }
    return true;
}

}  // namespace rovedaru

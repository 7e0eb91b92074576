// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LogFont.h"

#include <algorithm>
#include <cstring>

namespace rovedaru {

QString LOGFONT::faceName() const {
    // The bound lets a name that fills all 32 bytes without a terminator be read.
    return QString::fromLatin1(lfFaceName, qsizetype(strnlen(lfFaceName, LF_FACESIZE)));
}

void LOGFONT::setFaceName(const QString& name) {
    const QByteArray bytes = name.toLatin1();
    const auto n = std::min<qsizetype>(bytes.size(), LF_FACESIZE - 1);
    // Clearing the whole field also keeps leftovers of a longer name from making equal fonts
    // compare unequal.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    std::memcpy(lfFaceName, bytes.constData(), size_t(n));
}

}  // namespace rovedaru

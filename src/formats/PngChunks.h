// SPDX-License-Identifier: GPL-3.0-or-later
// A check the PNG readers make before libpng sees the data.
#pragma once

#include <QByteArrayView>

namespace rovedaru {

// Every chunk of the PNG `png` (its signature first), up to the end chunk,
// lies within the data. libpng allocates what a chunk's length claims before
// it reads a byte of it, past its own limit too (with a warning), so a few
// bytes claiming gigabytes would cost seconds and gigabytes.
[[nodiscard]] bool PngChunksFit(QByteArrayView png);

}  // namespace rovedaru

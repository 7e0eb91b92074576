// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the standard Windows bitmap file.
#pragma once

#include "platform/Bitmap.h"

#include <QByteArray>

namespace rovedaru {

// A 14-byte file header ("BM"), a 40-byte information header, then the rows
// bottom-up, each padded to 4 bytes: 24 bits per pixel for a colour bitmap,
// 1 bit per pixel with a black-and-white colour table for a two-colour one.
[[nodiscard]] QByteArray EncodeBmp(const Bitmap& bitmap);

}  // namespace rovedaru

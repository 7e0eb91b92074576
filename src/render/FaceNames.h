// SPDX-License-Identifier: GPL-3.0-or-later
// The face names offered by the face list, in list order.
#pragma once

#include <QString>
#include <QStringList>

namespace rovedaru {

[[nodiscard]] const QStringList& FaceNames();
// The entry at index, or empty text for an index that names no entry.
[[nodiscard]] QString FaceNameAt(int index);

}  // namespace rovedaru

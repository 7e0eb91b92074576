// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the records of an enhanced metafile (EMF) through the device context.
#pragma once

#include "formats/metafile/DeviceContext.h"

#include <QByteArrayView>

namespace rovedaru::metafile {

// Plays the records that follow the header, which starts `records`.
void PlayEmf(DeviceContext& dc, QByteArrayView records);

}  // namespace rovedaru::metafile

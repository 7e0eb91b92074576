// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the records of a Windows metafile (WMF) through the device context.
#pragma once

#include "formats/metafile/DeviceContext.h"

#include <QByteArrayView>
#include <QRect>

namespace rovedaru::metafile {

// `records` starts after the standard header. The window starts as `bounds`,
// the placeable header's box in metafile units, and whatever window the
// records set maps onto that box, as when a program plays the file into it.
void PlayWmf(DeviceContext& dc, QByteArrayView records, const QRect& bounds);

}  // namespace rovedaru::metafile

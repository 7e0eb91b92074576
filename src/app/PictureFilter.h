// SPDX-License-Identifier: GPL-3.0-or-later
// The filter lists of the open and save picture dialogs, and the format each
// of the save dialog's entries writes.
#pragma once

#include "formats/PictureWriters.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rovedaru {

struct FilterEntry {
    QString label;     // shown in the dialog
    QString patterns;  // ";"-separated
};

// Seven entries: All, then JPEG (*.jpg), JPEG (*.jpeg), Bitmaps, Icons,
// Enhanced Metafiles, Metafiles. Index 1 is the first.
[[nodiscard]] const std::vector<FilterEntry>& PictureFilterList();

// The open dialog's list: the seven, then PNG, WebP and GIF.
[[nodiscard]] const std::vector<FilterEntry>& OpenFilterList();

// The save dialog's list: the seven, then 8 "PNG (*.png)", the picture as
// shown, and 9 "PNG, только надпись (*.png)", the lettering alone on a
// transparent background; 10 and 11 the lettering alone as SVG and PDF.
[[nodiscard]] std::vector<FilterEntry> SaveFilterList();

// What the save dialog's entry writes (1 is the first): 1 BMP, 8 PNG, 9 the
// lettering alone as PNG, 10 and 11 the lettering alone as SVG and PDF, any
// other JPEG.
[[nodiscard]] const SaveFormat& SaveFormatOfEntry(int entry);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/PictureFilter.h"

#include "formats/PictureWriters.h"

#include <QCoreApplication>

#include <algorithm>

namespace rovedaru {

// Builds the label and pattern pairs the picture dialogs show. A base list is made on first use
// and kept: one entry joining the patterns of six types, then one entry for each type. The open
// list copies it once and appends to it, while the save list copies it at each call and puts the
// save formats' entries at their dialog numbers. Those numbers count from 1, so reordering or
// lengthening the base list shifts what a number means.
const std::vector<FilterEntry>& PictureFilterList() {
    static const std::vector<FilterEntry> list = [] {
        struct Type {
            const char* extension;
            const char* description;
        };
        const Type types[] = {
            {"jpg", "JPEG Image File"}, {"jpeg", "JPEG Image File"},   {"bmp", "Bitmaps"},
            {"ico", "Icons"},           {"emf", "Enhanced Metafiles"}, {"wmf", "Metafiles"}};
        std::vector<FilterEntry> entries;
        QStringList all;
        for (const Type& t : types) all << QStringLiteral("*.%1").arg(t.extension);
        const QString joined = all.join(';');
        entries.push_back({QStringLiteral("All (%1)").arg(joined), joined});
        for (const Type& t : types)
            entries.push_back({QStringLiteral("%1 (*.%2)").arg(t.description, t.extension),
                               QStringLiteral("*.%1").arg(t.extension)});
        return entries;
    }();
    return list;
}

namespace {

std::vector<FilterEntry> Extended(std::initializer_list<FilterEntry> more) {
    std::vector<FilterEntry> list = PictureFilterList();
    list.insert(list.end(), more);
    return list;
}

}  // namespace

const std::vector<FilterEntry>& OpenFilterList() {
    static const std::vector<FilterEntry> list =
        Extended({{QStringLiteral("PNG (*.png)"), QStringLiteral("*.png")},
                  {QStringLiteral("WebP (*.webp)"), QStringLiteral("*.webp")},
                  {QStringLiteral("GIF (*.gif)"), QStringLiteral("*.gif")}});
    return list;
}

std::vector<FilterEntry> SaveFilterList() {
    // Made at each call: the labels are in the window's language.
    std::vector<FilterEntry> list = PictureFilterList();
    const int own = int(list.size());
    for (const SaveFormat& f : SaveFormats()) {
        // Skips formats the dialog lacks (0) and those whose number falls on a base entry: BMP's
        // entry 1 keeps the label "All".
        if (f.dialogEntry <= own) continue;
        // Grows the list but never shrinks it, so the formats may come in any order. For entry 8
        // the size goes from 7 to 8 and index 7 is filled.
        list.resize(std::max(list.size(), size_t(f.dialogEntry)));
        list[size_t(f.dialogEntry) - 1] = {
            QCoreApplication::translate("rovedaru::PictureFilter", f.dialogLabel),
            QStringLiteral("*") + QLatin1String(f.extension)};
    }
    return list;
}

}  // namespace rovedaru

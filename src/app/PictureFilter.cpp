// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureFilter.h"

#include <QCoreApplication>

#include <algorithm>

namespace rovedaru {

// Builds the filter lists for the picture dialogs and maps a save entry's number to the format it
// writes. One base list of seven entries is made once, then copied with more entries behind it
// into the open and save lists. SaveFilterList and SaveFormatOfEntry both read kSaveEntries, so an
// added entry's label and its format come from the same row. Entry numbers count from 1, so entry
// n sits at index n - 1.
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
        // The joined patterns, "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf", serve both as the All
        // entry's pattern and inside its label.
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

using enum PictureFormat;

struct SaveEntry {
    int entry;  // 1 is the first
    PictureFormat format;
    bool letteringOnly;
    const char* label;  // of the entries after the picture list's seven
};

// The picture list's JPEG entries (2 to 7) write JPEG, as does any entry
// without a format of its own.
constexpr SaveEntry kSaveEntries[] = {
    {1, Bmp, false, ""},
    {8, Png, false, "PNG (*.png)"},
    {9, Png, true, QT_TRANSLATE_NOOP("rovedaru::PictureFilter", "PNG, только надпись (*.png)")},
    {10, Svg, true, QT_TRANSLATE_NOOP("rovedaru::PictureFilter", "SVG, только надпись (*.svg)")},
    {11, Pdf, true, QT_TRANSLATE_NOOP("rovedaru::PictureFilter", "PDF, только надпись (*.pdf)")},
};

// Appends to a copy, so the shared base list keeps its seven entries.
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
    for (const SaveEntry& e : kSaveEntries) {
        // Entry 1 is in the table for its format alone; its label is already in the base list.
        if (e.entry <= own) continue;
        // Entry 8 grows the list from 7 to 8 and fills index 7. The max keeps a row with a lower
        // number from cutting the list short.
        list.resize(std::max(list.size(), size_t(e.entry)));
        list[size_t(e.entry) - 1] = {
            QCoreApplication::translate("rovedaru::PictureFilter", e.label),
            QStringLiteral("*") + QLatin1String(SaveFormatOf(e.format, e.letteringOnly).extension)};
    }
    return list;
}

const SaveFormat& SaveFormatOfEntry(int entry) {
    // The flag tells entries 8 and 9 apart, both PNG. Entry 3 has no row and falls through to
    // JPEG, as does a number outside the list.
    for (const SaveEntry& e : kSaveEntries)
        if (e.entry == entry) return SaveFormatOf(e.format, e.letteringOnly);
    return SaveFormatOf(Jpeg);
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs' filter lists, and what the save dialog's entries
// write.
#include "app/PictureFilter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Fixes what the save dialog does with a typed name and a chosen filter entry, and the exact texts
// of the open and save lists. The entry's number becomes a format through SaveFormatOfEntry, and
// ResolveSaveTarget then weighs that format against the name's own extension. Entry numbers count
// from one while the lists are indexed from zero, so entry 8 is list[7]; moving an entry therefore
// means changing both the table and the list tests.
TEST(SaveTarget, TheNameDecidesWhereItCanAndTheFilterOtherwise) {
    using enum PictureFormat;
    // The first two members are the input, the rest the expected result. The rows are filled in by
    // position, so a new member belongs at the end with a default, as letteringOnly has.
    struct Case {
        QString chosen;
        int index;
        QString path;
        PictureFormat format;
        bool added;
        bool letteringOnly = false;
    } cases[] = {
        {"/tmp/picture", 1, "/tmp/picture.bmp", Bmp, true},
        {"/tmp/picture", 4, "/tmp/picture.jpg", Jpeg, true},
        {"/tmp/picture", 2, "/tmp/picture.jpg", Jpeg, true},
        {"/tmp/picture.jpg", 1, "/tmp/picture.jpg", Jpeg, false},
        {"/tmp/picture.JPEG", 4, "/tmp/picture.JPEG", Jpeg, false},
        {"/tmp/picture.Bmp", 3, "/tmp/picture.Bmp", Bmp, false},
        {"/tmp/my.pictures/title", 1, "/tmp/my.pictures/title.bmp", Bmp, true},
        {"/tmp/my.pictures/title", 7, "/tmp/my.pictures/title.jpg", Jpeg, true},
        {"/tmp/scan.v2", 1, "/tmp/scan.v2", Bmp, false},
        {"/tmp/scan.v2", 5, "/tmp/scan.v2", Jpeg, false},
        // The PNG entries after the picture list's own.
        {"/tmp/picture", 8, "/tmp/picture.png", Png, true},
        {"/tmp/picture", 9, "/tmp/picture.png", Png, true, true},
        {"/tmp/picture.PNG", 1, "/tmp/picture.PNG", Png, false},
        {"/tmp/picture.png", 3, "/tmp/picture.png", Png, false},
        {"/tmp/picture.png", 9, "/tmp/picture.png", Png, false, true},
        {"/tmp/picture.bmp", 9, "/tmp/picture.bmp", Bmp, false},
        {"/tmp/scan.v2", 9, "/tmp/scan.v2", Png, false, true},
        // The lettering alone as shapes; a .png name under them is its PNG.
        {"/tmp/logo", 10, "/tmp/logo.svg", Svg, true, true},
        {"/tmp/logo", 11, "/tmp/logo.pdf", Pdf, true, true},
        {"/tmp/logo.svg", 10, "/tmp/logo.svg", Svg, false, true},
        {"/tmp/logo.png", 11, "/tmp/logo.png", Png, false, true},
        {"/tmp/logo.jpg", 10, "/tmp/logo.jpg", Jpeg, false},
        {"/tmp/logo.svg", 2, "/tmp/logo.svg", Jpeg, false},
    };
    // A known extension beats the entry, so picture.jpg under entry 1 stays a JPEG. Without an
    // extension the entry supplies one, and a dot in a folder's name does not count. An unknown
    // one, as in scan.v2, is kept and the entry sets the format. An .svg name under entry 2 is
    // treated the same way.
    for (const Case& c : cases) {
        const SaveTarget t = ResolveSaveTarget(c.chosen, SaveFormatOfEntry(c.index));
        EXPECT_EQ(t.path, c.path) << c.chosen.toStdString() << " " << c.index;
        EXPECT_EQ(t.format.format, c.format) << c.chosen.toStdString() << " " << c.index;
        // Goes with the entry, but is dropped when the name selects a format that entry does not
        // cover, as picture.bmp does under entry 9.
        EXPECT_EQ(t.format.letteringOnly, c.letteringOnly)
            << c.chosen.toStdString() << " " << c.index;
        EXPECT_EQ(t.extensionAdded, c.added) << c.chosen.toStdString();
    }
}

TEST(PictureFilter, TheSaveDialogListsTheSaveFormatsAfterTheSeven) {
    const std::vector<FilterEntry> list = SaveFilterList();
    // Has to stop the test on failure, since the lines below index up to 10.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[7].label, "PNG (*.png)");
    EXPECT_EQ(list[8].label, "PNG, только надпись (*.png)");
    EXPECT_EQ(list[8].patterns, "*.png");
    EXPECT_EQ(list[9].label, "SVG, только надпись (*.svg)");
    EXPECT_EQ(list[9].patterns, "*.svg");
    EXPECT_EQ(list[10].label, "PDF, только надпись (*.pdf)");
    EXPECT_EQ(list[10].patterns, "*.pdf");
}

TEST(PictureFilter, ListsTheSevenEntriesWithTheirTexts) {
    // clang-format off
    const QStringList expected = {
        "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)", "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf",
        "JPEG Image File (*.jpg)", "*.jpg", "JPEG Image File (*.jpeg)", "*.jpeg",
        "Bitmaps (*.bmp)", "*.bmp", "Icons (*.ico)", "*.ico",
        "Enhanced Metafiles (*.emf)", "*.emf", "Metafiles (*.wmf)", "*.wmf"};
    // clang-format on
    QStringList listed;
    // Flattens the entries to label, pattern, label, pattern, so one comparison catches a missing,
    // extra or reordered entry as well as a changed text.
    for (const FilterEntry& e : PictureFilterList()) listed << e.label << e.patterns;
    EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace rovedaru

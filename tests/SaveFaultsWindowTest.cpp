// SPDX-License-Identifier: GPL-3.0-or-later
// The window's saves meeting faults from outside: the error box names the
// file and the reason, and the old file, the folder, the picture and the
// backdrop stay as they were.
#include "FaultMount.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/ProcessSignals.h"
#include "formats/SaveFile.h"
#include "platform/widgets/ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

namespace rovedaru {
namespace {

using test::AllEntries;
using test::Click;
using test::Contents;
using test::FaultMount;
using test::WriteContents;

// What the error box says: the writer's message and the box's full stop.
QString Told(const QString& path, const char* reason) {
    // The text ends in a full stop after the reason, which the writer's own message lacks: a full
    // disk gives `Cannot create file "/x/p.bmp". No space left on device.`
    return QStringLiteral("Cannot create file \"%1\". %2.")
        .arg(QFileInfo(path).absoluteFilePath(), QString::fromLatin1(reason));
}

// Each test drives the real save button or shade palette of a started window. The scripted dialog
// supplies the path, the error sink gathers what the box would say, and snapshots taken before the
// save show whether the refusal altered the picture or backdrop.
class SaveFaultsWindow : public test::StartedWindow {
protected:
    // The snapshots need the window the base class starts, so its SetUp comes first. A state
    // without a backdrop leaves backdropBefore a null image, and the later check is skipped by the
    // same test.
    void SetUp() override {
        StartedWindow::SetUp();
        pictureBefore = picture().image();
        if (state.backdrop) backdropBefore = state.backdrop->image();
    }
    void ExpectPictureAndBackdropUnchanged() {
        EXPECT_EQ(picture().image(), pictureBefore);
        if (state.backdrop) {
            EXPECT_EQ(state.backdrop->image(), backdropBefore);
        }
    }
    // Saves by the save button under `path` and expects the refusal told.
    void ExpectSaveRefused(const QString& path, int filter, const char* reason) {
        // Assigning the list drops answers left over from an earlier save, so this click gets
        // exactly this path and filter.
        dialogs.saves = {Dialogs::SaveAnswer{path, filter}};
        Click(part<SpeedButton>("saveButton"));
        // Joining all the texts also checks their number: no box gives an empty string and a
        // second box adds a line, and both fail. The list must therefore be empty on entry, so a
        // test that saves more than once clears it in between.
        EXPECT_EQ(errors.join(u'\n').toStdString(), Told(path, reason).toStdString());
        ExpectPictureAndBackdropUnchanged();
    }
    // One series frame, as a click on the shades does while recording.
    void SaveSeriesFrameIn(const QString& folder) {
        const QString cwd = QDir::currentPath();
        // A series frame is saved without a dialog under a bare name in the current folder, so the
        // folder is chosen by changing the working directory.
        QDir::setCurrent(folder);
        // Recording stays on between calls, so a second call in the same test must not click the
        // button again.
        if (!part<SpeedButton>("seriesButton")->down()) Click(part<SpeedButton>("seriesButton"));
        test::Press(part<PictureControl>("shadowPalette"), {30, 52});
        test::Release(part<PictureControl>("shadowPalette"), {30, 52});
        // The working directory belongs to the whole process; it is put back before the caller's
        // checks and before the folder is removed.
        QDir::setCurrent(cwd);
        pictureBefore = picture().image();  // the click picks a shade: a new picture
        if (state.backdrop) backdropBefore = state.backdrop->image();
    }

    QImage pictureBefore, backdropBefore;
    QStringList errors;
    // The sink writes into `errors`, so it is declared after it: members are built in order, and
    // the list exists before a message can arrive.
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    // The destructor body runs before the members are destroyed, so the sink is gone while the
    // list it refers to is still alive.
    ~SaveFaultsWindow() override { SetErrorSink(previous); }
};

struct FormatCase {
    const char* name;
    const char* file;
    int filter;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class SaveFaultsWindowFormats : public SaveFaultsWindow,
                                public testing::WithParamInterface<FormatCase> {};

TEST_P(SaveFaultsWindowFormats, AFullDiskIsToldAndTheOldFileKept) {
    FaultMount disk(FaultMount::SmallTmpfs);
    if (!disk.mounted()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString target = disk.filePath(GetParam().file);
    WriteContents(target, "old picture");
    disk.fill();
    // Listed after filling, so that whatever filling leaves on the disk counts as present before
    // the save.
    const QStringList before = AllEntries(disk.path());
    ExpectSaveRefused(target, GetParam().filter, "No space left on device");
    EXPECT_EQ(Contents(target), "old picture");
    EXPECT_EQ(AllEntries(disk.path()), before);
}

TEST_P(SaveFaultsWindowFormats, TheFileSizeLimitIsToldAndTheOldFileKept) {
    QTemporaryDir dir;
    const QString target = dir.filePath(GetParam().file);
    WriteContents(target, "old picture");
    // As the program does at start; then a soft limit far below any picture.
    IgnoreFileSizeSignal();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit drops, because a process without privileges cannot raise a lowered hard
    // limit again. The 11 bytes of the old file were written earlier. The limit covers every file
    // the process writes, so it is lifted right after the click, before any check can report.
    const rlimit small{200, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.saves = {Dialogs::SaveAnswer{target, GetParam().filter}};
    Click(part<SpeedButton>("saveButton"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(errors.join(u'\n').toStdString(), Told(target, "File too large").toStdString());
    ExpectPictureAndBackdropUnchanged();
    EXPECT_EQ(Contents(target), "old picture");
    EXPECT_EQ(AllEntries(dir.path()), QStringList{QString::fromLatin1(GetParam().file)});
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, SaveFaultsWindowFormats,
    testing::Values(FormatCase{"Bmp", "p.bmp", 1}, FormatCase{"Jpeg", "p.jpg", 2},
                    FormatCase{"Png", "p.png", 8}, FormatCase{"PngLettering", "p.png", 9}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST_F(SaveFaultsWindow, ASeriesFrameOnAFullDiskIsToldAndKeepsItsNumber) {
    FaultMount disk(FaultMount::SmallTmpfs);
    if (!disk.mounted()) GTEST_SKIP() << disk.skipReason().toStdString();
    // The counter starts at 0 and the frame is named with the next number, so the first one meets
    // this old file.
    WriteContents(disk.filePath("Dized1.bmp"), "old frame");
    disk.fill();
    const QStringList before = AllEntries(disk.path());
    SaveSeriesFrameIn(disk.path());
    EXPECT_EQ(errors.join(u'\n').toStdString(),
              Told(disk.filePath("Dized1.bmp"), "No space left on device").toStdString());
    EXPECT_EQ(window->session.frameCounter, 0);  // the next frame tries the same name
    EXPECT_EQ(Contents(disk.filePath("Dized1.bmp")), "old frame");
    EXPECT_EQ(AllEntries(disk.path()), before);

    QTemporaryDir roomy;  // where there is room, the same name is written
    errors.clear();
    SaveSeriesFrameIn(roomy.path());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(window->session.frameCounter, 1);
    // Reading it back as a BMP proves a whole picture was written; a broken file would give a null
    // image of size 0 by 0.
    EXPECT_EQ(QImage(roomy.filePath("Dized1.bmp"), "BMP").size(), QSize(65, 121));
}

TEST_F(SaveFaultsWindow, ASeriesFrameOverTheFileSizeLimitIsTold) {
    QTemporaryDir dir;
    IgnoreFileSizeSignal();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit small{200, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveSeriesFrameIn(dir.path());
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(errors.join(u'\n').toStdString(),
              Told(dir.filePath("Dized1.bmp"), "File too large").toStdString());
    EXPECT_EQ(window->session.frameCounter, 0);
    EXPECT_TRUE(AllEntries(dir.path()).isEmpty());
}

TEST_F(SaveFaultsWindow, AReadOnlyFolderIsTold) {
    for (const FaultMount::Kind kind : {FaultMount::ReadOnlyTmpfs, FaultMount::ReadOnlyBind}) {
        // The refusal of the previous kind is still in the list and would be joined to this one.
        errors.clear();
        FaultMount place(kind);
        WriteContents(place.sourcePath("p.bmp"), "old picture");
        if (!place.mounted()) GTEST_SKIP() << place.skipReason().toStdString();
        const QStringList before = AllEntries(place.path());
        ExpectSaveRefused(place.filePath("p.bmp"), 1, "Read-only file system");
        EXPECT_EQ(AllEntries(place.path()), before);
        // Only the bind mount shows the old file through the read-only place; the tmpfs has none
        // to compare.
        if (kind == FaultMount::ReadOnlyBind) {
            EXPECT_EQ(Contents(place.filePath("p.bmp")), "old picture");
        }
    }
}

TEST_F(SaveFaultsWindow, AFolderRemovedAfterTheDialogIsTold) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("chosen")));
    const QString target = dir.filePath("chosen/p.jpg");
    // The scripted dialog answers at once, so removing the folder before the click leaves the save
    // with a path whose folder has vanished.
    ASSERT_TRUE(QDir(dir.filePath("chosen")).removeRecursively());
    ExpectSaveRefused(target, 2, "No such file or directory");
    EXPECT_TRUE(AllEntries(dir.path()).isEmpty());
}

TEST_F(SaveFaultsWindow, AFolderGivenAsTheNameIsTold) {
    QTemporaryDir dir;
    // A name with a dot gets no extension, so the folder itself is the target.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("album.png/inside")));
    ExpectSaveRefused(dir.filePath("album.png"), 8, "Is a directory");
    EXPECT_EQ(AllEntries(dir.filePath("album.png")), QStringList{"inside"});
    EXPECT_EQ(AllEntries(dir.path()), QStringList{"album.png"});
}

TEST_F(SaveFaultsWindow, ANameTooLongIsTold) {
    QTemporaryDir dir;
    // 296 letters and the extension make 300 characters, above the 255 that Linux file systems
    // commonly allow for one name.
    ExpectSaveRefused(dir.filePath(QString(296, u'z') + ".bmp"), 1, "File name too long");
    EXPECT_TRUE(AllEntries(dir.path()).isEmpty());
}

// Answers the save dialog with the termination signal already raised, as if
// the session ended while the user was choosing the name.
class SignallingDialogs : public test::ScriptedDialogs {
public:
    // raise returns only after the handler has run, so the signal has been taken before the save
    // receives its path.
    std::optional<SaveAnswer> savePicture(const SaveRequest& request) override {
        std::raise(SIGTERM);
        return ScriptedDialogs::savePicture(request);
    }
};

TEST_F(SaveFaultsWindow, ATerminationSignalLetsTheSaveFinishThenClosesTheWindow) {
    constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction kept[3]{};
    // With a null new action sigaction only reads, so this records how the three signals were
    // handled before PrepareWindowSignals, for putting back at the end.
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], nullptr, &kept[i]);
    PrepareWindowSignals();
    QTemporaryDir dir;
    SignallingDialogs signalling;
    signalling.saves = {Dialogs::SaveAnswer{dir.filePath("p.bmp"), 1}};
    window->setDialogs(&signalling);
    Click(part<SpeedButton>("saveButton"));
    EXPECT_TRUE(window->isVisible());  // the handler was not cut short
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // QImage equality takes the pixel format into account, so the loaded file is brought to RGB32
    // before comparing.
    EXPECT_EQ(QImage(dir.filePath("p.bmp"), "BMP").convertToFormat(QImage::Format_RGB32),
              picture().image());
    // The close happens once events are processed again, which qWaitFor does for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &kept[i], nullptr);
    // `signalling` is local to this test, so the window gets the fixture's dialogs back before it
    // goes out of scope.
    window->setDialogs(&dialogs);
    EXPECT_EQ(AllEntries(dir.path()), QStringList{"p.bmp"});
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside while a file is written: a full disk, the file size
// limit, a read-only or vanished folder, a name that is a folder or too long.
// Each must leave the old file as it was, nothing beside it, and a message
// that names the file and the reason.
#include "FaultMount.h"
#include "formats/SaveFile.h"
#include "platform/PlatformError.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rovedaru {
namespace {

using test::AllEntries;
using test::Contents;
using test::FaultMount;
using test::WriteContents;

// The message of the write's failure, or nothing when it succeeded.
std::optional<QString> FailureOf(const QString& path, const QByteArray& bytes) {
    try {
        WriteFileSafely(path, bytes);
        return std::nullopt;
    } catch (const PlatformError& e) {
        return e.message();
    }
}

QString Expected(const QString& path, const char* reason) {
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QFileInfo(path).absoluteFilePath(), QString::fromLatin1(reason));
}

// Sizes below and above the 16 KB a buffered writer would hold back until
// the end: either way the failure must be seen.
class DiskFull : public testing::TestWithParam<int> {};

TEST_P(DiskFull, TellsNoSpaceKeepsTheOldFileAndLeavesNothing) {
    FaultMount disk(FaultMount::SmallTmpfs);
    if (!disk.mounted()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString target = disk.filePath("picture.bmp");
    WriteContents(target, "old picture");
    disk.fill();
    const QStringList before = AllEntries(disk.path());
    EXPECT_EQ(FailureOf(target, QByteArray(GetParam(), 'n')),
              Expected(target, "No space left on device"));
    EXPECT_EQ(Contents(target), "old picture");
    EXPECT_EQ(AllEntries(disk.path()), before);
}

INSTANTIATE_TEST_SUITE_P(SaveFaults, DiskFull, testing::Values(1, 6000, 100000));

TEST(SaveFaults, AWriteThatFitsTheSmallDiskStillSucceeds) {
    FaultMount disk(FaultMount::SmallTmpfs);
    if (!disk.mounted()) GTEST_SKIP() << disk.skipReason().toStdString();
    const QString target = disk.filePath("picture.bmp");
    WriteContents(target, "old picture");
    EXPECT_EQ(FailureOf(target, QByteArray(9000, 'n')), std::nullopt);
    EXPECT_EQ(Contents(target), QByteArray(9000, 'n'));
    EXPECT_EQ(AllEntries(disk.path()), QStringList{"picture.bmp"});
}

// In a child process, as the program runs: SIGXFSZ ignored, a soft limit on
// the file size; the child reports through its exit status and a pipe.
TEST(SaveFaults, TheFileSizeLimitIsToldAsFileTooLarge) {
    QTemporaryDir dir;
    const QString target = dir.filePath("picture.bmp");
    WriteContents(target, "old picture");
    for (const int size : {10000, 100000}) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            IgnoreFileSizeSignal();
            const rlimit limit{5000, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const QByteArray said = FailureOf(target, QByteArray(size, 'n'))
                                        .value_or(QStringLiteral("no failure"))
                                        .toUtf8();
            [[maybe_unused]] const ssize_t n =
                ::write(channel[1], said.data(), size_t(said.size()));
            ::_exit(0);
        }
        ::close(channel[1]);
        QByteArray said;
        char buffer[512];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, n);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(QString::fromUtf8(said), Expected(target, "File too large")) << size;
        EXPECT_EQ(Contents(target), "old picture");
        EXPECT_EQ(AllEntries(dir.path()), QStringList{"picture.bmp"});
    }
}

struct PlaceCase {
    const char* name;
    FaultMount::Kind kind;
    const char* reason;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyFolder : public testing::TestWithParam<PlaceCase> {};

// Root passes over permission bits, so the folder is made read-only by the
// file system: a read-only tmpfs, or a read-only view of a folder that holds
// the old file.
TEST_P(ReadOnlyFolder, TellsItAndKeepsTheOldFile) {
    FaultMount place(GetParam().kind);
    WriteContents(place.sourcePath("picture.bmp"), "old picture");
    if (!place.mounted()) GTEST_SKIP() << place.skipReason().toStdString();
    const QString target = place.filePath("picture.bmp");
    const QStringList before = AllEntries(place.path());
    EXPECT_EQ(FailureOf(target, "new picture"), Expected(target, GetParam().reason));
    EXPECT_EQ(AllEntries(place.path()), before);
    if (GetParam().kind == FaultMount::ReadOnlyBind) {
        EXPECT_EQ(Contents(target), "old picture");
    }
}

INSTANTIATE_TEST_SUITE_P(
    SaveFaults, ReadOnlyFolder,
    testing::Values(PlaceCase{"tmpfs", FaultMount::ReadOnlyTmpfs, "Read-only file system"},
                    PlaceCase{"bind", FaultMount::ReadOnlyBind, "Read-only file system"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(SaveFaults, AFolderRemovedBeforeTheWriteIsTold) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/picture.bmp";
    ASSERT_TRUE(QDir(folder).removeRecursively());  // after the dialog, before the write
    EXPECT_EQ(FailureOf(target, "new"), Expected(target, "No such file or directory"));
    EXPECT_TRUE(AllEntries(dir.path()).isEmpty());
}

TEST(SaveFaults, ANameThatIsAFolderIsToldAndTheFolderKept) {
    QTemporaryDir dir;
    const QString target = dir.filePath("pictures");
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));
    EXPECT_EQ(FailureOf(target, "new"), Expected(target, "Is a directory"));
    EXPECT_EQ(AllEntries(dir.path()), QStringList{"pictures"});
    EXPECT_EQ(AllEntries(target), QStringList{"inside"});
}

TEST(SaveFaults, ANameTooLongIsToldAndNothingIsLeft) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QString(296, u'a') + ".bmp");
    EXPECT_EQ(FailureOf(target, "new"), Expected(target, "File name too long"));
    EXPECT_TRUE(AllEntries(dir.path()).isEmpty());
    // The longest name the system allows is still written.
    const QString longest = dir.filePath(QString(251, u'a') + ".bmp");
    EXPECT_EQ(FailureOf(longest, "new"), std::nullopt);
    EXPECT_EQ(AllEntries(dir.path()), QStringList{QString(251, u'a') + ".bmp"});
}

TEST(SaveFaults, AFileInPlaceOfAFolderIsTold) {
    QTemporaryDir dir;
    WriteContents(dir.filePath("plain"), "x");
    const QString target = dir.filePath("plain/picture.bmp");
    EXPECT_EQ(FailureOf(target, "new"), Expected(target, "Not a directory"));
}

TEST(SaveFaults, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
    QTemporaryDir dir;
    const QString target = dir.filePath("picture.bmp");
    WriteContents(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    WriteFileSafely(target, "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString link = dir.filePath("shortcut.bmp");
    ASSERT_TRUE(QFile::link(target, link));
    WriteFileSafely(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Contents(target), "through the link");
    EXPECT_EQ(AllEntries(dir.path()), (QStringList{"picture.bmp", "shortcut.bmp"}));
}

TEST(SaveFaults, WritesFromManyThreadsAtOnceAllLand) {
    QTemporaryDir dir;
    std::vector<std::thread> writers;
    for (int i = 0; i < 16; ++i)
        writers.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round)
                WriteFileSafely(dir.filePath(QStringLiteral("f%1").arg(i)),
                                QByteArray(1000 + round, char('a' + i)));
        });
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(AllEntries(dir.path()).size(), 16);
    EXPECT_EQ(Contents(dir.filePath("f3")), QByteArray(1019, 'd'));
    RemoveUnfinishedFiles();  // with nothing in progress, nothing is touched
    EXPECT_EQ(AllEntries(dir.path()).size(), 16);
}

}  // namespace
}  // namespace rovedaru

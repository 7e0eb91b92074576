// SPDX-License-Identifier: GPL-3.0-or-later
// The words that start the window, and those that stay the command line's.
#include "cli/CommandLine.h"
#include "cli/UsageError.h"
#include "cli/WindowStart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rovedaru::cli {
namespace {

// Checks how a list of words is divided between the window and the command line: WantsCommandLine
// makes the choice, ParseWindowStart reads the language, recovery and files, or throws a
// UsageError whose message is compared word for word. The fixture supplies real files in a
// temporary folder, because whether a word names an existing file decides the outcome.
class WindowWords : public testing::Test {
protected:
    // The file is left empty, and the full path is returned, so the word works from any current
    // folder.
    QString Make(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }
    // The refusal's message, or "" when the words start the window.
    static QString Refusal(const QStringList& words) {
        // Only UsageError is turned into text; any other exception escapes and fails the test.
        try {
            (void)ParseWindowStart(words);
            return {};
        } catch (const UsageError& e) {
            return e.message();
        }
    }
    // GoogleTest builds a new fixture for each test, so files made in one are not seen by another.
    QTemporaryDir dir;
};

TEST_F(WindowWords, NoneOrTheLanguageAlone) {
    EXPECT_FALSE(WantsCommandLine({}));
    EXPECT_FALSE(WantsCommandLine({"--lang", "ru"}));
    EXPECT_FALSE(WantsCommandLine({"--lang=en"}));
    EXPECT_FALSE(WantsCommandLine({"--no-recovery"}));
    EXPECT_FALSE(WantsCommandLine({"--lang", "ru", "--no-recovery"}));
    // Recovery is on unless the option turns it off, as the next check shows.
    EXPECT_FALSE(ParseWindowStart({"--no-recovery"}).recovery);
    EXPECT_TRUE(ParseWindowStart({"--lang", "ru"}).recovery);
    const WindowStart start = ParseWindowStart({"--lang", "xx"});  // checked by the window
    EXPECT_EQ(start.language, QStringLiteral("xx"));
    EXPECT_TRUE(start.files.isEmpty());
}

TEST_F(WindowWords, FilesStartTheWindowInTheirOrder) {
    const QString photo = Make("photo.png"), look = Make("look.rovedaru");
    const QString dashed = Make("-dashed.png");
    EXPECT_FALSE(WantsCommandLine({photo}));
    // Options may stand between files without disturbing their order, and the -- itself does not
    // end up among the files.
    const WindowStart start = ParseWindowStart({look, "--lang", "en", photo, "--", dashed});
    EXPECT_EQ(start.language, QStringLiteral("en"));
    EXPECT_EQ(start.files, QStringList({look, photo, dashed}));
    // A file of any content or ending: the window's loaders judge it.
    EXPECT_FALSE(WantsCommandLine({Make("notes.txt")}));
}

TEST_F(WindowWords, ACommandKeepsMeaningTheCommand) {
    // Even beside files of those names.
    const QString before = QDir::currentPath();
    // The commands are relative words, so the files made next compete with them only while this
    // folder is current. The setting belongs to the whole process and is put back at the end; the
    // checks between are EXPECTs, which do not return early and skip that.
    QDir::setCurrent(dir.path());
    Make("render");
    Make("animate");
    for (const char* command : {"render", "animate", "--help", "-h", "--version"}) {
        EXPECT_TRUE(IsCommand(command)) << command;
        EXPECT_TRUE(WantsCommandLine({command, "--text", "x"})) << command;
    }
    QDir::setCurrent(before);
}

TEST_F(WindowWords, AnythingElseIsTheCommandLinesErrorNamingIt) {
    const QString photo = Make("photo.png");
    // Relative to the current folder, so this holds only while no file named draw lies there.
    EXPECT_TRUE(WantsCommandLine({"draw"}));
    EXPECT_EQ(Refusal({"draw"}),
              "\"draw\" is neither a command (render, animate) nor a file; see rovedaru --help");
    const QString missing = dir.filePath("missing.png");
    // One bad word is enough, even after a file that exists, and the message names the bad one.
    EXPECT_TRUE(WantsCommandLine({photo, missing}));
    EXPECT_EQ(Refusal({photo, missing}),
              QStringLiteral("\"%1\" is neither a command (render, animate) nor a file; see "
                             "rovedaru --help")
                  .arg(missing));
    EXPECT_EQ(
        Refusal({dir.path()}),
        QStringLiteral("\"%1\" is a folder, not a picture or a preset to open").arg(dir.path()));
    EXPECT_EQ(Refusal({photo, "--frames"}), "unknown option \"--frames\"; see rovedaru --help");
    EXPECT_EQ(Refusal({photo, "--lang"}), "--lang: a value is needed: ru|en");
    // U+FFFD is what decoding puts in place of invalid bytes, so a word holding it is refused for
    // its encoding.
    EXPECT_TRUE(Refusal({QStringLiteral("u5\uFFFD.png")}).contains("is not valid UTF-8"));
    // The command line says the same: status 2.
    EXPECT_EQ(RunCommandLine({"draw"}), 2);
}

}  // namespace
}  // namespace rovedaru::cli

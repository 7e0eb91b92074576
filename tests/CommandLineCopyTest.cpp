// SPDX-License-Identifier: GPL-3.0-or-later
// "Копировать как команду": the command put on the clipboard, run by a shell,
// writes the picture the window's Save writes, pixel for pixel.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "cli/Options.h"
#include "cli/ShellWords.h"
#include "render/FaceNames.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace rovedaru {
namespace {

// Puts a started window into one state after another and draws each state twice: once through the
// window's Save, once by running the copied command in sh. Both files land in one temporary folder
// and are compared as images. A case's function works the window's own controls, so the settings
// travel the way a user's would, and it runs before the redraws, the save and the copy. Two
// further tests use the same fixture without a case: one splits and parses the command text back
// into settings, the other checks where the menu entry stands.
struct CopyCase {
    const char* what;
    std::function<void(MainWindow&, test::ScriptedDialogs&)> set;
};

// GoogleTest finds this through the argument's namespace and prints the case's words instead of
// its raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.what; }

const CopyCase kCases[] = {
    {"default", [](MainWindow&, test::ScriptedDialogs&) {}},
    {"an effect",
     [](MainWindow& f, test::ScriptedDialogs&) {
         test::Part<TrackBar>(f, "outlineSlider")->setPosition(4);
         // click() emits clicked as well as toggled, as a user's click does; setChecked would emit
         // toggled alone.
         test::Part<QCheckBox>(f, "trailEndCheck")->click();
         test::Part<TrackBar>(f, "slopeSlider")->setPosition(15);
     }},
    {"a loaded backdrop",
     [](MainWindow& f, test::ScriptedDialogs& d) {
         // The answer has to be waiting before the action is triggered, since the action asks for
         // a file while it runs.
         d.opens = {
             Dialogs::SaveAnswer{QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/testimgari.jpg"), 1}};
         test::Part<QAction>(f, "loadAction")->trigger();
         // Unquoted, the apostrophe would open a string and $HOME would be expanded by sh.
         test::Part<QLineEdit>(f, "textEdit")->setText(QStringLiteral("it's \"quoted\" $HOME"));
     }},
    {"a plain colour backdrop",
     [](MainWindow& f, test::ScriptedDialogs&) {
         // A right click on the colour field fills the backdrop with its colour.
         f.colourFieldMouseDown(TMouseButton::mbRight, {}, 30, 40);
         f.colourFieldMouseUp(TMouseButton::mbRight, {}, 30, 40);
     }},
    {"two lines and how they are set",
     [](MainWindow& f, test::ScriptedDialogs&) {
         test::Part<QLineEdit>(f, "textEdit")->setText(QStringLiteral("Две\nстроки 'в' кавычках"));
         test::Part<QCheckBox>(f, "kerningCheck")->click();
         QComboBox* align = test::Part<QComboBox>(f, "alignChoice");
         align->setCurrentIndex(2);
         // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
         // sent by hand.
         emit align->activated(2);
         test::Part<TrackBar>(f, "lineSpacingSlider")->setPosition(200);
     }},
    {"an installed family after the forty",
     [](MainWindow& f, test::ScriptedDialogs&) {
         QComboBox* list = test::Part<QComboBox>(f, "faceList");
         const int at = list->findText(QStringLiteral("DejaVu Serif"));
         // A family that is not installed gives -1 and fails here too. The assertion leaves this
         // function, not the test that called it.
         ASSERT_GE(at, FaceNames().size());
         list->setCurrentIndex(at);
         f.faceChosen();
     }},
};

class CopiedCommand : public test::StartedWindow, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopiedCommand, WritesWhatSaveWrites) {
    GetParam().set(*window, dialogs);
    window->redraw();
    window->redraw();  // the trail's half-layer offset settles
    QTemporaryDir dir;
    // The name has no extension; the picture is read back below as saved.png.
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("saved"), 8}};  // PNG
    part<SpeedButton>("saveButton")->OnClick();
    const QImage saved(dir.filePath("saved.png"), "PNG");
    ASSERT_FALSE(saved.isNull());

    part<QAction>("copyCommandAction")->trigger();
    const QString command = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(command.startsWith("rovedaru render ")) << command.toStdString();

    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The command names the program without a path, so the built program's folder goes first and
    // wins over an installed one.
    env.insert("PATH", QFileInfo(ROVEDARU_PROGRAM).absolutePath() + ':' + env.value("PATH"));
    // Rendering has to work with no X display to connect to.
    env.remove("DISPLAY");
    shell.setProcessEnvironment(env);
    // The command is one argument of sh, so sh alone undoes its quoting.
    shell.start("sh", {"-c", command});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << command.toStdString() << "\n"
                                   << shell.readAllStandardError().toStdString();
    const QImage drawn(dir.filePath("lettering.png"), "PNG");
    ASSERT_FALSE(drawn.isNull()) << command.toStdString();
    // QImage counts images of different formats as unequal, so both are brought to one format
    // first.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32),
              saved.convertToFormat(QImage::Format_RGB32))
        << command.toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, CopiedCommand, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             // GoogleTest refuses spaces in test names: "an effect" becomes
                             // "an_effect".
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

// The command's words, split as a shell splits them, give the window's
// settings back: a line feed goes in single quotes as it is.
TEST_F(CopiedCommand, GivesTheSettingsOfSeveralLinesBack) {
    part<QLineEdit>("textEdit")->setText(QStringLiteral("Первая\nit's\n"));
    part<QCheckBox>("kerningCheck")->click();
    QComboBox* align = part<QComboBox>("alignChoice");
    align->setCurrentIndex(0);
    emit align->activated(0);
    part<TrackBar>("lineSpacingSlider")->setPosition(75);
    const QString command = window->commandLine();
    // The apostrophe ends the quoted run, stands escaped by itself, and a new run follows; the
    // shell joins the three pieces into one word.
    EXPECT_TRUE(command.contains(QStringLiteral("'Первая\nit'\\''s\n'"))) << command.toStdString();
    const QStringList words = cli::SplitShellWords(command);
    ASSERT_GE(words.size(), 2);
    // The first two words are the program and "render"; the options begin at the third.
    const LetteringSettings parsed =
        cli::ParseOptions(cli::Command::Render, words.mid(2)).start.settings;
    EXPECT_EQ(parsed, window->settings());
    // Equality alone would also hold if the controls had changed nothing, so the chosen values are
    // checked by themselves.
    EXPECT_EQ(parsed.text, QStringLiteral("Первая\nit's\n"));
    EXPECT_TRUE(parsed.kerning);
    EXPECT_EQ(parsed.align, TextAlign::Left);
    EXPECT_EQ(parsed.lineSpacing, 75);
}

TEST_F(CopiedCommand, TheEntryFollowsThePresetEntries) {
    const auto actions = part<QMenu>("pictureMenu")->actions();
    // Stops here when the menu is shorter, before entry 10 is read.
    ASSERT_GE(actions.size(), 11);
    EXPECT_EQ(actions[10]->text(), QStringLiteral("Копировать как команду"));
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: what the window writes loads back the same, bad lines are told
// with their number and change nothing, and the command line takes them.
#include "cli/Options.h"
#include "cli/UsageError.h"
#include "render/Preset.h"
#include "render/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Checks the text form of the lettering settings: writing and parsing it, the wording and line
// number of its errors, and its use through the command line's --settings. Unusual supplies
// settings far from the defaults, so a field lost on the way shows up as a difference. Both the
// preset parser and the option parser read single values, and the tests compare where their
// messages agree and differ.
LetteringSettings Unusual() {
    LetteringSettings s;
    // Blanks at both ends, quotes, a hash, a backslash, a tab and a line feed would each be lost
    // or misread if the text were written without quotes and escapes.
    s.text = QStringLiteral("  \"Ёж\" # \\ tab\there\nnext  ");
    s.face = QStringLiteral("DejaVu Serif");
    // Several values sit on the edge of what the parser accepts, such as width 5, slope -90 and,
    // further down, line spacing 300, so a limit that is off by one refuses them.
    s.size = 0, s.height = 400, s.width = 5, s.slope = -90, s.trail = -100, s.intensity = 50;
    s.shiftX = -600, s.shiftY = 200, s.direction = TrailDirection::Down;
    s.bold = s.italic = s.underline = s.faceOff = true;
    s.trailColour = RGB(1, 2, 3), s.faceColour = RGB(250, 251, 252);
    s.outline = 20, s.outlineColour = RGB(9, 8, 7), s.outlineAround = OutlineAround::Face;
    s.trailEndColour = RGB(0, 0, 255), s.fade = 100, s.spacing = -50;
    s.kerning = true, s.align = TextAlign::Left, s.lineSpacing = 300;
    return s;
}

TEST(Preset, WhatIsWrittenLoadsBackTheSame) {
    // The defaults are tried as well as the unusual values, and a failure prints the preset's
    // text.
    for (const LetteringSettings& s : {LetteringSettings(), Unusual()})
        EXPECT_TRUE(ParsePreset(WritePreset(s)) == s) << WritePreset(s).toStdString();
}

TEST(Preset, TakesKeysInAnyOrderWithCommentsAndDefaultsTheRest) {
    // The input opens with a UTF-8 byte order mark, mixes both kinds of line ending and leaves out
    // the blanks around one equals sign. None of this may reach a key or a value.
    const LetteringSettings s = ParsePreset(
        "\xEF\xBB\xBF# a look\r\n"
        "\n"
        "  fade=40   # the far end\r\n"
        "text = Hello # a comment after a bare text\n"
        "bold = yes\n"
        "trail-end-colour = navy\n"
        "outline-around = face\n");
    // Starts from the defaults and changes the five given settings, so the comparison also fails
    // if parsing touches any other.
    LetteringSettings expected;
    expected.fade = 40;
    expected.text = QStringLiteral("Hello");
    expected.bold = true;
    expected.trailEndColour = RGB(0, 0, 128);
    expected.outlineAround = OutlineAround::Face;
    EXPECT_TRUE(s == expected);
}

// A bare text writes a line feed as a batch line does; a quoted one keeps its
// own escapes, and a backslash of an older bare text stays as it was.
TEST(Preset, ABareTextWritesItsLineFeedsAsABatchLineDoes) {
    // The lines are raw strings, so \n in them is a backslash and a letter. In a bare text that
    // pair becomes a line feed, \\n becomes a backslash and an n, and \t stays as written. In
    // quotes \t is a tab as well.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {R"(text = Two\nlines # two)", "Two\nlines"},
        {R"(text = C:\temp\x)", "C:\\temp\\x"},
        {R"(text = a\\nb)", "a\\nb"},
        {R"(text = "Two\nlines\t\\n")", "Two\nlines\t\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePreset(c.line).text, QString::fromUtf8(c.text)) << c.line;
    // A preset without the text layout's keys sets it as before they were.
    const LetteringSettings old = ParsePreset("text = Hello\nspacing = 4\n");
    // Older presets lack these three keys, so changing a default would change how such a preset
    // looks.
    EXPECT_FALSE(old.kerning);
    EXPECT_EQ(old.align, TextAlign::Centre);
    EXPECT_EQ(old.lineSpacing, 100);
    LetteringSettings laidOut;
    laidOut.kerning = true, laidOut.align = TextAlign::Right, laidOut.lineSpacing = 150;
    EXPECT_TRUE(ParsePreset("kerning = on\nalign = right\nline-spacing = 150\n") == laidOut);
}

TEST(Preset, ABadLineIsToldWithItsNumber) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"size = 10\nslope: 3\n", 2, "\"key = value\" was expected"},
        {"colour = red\n", 1, "\"colour\" is not a setting"},
        {"\n\nslope = 91\n", 3, "slope: 91 is out of range (-90..90)"},
        {"trail = 1.5\n", 1, "trail: \"1.5\" is not a whole number"},
        {"face-colour = none\n", 1, "face-colour: \"none\" is not a colour"},
        {"bold = maybe\n", 1, "bold: \"maybe\" is not true or false"},
        {"direction = up\n", 1, "direction: \"up\" is not one of right, left, down"},
        {"align = middle\n", 1, "align: \"middle\" is not one of left, centre, right"},
        {"line-spacing = 301\n", 1, "line-spacing: 301 is out of range (50..300)"},
        {"kerning = some\n", 1, "kerning: \"some\" is not true or false"},
        {"text = \"open\n", 1, "the closing quote is missing"},
        {"text = \"a\" b\n", 1, "\"b\" follows the closing quote"},
        {"text = \"\\q\"\n", 1, "\"\\q\" is not an escape (\\\" \\\\ \\n \\t \\r)"},
        {"size =\n", 1, "size has no value"},
        {"text = \xFF\xFE\n", 1, "the line is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        try {
            (void)ParsePreset(c.text);
            // Reached when the bad line is accepted without an exception.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const PresetError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.reason().toStdString(), c.reason) << c.text;
        }
    }
    // One byte over the limit. The content is a single comment that would otherwise be fine, so
    // the size must be what refuses it.
    EXPECT_THROW((void)ParsePreset(QByteArray(kPresetMaxBytes + 1, '#')), PresetError);
}

TEST(Preset, ReadsValuesAsTheCommandLineDoesAndTellsThemInItsOwnWords) {
    // Both helpers return the error's text, or "taken" if there was none, so an input accepted by
    // mistake fails the comparison instead of passing unseen.
    const auto preset = [](const QByteArray& text) -> std::string {
        try {
            (void)ParsePreset(text);
        } catch (const PresetError& e) {
            return e.reason().toStdString();
        }
        return "taken";
    };
    const auto options = [](const QStringList& words) -> std::string {
        try {
            (void)cli::ParseOptions(cli::Command::Render, words + QStringList{"-o", "a.png"});
        } catch (const cli::UsageError& e) {
            return e.message().toStdString();
        }
        return "taken";
    };
    // A preset names a number out of range as written, the command line as read.
    EXPECT_EQ(preset("slope = +200\n"), "slope: +200 is out of range (-90..90)");
    EXPECT_EQ(options({"--slope", "+200"}), "--slope: 200 is out of range (-90..90)");
    // The command line says what a colour is.
    EXPECT_EQ(preset("trail-end-colour = blurple\n"),
              "trail-end-colour: \"blurple\" is not a colour");
    EXPECT_EQ(options({"--trail-end-colour", "blurple"}),
              "--trail-end-colour: \"blurple\" is not a colour (#rrggbb or a colour name)");

    // SettingOf finds the table entry by the member it fills. This colour may be "none", which
    // face-colour refuses.
    const Setting& end = SettingOf(&LetteringSettings::trailEndColour);
    // The extra parentheses are needed: the comma in the variant's type would otherwise split the
    // macro's arguments. Colours, switches and choices come back as int, a text as QString.
    EXPECT_EQ(ParseSettingValue(end, "none").value, (std::variant<int, QString>(int(clNone))));
    EXPECT_EQ(ParseSettingValue(end, "#0000ff").value,
              (std::variant<int, QString>(int(RGB(0, 0, 255)))));
    EXPECT_EQ(ParseSettingValue(SettingOf(&LetteringSettings::bold), "on").value,
              (std::variant<int, QString>(1)));
    EXPECT_EQ(ParseSettingValue(SettingOf(&LetteringSettings::direction), "down").value,
              (std::variant<int, QString>(int(TrailDirection::Down))));
    const SettingValue text = ParseSettingValue(SettingOf(&LetteringSettings::text), "Ёж");
    EXPECT_TRUE(text.problem.isEmpty());
    EXPECT_EQ(text.value, (std::variant<int, QString>(QStringLiteral("Ёж"))));
}

TEST(Preset, TheCommandLineTakesItAndTheOptionsAfterItWin) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look.rovedaru"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WritePreset(Unusual()));
    // Closing flushes the preset to disk before the option parser opens it by name.
    file.close();

    // The output option is appended to the words under test, and the settings are taken from the
    // parsed result.
    const auto parsed = [](const QStringList& words) {
        return cli::ParseOptions(cli::Command::Render, words + QStringList{"-o", "a.png"})
            .start.settings;
    };
    EXPECT_TRUE(parsed({"--settings", path}) == Unusual());
    LetteringSettings changed = Unusual();
    changed.slope = 12;
    // Options apply from left to right, so the slope replaces the preset's -90 here, while in the
    // reverse order the preset wins.
    EXPECT_TRUE(parsed({"--settings", path, "--slope", "12"}) == changed);
    // Before it, an option is replaced by the preset's value.
    EXPECT_TRUE(parsed({"--slope", "12", "--settings", path}) == Unusual());
    // A line of a batch carries its own.
    EXPECT_TRUE(cli::ParseOptions(cli::Command::BatchLine, {"--settings", path, "-o", "b.png"})
                    .start.settings == Unusual());

    QFile bad(dir.filePath(QStringLiteral("bad.rovedaru")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first line is good and the second is not, which puts 2 after the file's name in the
    // message.
    bad.write("size = 10\nwidth = 0\n");
    bad.close();
    try {
        (void)parsed({"--settings", bad.fileName()});
        ADD_FAILURE() << "a bad preset was taken";
    } catch (const cli::UsageError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("--settings: %1:2: width: 0 is out of range (5..400)")
                                   .arg(bad.fileName()));
    }
    // A preset file that does not exist is reported as a usage error too.
    EXPECT_THROW((void)parsed({"--settings", dir.filePath(QStringLiteral("none.rovedaru"))}),
                 cli::UsageError);
}

}  // namespace
}  // namespace rovedaru

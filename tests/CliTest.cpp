// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: its words and messages, the pictures it draws, batches
// and animations.
#include "ImageCompare.h"
#include "TestNames.h"
#include "cli/AnimateCommand.h"
#include "cli/BatchCommand.h"
#include "cli/CommandLine.h"
#include "cli/Options.h"
#include "cli/RenderCommand.h"
#include "cli/ShellWords.h"
#include "cli/UsageError.h"
#include "formats/PictureReaders.h"
#include "picture/Backdrop.h"
#include "picture/LetteringCut.h"
#include "platform/PlatformError.h"
#include "render/LetteringEffects.h"
#include "render/RenderPass.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace rovedaru::cli {
namespace {

// Tests the command line from its words to the files it writes. A line is split as a shell splits
// it, ParseOptions turns the words into a start request and keyframes, and the tests compare
// these, or the message of the UsageError thrown, with what is expected. Later tests draw the
// requests, run batches and animations into temporary folders, and read the files back to compare
// them with what DrawRequest gives for the same settings. Tables of cases feed the parameterised
// tests, so a new option or message usually needs just a new row.
QStringList Words(const char* line) { return SplitShellWords(QString::fromUtf8(line)); }

// The message a command line is refused with, or nothing when it is taken.
QString Refusal(Command command, const char* line) {
    // The words are split inside the try as well, so an unclosed quote comes back as a message
    // too. An exception of another type is not caught and fails the test that called.
    try {
        (void)ParseOptions(command, Words(line));
    } catch (const UsageError& e) {
        return e.message();
    }
    // The null string becomes "" in toStdString, which is how the tables mark a good line.
    return {};
}

// One row of the tables below: a line as it would be typed after the command's name, and the whole
// message it must give. The text is compared exactly, so rewording a message in the parser means
// changing its rows here.
struct RefusalCase {
    const char* line;
    const char* message;  // "" when the line is good
};

// GoogleTest finds this by the argument's type and names a failed case by its line instead of
// dumping the struct's bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.line; }

// clang-format off
const RefusalCase kRenderLines[] = {
    {"-o a.png", ""},
    {"--slope -90 --slope 90 --trail=-100 --size 0 --width 400 -o a.bmp", ""},
    {"--text '' --face '' --background transparent -o a.webp", ""},
    {"--direction down --bold --no-face --trail-colour '#102030' --face-colour navy -o a.jpg --quality 0", ""},
    {"--picture 1x16384 --margin 0 --black-and-white --output A.JPEG", ""},
    {"--scale 0.25 -o a.png --scale 8 --scale=1.5", ""},
    {"--scale 0.2 -o a.png", "--scale: 0.2 is out of range (0.25..8)"},
    {"--scale 9 -o a.png", "--scale: 9 is out of range (0.25..8)"},
    {"--scale twice -o a.png", "--scale: \"twice\" is not a number"},
    {"--slope 200 -o a.png", "--slope: 200 is out of range (-90..90)"},
    {"--trail -101 -o a.png", "--trail: -101 is out of range (-100..100)"},
    {"--height 4 -o a.png", "--height: 4 is out of range (5..400)"},
    {"--x 201 -o a.png", "--x: 201 is out of range (-600..200)"},
    {"--size 2.5 -o a.png", "--size: \"2.5\" is not a whole number"},
    {"--intensity= -o a.png", "--intensity: \"\" is not a whole number"},
    {"--quality 101 -o a.jpg", "--quality: 101 is out of range (0..100)"},
    {"--width", "--width: a value is needed: N"},
    {"--bold=yes -o a.png", "--bold: takes no value"},
    {"--direction up -o a.png", "--direction: \"up\" is not one of right, left, down"},
    {"--face-colour blurple -o a.png", "--face-colour: \"blurple\" is not a colour (#rrggbb or a colour name)"},
    {"--picture 0x10 -o a.png", "--picture: 0x10 is out of range (1..16384 on each side)"},
    {"--picture 100 -o a.png", "--picture: \"100\" is not a size such as 1280x720"},
    {"--frames 3 -o a.png", "unknown option \"--frames\"; see rovedaru --help"},
    {"--colour red -o a.png", "unknown option \"--colour\"; see rovedaru --help"},
    {"stray -o a.png", "unexpected word \"stray\"; see rovedaru --help"},
    {"--trail 3", "an output is needed: -o FILE, or --batch FILE"},
    {"-o a.tiff", "-o: \"a.tiff\": the name must end in .png, .bmp, .jpg, .jpeg, .webp, .svg or .pdf"},
    {"-o a.gif", "-o: \"a.gif\": the name must end in .png, .bmp, .jpg, .jpeg, .webp, .svg or .pdf"},
    {"--background transparent -o a.jpg", "--background: a transparent background needs a .png, .webp, .gif, .svg, .pdf, .webm, .mov or .apng output"},
    {"--background transparent --black-and-white -o a.png", "--black-and-white: cannot be used with a transparent background"},
    {"--batch list.txt -o a.png", "-o: each line of a batch gives its own output"},
    {"--jobs 1 --batch list.txt --jobs=256", ""},
    {"--jobs 0 --batch list.txt", "--jobs: 0 is out of range (1..256)"},
    {"--jobs 257 --batch list.txt", "--jobs: 257 is out of range (1..256)"},
    {"--jobs two --batch list.txt", "--jobs: \"two\" is not a whole number"},
    {"--batch list.txt --jobs", "--jobs: a value is needed: N"},
    {"-o u5\xff.png", "-o: \"u5\xef\xbf\xbd.png\" is not valid UTF-8 (\xef\xbf\xbd stands for the bytes that are not): file names are taken in UTF-8"},
    {"--backdrop \xc3.png -o a.png", "--backdrop: \"\xef\xbf\xbd.png\" is not valid UTF-8 (\xef\xbf\xbd stands for the bytes that are not): file names are taken in UTF-8"},
    {"--kerning --align right --line-spacing 200 -o a.png", ""},
    {"--kerning --no-kerning --align left --line-spacing 50 --line-spacing=300 -o a.png", ""},
    {"--kerning=on -o a.png", "--kerning: takes no value"},
    {"--align center -o a.png", "--align: \"center\" is not one of left, centre, right"},
    {"--line-spacing 49 -o a.png", "--line-spacing: 49 is out of range (50..300)"},
    {"--line-spacing 1.5 -o a.png", "--line-spacing: \"1.5\" is not a whole number"},
};
// Many times here follow from the frame count: the last frame lies at (frames - 1) / fps, with 25
// frames a second by default. So 76 frames end at 3 s, which leaves room for keyframes at 1 s, 2 s
// and 100%; 11 frames end at 0.4 s, so 50% is told as 0.2 s. The other way round, 500 s needs 500
// * 25 + 1 = 12501 frames, over the limit of 10000.
const RefusalCase kAnimateLines[] = {
    {"--to --trail 100 --frames 60 -o a.webp", ""},
    {"--trail 0 --to --trail 100 --slope 45 --frames 2 --fps 12.5 -o a.gif --picture 64x64", ""},
    {"--to --frames 3 -o 'frames/%03d.png'", ""},
    {"--trail 0 --frames 3 -o a.webp", "--to is needed: a keyframe after the start"},
    {"--to --trail 5 -o a.webp", "--frames or --duration is needed"},
    {"--to --to --frames 2 -o a.webp", ""},
    {"--to --at 1 --to --at 2 --ease in-out --to --at 100% --ease 'cubic-bezier(0.1, 0.7, 1, 0.1)' --frames 76 -o a.gif", ""},
    {"--to --at 50% --ease hold --to --duration 2 --fps 10 --loop 3 --bounce -o a.webp", ""},
    {"--to --at 2s -o 'f%d.png'", ""},
    {"--to --at 2 --to --at 1 --frames 76 -o a.gif", "--at: 1s is not later than the keyframe before it (at 2s)"},
    {"--to --at 50% --to --at 50% --frames 11 -o a.gif", "--at: 50% is not later than the keyframe before it (at 0.2s)"},
    {"--to --at 100% --to --frames 11 -o a.gif", "--at: 100% leaves no time for the keyframes after it"},
    {"--to --at 0 --frames 11 -o a.gif", "--at: 0s is not later than the keyframe before it (at 0s)"},
    {"--to --at 5 --frames 11 -o a.gif", "--at: 5s is past the end of the animation (0.4s)"},
    {"--to --at 5 --duration 4 -o a.gif", "--at: 5s is past the end of the animation (4s)"},
    {"--at 1 --to --frames 2 -o a.gif", "--at: goes after a --to: the first look is at the start"},
    {"--to --at -1 --frames 2 -o a.gif", "--at: \"-1\" is not a time (seconds as 1.5 or 1.5s, or a part of the whole as 50%)"},
    {"--to --at 101% --frames 2 -o a.gif", "--at: \"101%\" is not a time (seconds as 1.5 or 1.5s, or a part of the whole as 50%)"},
    {"--to --at soon --frames 2 -o a.gif", "--at: \"soon\" is not a time (seconds as 1.5 or 1.5s, or a part of the whole as 50%)"},
    {"--to --at 50% -o a.gif", "--frames or --duration is needed"},
    {"--to --ease bounce --frames 2 -o a.gif", "--ease: \"bounce\" is not linear, in, out, in-out, hold or cubic-bezier(x1,y1,x2,y2) with x1 and x2 in 0..1"},
    {"--to --ease 'cubic-bezier(1.5,0,1,1)' --frames 2 -o a.gif", "--ease: \"cubic-bezier(1.5,0,1,1)\" is not linear, in, out, in-out, hold or cubic-bezier(x1,y1,x2,y2) with x1 and x2 in 0..1"},
    {"--ease in --to --frames 2 -o a.gif", "--ease: goes after a --to: the first look is at the start"},
    {"--to --frames 2 --duration 1 -o a.gif", "--duration: goes without --frames: each gives the other"},
    {"--to --duration 500 -o a.gif", "--duration: 500 s at 25 frames a second is 12501 frames, at most 10000"},
    {"--to --frames 2 --loop -1 -o a.gif", "--loop: -1 is out of range (0..65535)"},
    {"--to --frames 2 --bounce=yes -o a.gif", "--bounce: takes no value"},
    {"--to --frames 2 --jobs 2 -o a.gif", "unknown option \"--jobs\"; see rovedaru --help"},
    {"--to --frames 0 -o a.webp", "--frames: 0 is out of range (1..10000)"},
    {"--to --frames 2 --fps 0 -o a.webp", "--fps: 0 is out of range (0.1..100)"},
    {"--to --frames 2 -o a.png", "-o: \"a.png\": an animation is written as .webm, .mov, .apng, .mp4, .webp or .gif, or as a pattern such as frames/%03d.png"},
    {"--to --frames 2 -o 'f%d%d.png'", "-o: \"f%d%d.png\" must hold exactly one %d, as frames/%03d.png"},
    {"--to --frames 2 -o 'f%d.bmp' --background transparent", "--background: a transparent background needs a .png, .webp, .gif, .svg, .pdf, .webm, .mov or .apng output"},
};
// clang-format on

class RenderLines : public testing::TestWithParam<RefusalCase> {};
TEST_P(RenderLines, AreTakenOrRefusedWithTheirMessage) {
    // Both sides are compared as UTF-8 bytes. A good line that is refused shows its message in the
    // failure, and a bad line that is taken shows an empty one.
    EXPECT_EQ(Refusal(Command::Render, GetParam().line).toStdString(), GetParam().message);
}
// Makes one test of each row; without an instantiation the test body above would have no cases to
// run with.
INSTANTIATE_TEST_SUITE_P(Cli, RenderLines, testing::ValuesIn(kRenderLines));

// A fixture of its own, though the cases have the same type, so that these rows are parsed as the
// animate command: `--to` and `--frames` are good here and unknown to render, while `--jobs` is
// unknown here.
class AnimateLines : public testing::TestWithParam<RefusalCase> {};
TEST_P(AnimateLines, AreTakenOrRefusedWithTheirMessage) {
    EXPECT_EQ(Refusal(Command::Animate, GetParam().line).toStdString(), GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(Cli, AnimateLines, testing::ValuesIn(kAnimateLines));

// A refused picture is told by its file's name, then the reason in words.
TEST(CliOptions, ARefusedBackdropIsToldByItsFileAndTheReason) {
    QTemporaryDir dir;
    // The files are then named on the command line without a folder, and the expected messages can
    // hold the bare name instead of a temporary path.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char* name;
        // Null and empty differ here: "" makes an empty file, while {} is a null array for which
        // no file is made at all.
        QByteArray bytes;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"empty.jpg", "", "empty.jpg: Empty input file (JPEG error #42)"},
        {"png.jpg", "\x89PNG\r\n\x1a\nxxxx", "png.jpg: Not a JPEG file: starts with 0x89 0x50 (JPEG error #53)"},
        {"cut.jpg", "\xff\xd8\xff", "cut.jpg: JPEG datastream contains no image (JPEG error #51)"},
        {"cut.png", "\x89PNG\r\n\x1a\n", "cut.png: PNG image is not valid: file is cut short"},
        {"bad.gif", "GIF89a", "bad.gif: GIF image is not valid: No screen descriptor detected"},
        {"bad.bmp", "BMxx", "bad.bmp: Bitmap image is not valid"},
        {"notes.txt", "hello", "notes.txt: Unsupported picture file (the pictures read are BMP, ICO, JPEG, WMF, EMF, PNG, WebP and GIF, by their names' endings)"},
        {"none.png", {}, "none.png: No such file or directory"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Skips the null case, so that none.png is missing when it is asked for. The file object
        // closes at the end of this block, which puts the bytes on disk before the parser reads
        // them.
        if (!c.bytes.isNull()) {
            QFile file(QString::fromLatin1(c.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const std::string line = std::string("--backdrop ") + c.name + " -o a.png";
        EXPECT_EQ(Refusal(Command::Render, line.c_str()).toStdString(), c.message);
    }
    // Steps out of the folder before `dir` removes it at the end of the test; otherwise the tests
    // that follow would run in a folder that no longer exists.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
}

// A text longer than a pass can draw is refused as it is read, from the
// command line, a batch line or a preset; a cut far wider than a picture can
// be is refused before its text is painted.
TEST(CliOptions, ATooLongTextIsRefusedAsItIsRead) {
    // Exactly the limit is still taken; the preset below goes one character over it and is
    // refused.
    const QString longest(kMaxTextLength, u'x');
    EXPECT_EQ(ParseOptions(Command::Render, {"--text", longest, "-o", "a.png"}).start.settings.text,
              longest);
    const std::string message = "--text: The text is too long: 1048576 characters, at most 4096.";
    // 1 << 20 is the 1048576 of the message. The words are given ready split, so the length is
    // judged by ParseOptions and not by the splitter.
    const QStringList words{"--text", QString(1 << 20, u'x'), "-o", "a.png"};
    for (const Command command : {Command::Render, Command::BatchLine}) {
        try {
            (void)ParseOptions(command, words);
            // Reached when nothing was thrown; without it a text that was wrongly taken would pass
            // the test unseen.
            ADD_FAILURE() << "a text of 1 MB was taken";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message().toStdString(), message);
        }
    }
    QTemporaryDir dir;
    const QString preset = dir.filePath("long.rovedaru");
    QFile file(preset);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text stands on the file's second line, hence the ":2:" in the message. The limit plus
    // one is the 4097 it names.
    file.write("size = 10\ntext = \"" + QByteArray(kMaxTextLength + 1, 'y') + "\"\n");
    file.close();
    try {
        (void)ParseOptions(Command::Render, {"--settings", preset, "-o", "a.png"});
        ADD_FAILURE() << "a preset's long text was taken";
    } catch (const UsageError& e) {
        // Compares the end alone, because the message carries the preset's path in a temporary
        // folder whose name changes from run to run.
        EXPECT_TRUE(e.message().endsWith(
            "long.rovedaru:2: text: The text is too long: 4097 characters, at most 4096."))
            << e.message().toStdString();
    }

    LetteringSettings wide;
    // 3000 characters are within the limit of 4096, so the refusal has to come from the width of
    // the cut and not from the length of the text. It is a PlatformError, as the words of the
    // command line are not at fault.
    wide.text = QString(3000, u'W');
    try {
        (void)PlaceCut({wide}, 8);
        ADD_FAILURE() << "a cut wider than a picture can be was placed";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.message().startsWith("The picture is too large ("))
            << e.message().toStdString();
    }
}

TEST(CliOptions, ValuesReachTheSettingsAndDefaultsAreTheWindowsStart) {
    const RenderRequest defaults = ParseOptions(Command::Render, Words("-o a.png")).start;
    // Ties the command line to the defaults of LetteringSettings itself: a default changed in one
    // place but not in the other fails here. The lines after it pin a few of the values
    // themselves.
    EXPECT_EQ(defaults.settings, LetteringSettings());
    EXPECT_EQ(defaults.settings.face, "Arial");
    EXPECT_EQ(defaults.settings.trail, 33);
    EXPECT_EQ(defaults.background, clWhite);
    EXPECT_EQ(defaults.margin, 8);
    EXPECT_EQ(defaults.scale, 1.0);
    EXPECT_EQ(ParseOptions(Command::Render, Words("--scale 2.5 -o a.png")).start.scale, 2.5);

    const RenderRequest r =
        ParseOptions(Command::Render,
                     Words("--text 'Два слова' --face 'Times New Roman' --size 3 --height 90 "
                           "--width=40 --slope -7 --trail -20 --intensity 9 --x -600 --y 200 "
                           "--direction left --italic --underline --no-face "
                           "--trail-colour red --face-colour '#0a0b0c' --background '#fffffe' "
                           "--picture 640x480 --quality 70 -o x.webp"))
            .start;
    // Built by hand and compared as a whole, so an option that lands in the wrong field, or
    // touches a field nobody asked for, fails as well as one that is lost. The two shifts are at
    // the ends of their ranges.
    LetteringSettings s;
    s.text = QStringLiteral("Два слова");
    s.face = QStringLiteral("Times New Roman");
    s.size = 3, s.height = 90, s.width = 40, s.slope = -7, s.trail = -20, s.intensity = 9;
    s.shiftX = -600, s.shiftY = 200;
    s.direction = TrailDirection::Left;
    s.italic = s.underline = s.faceOff = true;
    s.trailColour = RGB(255, 0, 0);
    s.faceColour = RGB(10, 11, 12);
    EXPECT_EQ(r.settings, s);
    // `given` remembers which options were typed, which the settings alone cannot tell.
    // SubstituteNote needs it: a face nobody asked for gets no note.
    EXPECT_TRUE(r.given.count("face"));
    EXPECT_EQ(r.background, RGB(255, 255, 254));
    EXPECT_EQ(r.picture, QSize(640, 480));
    EXPECT_EQ(r.quality, 70);
    EXPECT_EQ(r.output, "x.webp");
}

// Kerning, alignment and line spacing reach the settings, and from them the
// text layout the pass sets on its canvas; at their defaults it is the layout
// a fresh canvas has, so that a picture without them is drawn as before.
TEST(CliOptions, TheLayoutOptionsReachTheCanvasAndTheirDefaultsChangeNothing) {
    const LetteringSettings s =
        ParseOptions(Command::Render,
                     Words("--kerning --align right --line-spacing 200 --spacing 3 -o a.png"))
            .start.settings;
    EXPECT_TRUE(s.kerning);
    EXPECT_EQ(s.align, TextAlign::Right);
    EXPECT_EQ(s.lineSpacing, 200);
    EXPECT_EQ(TextLayoutOf(s), (TextLayout{3, true, TextAlign::Right, 200}));
    // The scale reaches the spacing, which is a length and goes from 3 to 6, but not the line
    // spacing, which is a percentage and stays 200.
    EXPECT_EQ(TextLayoutOf(s, 2.0), (TextLayout{6, true, TextAlign::Right, 200}));
    // OptionsOf goes the other way, from settings to words. It names the four options that differ
    // from the defaults and leaves out the rest.
    EXPECT_EQ(OptionsOf(s), QStringList({"--spacing", "3", "--kerning", "--align", "right",
                                         "--line-spacing", "200"}));
    EXPECT_EQ(TextLayoutOf(LetteringSettings()), TextLayout());
    // The default layout has to stay equal to a fresh one at any scale, so a default that the
    // scale would multiply must be 0.
    EXPECT_EQ(TextLayoutOf(LetteringSettings(), 1.5), TextLayout());

    // After --to, the last frame turns the switch off again.
    const ParsedCommand animated = ParseOptions(
        Command::Animate, Words("--kerning --to --no-kerning --align left --frames 2 -o a.webp"));
    // The options before `--to` make the first look and those after it the next one, which starts
    // from the first. That is why a switch needs a `--no-` form: without it the keyframe would
    // keep the kerning.
    EXPECT_TRUE(animated.start.settings.kerning);
    EXPECT_FALSE(animated.keyframes.back().request.settings.kerning);
    EXPECT_EQ(animated.keyframes.back().request.settings.align, TextAlign::Left);
}

// A line feed in --text: on the command line a real one, in a batch line,
// which holds none, "\n" once the words are split, "\\" a backslash before
// an n or a backslash; any other backslash stays, as in older batch files.
TEST(CliOptions, ABatchLineWritesALineFeedAsBackslashN) {
    // The rows are raw strings, so each backslash is one a user typed. Two steps follow each
    // other: outside quotes the splitter turns `\\` into one backslash, so `Two\\nlines` reaches
    // the parser as `Two\nlines` and becomes two lines. Inside single quotes both backslashes
    // survive the splitter; the parser then makes them one, and `a\\nb` ends as a backslash
    // followed by an n.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {R"(--text 'Two\nlines')", "Two\nlines"},
        {R"(--text "Two\nlines")", "Two\nlines"},
        {R"(--text Two\\nlines)", "Two\nlines"},
        {R"(--text '\n\nthird\n')", "\n\nthird\n"},
        {R"(--text 'a\\nb')", "a\\nb"},
        {R"(--text 'C:\temp\x\')", "C:\\temp\\x\\"},
        {R"(--text '\\\n')", "\\\n"},
        {R"(--text 'Ёж\nЁлка')", "Ёж\nЁлка"},
    };
    for (const auto& c : cases) {
        // The output is added after the split, so it cannot change how the case's own quotes and
        // backslashes are read.
        const QStringList words = Words(c.line) + QStringList{"-o", "a.png"};
        EXPECT_EQ(ParseOptions(Command::BatchLine, words).start.settings.text,
                  QString::fromUtf8(c.text))
            << c.line;
        // The same words on the command line are the text as written.
        EXPECT_EQ(ParseOptions(Command::Render, words).start.settings.text, words[1]) << c.line;
    }
    const QString lines = QStringLiteral("Two\nlines");
    EXPECT_EQ(ParseOptions(Command::Render, {"--text", lines, "-o", "a.png"}).start.settings.text,
              lines);
    // Only the text has lines: a face's name is taken as written.
    EXPECT_EQ(
        ParseOptions(Command::BatchLine, Words(R"(--face 'A\nB' -o a.png)")).start.settings.face,
        QStringLiteral("A\\nB"));

    // The limit counts the text's characters, each line feed one.
    QString longest;
    // Each `\n` is two characters as typed, so the word is 8192 long and yet holds 4096 line
    // feeds. It is taken, which shows that the length is measured after the escapes are resolved;
    // one more pair makes the 4097 of the message.
    for (int i = 0; i < kMaxTextLength; ++i) longest += QStringLiteral("\\n");
    EXPECT_EQ(
        ParseOptions(Command::BatchLine, {"--text", longest, "-o", "a.png"}).start.settings.text,
        QString(kMaxTextLength, u'\n'));
    try {
        (void)ParseOptions(Command::BatchLine,
                           {"--text", longest + QStringLiteral("\\n"), "-o", "a.png"});
        ADD_FAILURE() << "a text of too many lines was taken";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message(), "--text: The text is too long: 4097 characters, at most 4096.");
    }
}

TEST(CliOptions, TheHelpListsEveryOptionWithItsRange) {
    const QString help = OptionsHelp();
    for (const char* text :
         {"--slope DEGREES", "(-90..90, default 0)", "--trail N", "(-100..100, default 33)",
          "--direction right|left|down", "--background COLOUR|transparent", "-o, --output FILE",
          "--batch", "--to", "--frames N", "--fps F", "(0.1..100, default 25)", "--scale F",
          "(0.25..8, default 1)", "--quiet", "--kerning", "--no-kerning",
          "--align left|centre|right", "--line-spacing PERCENT"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
    // At most 79 characters keep a line from wrapping on a terminal 80 columns wide.
    for (const QString& line : help.split(u'\n')) EXPECT_LE(line.size(), 79) << line.toStdString();
}

TEST(CliOptions, AGuiApplicationIsAskedForWhereABackdropMayBeRead) {
    // A metafile backdrop's text is drawn with Qt's fonts; other commands run
    // under a core application.
    for (const char* line :
         {"render --backdrop a.wmf -o a.png", "render --backdrop=a.emf -o a.png",
          "animate --to --backdrop a.jpg --frames 2 -o a.gif", "render --batch lines.txt",
          "render --batch=-", "render --text --backdrop -o a.png"})
        EXPECT_TRUE(MayReadBackdrop(Words(line))) << line;
    // The word without its dashes and `--own-scale` must not count. The opposite mistake is
    // accepted above: `--text --backdrop` answers yes though it is just a text, which costs no
    // more than a GUI application that was not needed.
    for (const char* line : {"render -o a.png", "render --text backdrop -o a.png",
                             "render --own-scale -o a.png", "--version", "render --help"})
        EXPECT_FALSE(MayReadBackdrop(Words(line))) << line;
}

// Either `words` or `error` is filled in; a row without an error can leave the last field out, as
// "" means the line must split.
struct SplitCase {
    const char* line;
    std::vector<const char*> words;  // empty with `error` for a refused line
    const char* error = "";
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.line; }

// clang-format off
const SplitCase kSplits[] = {
    {"  -o   a.png\t--bold ", {"-o", "a.png", "--bold"}},
    {"--text 'two  words' -o \"x y.png\"", {"--text", "two  words", "-o", "x y.png"}},
    {"--text '' --face \"\"", {"--text", "", "--face", ""}},
    {"--text 'it'\\''s'", {"--text", "it's"}},
    {"--text \"a \\\"b\\\" \\\\ \\$ \\n\"", {"--text", "a \"b\" \\ $ \\n"}},
    {"--text a\\ b\\#", {"--text", "a b#"}},
    {"--text 'Введите текст'", {"--text", "Введите текст"}},
    {"--text 'open", {}, "a single quote is not closed"},
    {"--text \"open", {}, "a double quote is not closed"},
    {"--text end\\", {}, "a line ends in a backslash"},
};
// clang-format on

class ShellWords : public testing::TestWithParam<SplitCase> {};
// The rows hold the finer rules of a shell. Quoted and bare pieces that touch make one word, so
// `'it'\''s'` gives it's. Empty quotes still make a word. Within double quotes a backslash is
// taken away before a quote, a backslash or a dollar sign, but stays before an n.
TEST_P(ShellWords, SplitAsAShellDoes) {
    const SplitCase& c = GetParam();
    // The first character decides: it is the terminating zero when no error is expected.
    if (*c.error) {
        try {
            (void)SplitShellWords(QString::fromUtf8(c.line));
            ADD_FAILURE() << "taken";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        // A refused row has no words to compare, and splitting the line again below would throw
        // outside the try.
        return;
    }
    QStringList expected;
    for (const char* w : c.words) expected.push_back(QString::fromUtf8(w));
    EXPECT_EQ(SplitShellWords(QString::fromUtf8(c.line)), expected);
}
INSTANTIATE_TEST_SUITE_P(Cli, ShellWords, testing::ValuesIn(kSplits));

// A picture cut to the lettering is the window's picture cut the way its
// "lettering only" command cuts: the ink box of the lettering alone plus the
// margin, out of a picture large enough to hold everything.
struct CutCase {
    // `what` names the case in the test's output and names the compared picture; `options` lacks
    // the output, which the test adds.
    const char* what;
    const char* options;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

// clang-format off
const CutCase kCuts[] = {
    {"default", ""},
    {"transparent", "--background transparent"},
    {"long trail left", "--trail 100 --direction left --intensity 2"},
    {"negative trail", "--trail -77 --slope 30 --italic"},
    {"turned down", "--slope -90 --direction down --bold --underline"},
    {"face off, coloured", "--no-face --trail-colour '#3050a0' --background '#ffe0e0'"},
    {"wide margin", "--margin 40 --size 0 --height 20 --width 30"},
    {"two colours", "--black-and-white --trail 10"},
};
// clang-format on

class CutPictures : public testing::TestWithParam<CutCase> {};
TEST_P(CutPictures, AreTheWholePictureCutToTheInk) {
    // Parsing refuses a line without an output, so one is added to satisfy it. Nothing is written
    // there: the test takes the request and draws it in memory.
    const RenderRequest r =
        ParseOptions(Command::Render,
                     Words((QByteArray(GetParam().options) + " -o a.png").constData()))
            .start;
    const QSize big(1600, 1200);
    // The ink can be measured only where nothing else is drawn, so the background goes. The two
    // colours go with it, as they cannot be combined with a transparent background.
    RenderRequest transparent = r;
    transparent.background.reset();
    transparent.blackAndWhite = false;
    const Bitmap lettering = RenderSettings(r.settings, BackdropFor(transparent, big));
    const QRect ink = InkBox(lettering);
    ASSERT_FALSE(ink.isEmpty());
    // Ink that touches the edge may have been cut off by it, and its box would then be too small.
    // One clear pixel on each side shows that the lettering lies wholly inside the large picture.
    ASSERT_TRUE(QRect(QPoint(1, 1), big - QSize(2, 2)).contains(ink)) << "the case is too large";
    // The box worked out from the settings must agree with the one measured on pixels, since the
    // cut is placed by such a box.
    EXPECT_EQ(LetteringInkBox(r.settings, big), ink);

    const int m = r.margin;
    // The margin is added on all four sides: with the default of 8, ink of 100x40 makes a picture
    // of 116x56.
    const QRect cut = ink.adjusted(-m, -m, m, m);
    // With a background the lettering is drawn on it at full size and then cut, so that its edges
    // are blended with that colour. Without one the cut is taken from the lettering drawn on
    // nothing, which keeps the alpha.
    Bitmap expected = r.background ? CopyOut(RenderSettings(r.settings, BackdropFor(r, big)), cut)
                                   : CutOutLettering(lettering, cut);
    if (r.blackAndWhite) expected.setPixelFormat(PixelFormat::Mono);
    const Bitmap drawn = DrawRequest(r);
    // The format is compared apart from the pixels, so a two-colour picture that came out in full
    // colour is caught even if it looks the same.
    EXPECT_EQ(drawn.pixelFormat(), expected.pixelFormat());
    EXPECT_TRUE(
        test::ImagesMatch(drawn.image(), expected.image(),
                          {.name = QString::fromStdString(test::TestName(GetParam().what))}));
}
INSTANTIATE_TEST_SUITE_P(Cli, CutPictures, testing::ValuesIn(kCuts));

TEST(CliRender, AGivenSizeOrABackdropDecidesThePicture) {
    RenderRequest r;
    r.picture = QSize(300, 120);
    // A given size is kept as it is: no ink is measured and no margin added.
    EXPECT_EQ(DrawRequest(r).size(), QSize(300, 120));
    r.picture.reset();
    r.backdrop =
        std::make_shared<const Bitmap>(LoadPictureFile(ROVEDARU_TEST_DATA "/jpeg/testorig.jpg"));
    const Bitmap over = DrawRequest(r);
    EXPECT_EQ(over.size(), r.backdrop->size());
    // Stretched over a larger picture, or at its own scale on white.
    r.picture = QSize(454, 298);
    // The point lies near the far corner of 454x298. A stretched backdrop covers it; at its own
    // scale the backdrop ends before it and leaves the white background.
    EXPECT_NE(BackdropFor(r, *r.picture).pixel(400, 280), clWhite);
    r.ownScale = true;
    EXPECT_EQ(BackdropFor(r, *r.picture).pixel(400, 280), clWhite);
    // At its own scale the backdrop starts in the top-left corner, so a point inside it has the
    // same coordinates in both pictures.
    EXPECT_EQ(BackdropFor(r, *r.picture).pixel(10, 10), r.backdrop->pixel(10, 10));
}

TEST(CliRender, AScaleDrawsTheSamePassAtThatResolution) {
    const RenderRequest r =
        ParseOptions(Command::Render, Words("--picture 300x120 --scale 2 -o a.png")).start;
    const Bitmap drawn = DrawRequest(r);
    EXPECT_EQ(drawn.size(), QSize(600, 240));
    // The window's display pass at ratio 2, over the same backdrop.
    RenderRequest plain = r;
    // The backdrop is made at the size asked for, 300x120, and the scale is handed to
    // RenderSettings alone. Left at 2, the request's own scale could be applied twice.
    plain.scale = 1.0;
    const Bitmap expected = RenderSettings(r.settings, BackdropFor(plain, QSize(300, 120)), 2.0);
    EXPECT_TRUE(test::ImagesMatch(drawn.image(), expected.image()));
    // Guards against a shortcut that would pass the size check: drawing at scale 1 and resizing.
    // The outlines drawn at scale 2 must differ from the enlarged ones by more than the tolerance.
    EXPECT_FALSE(test::ImagesMatch(drawn.image(), DrawRequest(plain).image().scaled(600, 240),
                                   {.tolerance = 8, .name = QStringLiteral("not-enlarged")}))
        << "the picture at scale 2 is not the picture at scale 1 enlarged";

    // Cut to the lettering: the scaled ink box plus twice the margin.
    const RenderRequest cut = ParseOptions(Command::Render, Words("--scale 2 -o a.png")).start;
    const Bitmap once = DrawRequest(ParseOptions(Command::Render, Words("-o a.png")).start);
    const Bitmap twice = DrawRequest(cut);
    // Near and not equal, because the ink box is rounded to whole pixels at each scale. The
    // margins double exactly, from 8 to 16 on each side.
    EXPECT_NEAR(twice.width(), 2 * once.width(), 4);
    EXPECT_NEAR(twice.height(), 2 * once.height(), 4);
    // Repeats the steps of the cut to get the exact size. PlaceCut gives a shift and a picture
    // size at scale 1; the shift is added to the settings before the ink is measured at scale 2.
    // Each side then has twice the margin, so width and height grow by four margins, 32 pixels
    // with the default of 8.
    const CutPlacement placement = PlaceCut({cut.settings}, cut.margin);
    LetteringSettings moved = cut.settings;
    moved.shiftX += placement.shift.x();
    moved.shiftY += placement.shift.y();
    const QRect ink = LetteringInkBox(moved, placement.size, 2.0);
    EXPECT_EQ(twice.size(), ink.size() + QSize(4 * cut.margin, 4 * cut.margin));
}

TEST(CliRender, NothingToCutToIsAnErrorNotAnEmptyFile) {
    RenderRequest r;
    // Spaces leave no ink, and the request has neither a size nor a backdrop to fall back on, so
    // there is no box to cut to.
    r.settings.text = QStringLiteral("   ");
    QTemporaryDir dir;
    r.output = dir.filePath(QStringLiteral("blank.png"));
    EXPECT_THROW(RunRender(r), PlatformError);
    // The error has to come before the file is created, or an empty one would be left behind.
    EXPECT_FALSE(QFile::exists(r.output));
}

TEST(CliRender, FilesComeOutInTheFormatTheirNameAsks) {
    QTemporaryDir dir;
    // Each file is known by the first bytes of its format, independently of the program's own
    // readers. The name in capitals shows that the ending's case does not matter.
    const struct {
        const char* name;
        const char* start;
    } files[] = {{"a.png", "\x89PNG"}, {"a.BMP", "BM"}, {"a.jpeg", "\xFF\xD8"}, {"a.webp", "RIFF"}};
    for (const auto& f : files) {
        RenderRequest r;
        r.output = dir.filePath(QString::fromLatin1(f.name));
        RunRender(r);
        QFile file(r.output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
        EXPECT_TRUE(file.readAll().startsWith(f.start)) << f.name;
    }
    // The PNG is the picture exactly.
    RenderRequest r;
    // The default request is drawn a second time and must match the file, so the drawing has to be
    // repeatable as well as the PNG lossless.
    EXPECT_TRUE(
        test::ImagesMatch(LoadPictureFile(dir.filePath("a.png")).image(), DrawRequest(r).image()));
}

TEST(CliRender, ASubstituteFaceIsToldOnceAndAnInstalledOneNever) {
    RenderRequest r;
    // Stands in for a typed `--face`; without it no note is given, as the last check of this test
    // shows for a face that does not exist.
    r.given.insert("face");
    r.settings.face = QStringLiteral("Comic Sans MS");
    // The machine running the test must not have this face installed, and no earlier test in the
    // same process may have asked about it, because a substitute is told once.
    const std::optional<QString> note = SubstituteNote(r);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->startsWith("--face: \"Comic Sans MS\" is drawn with \""))
        << note->toStdString();
    // The same request again gives nothing: what has been told is remembered outside the request.
    EXPECT_FALSE(SubstituteNote(r));
    r.settings.face = QStringLiteral("DejaVu Sans");
    EXPECT_FALSE(SubstituteNote(r));
    r.given.clear();
    r.settings.face = QStringLiteral("No Such Face At All");
    EXPECT_FALSE(SubstituteNote(r));
}

TEST(CliRender, AQuietRequestTellsNoSubstitute) {
    // Takes another face than the test before it, whose note has been used up. With the same face
    // the silence below would prove nothing about `--quiet`.
    const ParsedCommand parsed =
        ParseOptions(Command::Render, {"--face", "Monotype Corsiva", "--quiet", "-o", "q.png"});
    EXPECT_TRUE(parsed.start.quiet);
    EXPECT_FALSE(SubstituteNote(parsed.start));
    // The batch's lines are as quiet as the options before --batch, and a
    // line may be quiet on its own.
    const ParsedCommand batch = ParseOptions(Command::Render, {"--quiet", "--batch", "-"});
    // The third argument is the request a batch line starts from. The options before `--batch`
    // reach its lines that way, and without it the line starts from the defaults and is not quiet.
    EXPECT_TRUE(ParseOptions(Command::BatchLine, {"-o", "l.png"}, batch.start).start.quiet);
    EXPECT_TRUE(ParseOptions(Command::BatchLine, {"--quiet", "-o", "l.png"}).start.quiet);
    EXPECT_FALSE(ParseOptions(Command::BatchLine, {"-o", "l.png"}).start.quiet);
    // Every frame of an animation is quiet.
    const ParsedCommand animation = ParseOptions(
        Command::Animate,
        {"--to", "--face", "Monotype Corsiva", "--quiet", "--frames", "2", "-o", "q.gif"});
    ASSERT_EQ(animation.keyframes.size(), 1u);
    // Though `--quiet` was typed after `--to`, it reaches the first look too: unlike a look's
    // settings, it holds for the whole command.
    EXPECT_TRUE(animation.start.quiet && animation.keyframes.back().request.quiet);
    EXPECT_FALSE(SubstituteNote(animation.keyframes.back().request));
    EXPECT_THROW((void)ParseOptions(Command::Render, {"--quiet=yes", "-o", "q.png"}), UsageError);
    // Kept quiet, the substitute is still told to a request that is not.
    RenderRequest told = parsed.start;
    told.quiet = false;
    // The quiet question must not count as telling. If it did, the face would be marked as told
    // and a later request would lose its note.
    EXPECT_TRUE(SubstituteNote(told));
}

// The batch's files, by name, as bytes.
std::map<QString, QByteArray> FilesIn(const QString& folder) {
    // Keyed by name, so comparing two maps finds a missing or extra file as well as a changed
    // byte.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(folder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files[name] = file.readAll();
    }
    return files;
}

TEST(CliBatch, ABadLineIsToldWithItsNumberAndTheOthersAreWritten) {
    // The count of workers is read from the command line here and passed to RunBatch by hand
    // below; 0 is what a line without `--jobs` gives.
    EXPECT_EQ(ParseOptions(Command::Render, Words("--jobs 3 --batch -")).jobs, 3);
    EXPECT_EQ(ParseOptions(Command::Render, Words("--batch -")).jobs, 0);
    std::map<QString, QByteArray> first;
    // One worker comes first because its files are the measure for the other runs. Each run has a
    // folder of its own, so nothing is left over from the one before.
    for (const unsigned jobs : {1u, 3u, 0u}) {
        SCOPED_TRACE(jobs);
        QTemporaryDir dir;
        const QString d = dir.path();
        const QStringList lines = {
            QStringLiteral("# titles"),
            QStringLiteral("--text 'Один' -o '%1/1.png'").arg(d),
            QStringLiteral(""),
            QStringLiteral("--text 'Два' --slope 200 -o '%1/2.png'").arg(d),
            QStringLiteral("--text 'Три' -o '%1/missing/3.png'").arg(d),
            QStringLiteral("--text 'Четыре' --trail 80 -o '%1/4.bmp'").arg(d),
            QStringLiteral("--text 'unclosed -o '%1/5.png'").arg(d),
            QStringLiteral("--text 'Шесть' --slope -30 -o '%1/6.png' --jobs 2").arg(d),
            QStringLiteral("--text 'Семь' --slope 45 --size 100 -o '%1/7.webp'").arg(d),
        };
        RenderRequest common;
        // Set on the common request and typed on no line, so it shows in a picture just when the
        // lines start from that request.
        common.settings.intensity = 20;
        std::mutex mutex;
        QStringList told;
        std::vector<int> progress;
        const int failed = RunBatch(
            lines, QStringLiteral("titles.txt"), common, jobs,
            [&](const QString& m) {
                // The lock keeps the list whole even when a message comes from a worker's thread.
                const std::lock_guard lock(mutex);
                told.push_back(m);
            },
            [&](int done, int total) {
                // The total is the number of lines as given, with the note and the empty one.
                EXPECT_EQ(total, lines.size());
                progress.push_back(done);
            });
        // The result counts the failed lines; the skipped ones are not failures.
        EXPECT_EQ(failed, 4);
        // Told in the lines' order, whatever the number of workers.
        ASSERT_EQ(told.size(), 4);
        EXPECT_EQ(told[0], "titles.txt:4: --slope: 200 is out of range (-90..90)");
        EXPECT_TRUE(told[1].startsWith(
            QStringLiteral("titles.txt:5: Cannot create file \"%1/missing/3.png\"").arg(d)))
            << told[1].toStdString();
        EXPECT_EQ(told[2], "titles.txt:7: a single quote is not closed");
        EXPECT_EQ(told[3], "titles.txt:8: unknown option \"--jobs\"; see rovedaru --help");
        // One step for each line, in rising order and with none left out, whether the line was
        // drawn, skipped or refused. A progress bar fed by this reaches its end even when lines
        // fail.
        EXPECT_EQ(progress, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        const std::map<QString, QByteArray> files = FilesIn(d);
        EXPECT_EQ(QDir(d).entryList(QDir::Files, QDir::Name),
                  QStringList({"1.png", "4.bmp", "7.webp"}));
        // The run with one worker fills the map and the later runs compare with it, byte for byte.
        // An encoder whose output depended on the number of threads or their order would fail
        // here.
        if (first.empty())
            first = files;
        else
            EXPECT_TRUE(files == first) << "the files differ from those of one worker";

        // A line's picture is the one render draws for the same words over the common ones.
        RenderRequest one = common;
        // The expected picture is built from the common request plus the line's one option, so it
        // has the intensity of 20 as well.
        one.settings.text = QStringLiteral("Один");
        EXPECT_TRUE(
            test::ImagesMatch(LoadPictureFile(d + "/1.png").image(), DrawRequest(one).image()));
    }
}

// An animated WebP read back whole: its frames and when each starts.
struct Animation {
    std::vector<QImage> frames;
    std::vector<int> starts;
    // Stays -1 when the file cannot be decoded, which no real count equals; 0 is WebP's way of
    // saying for ever.
    int loops = -1;
};

Animation ReadWebpAnimation(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // This points into `bytes` and copies nothing, so the array has to outlive the decoder.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    // Fills in the defaults and has to come before the colour mode is set, or it would overwrite
    // it.
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    Animation a;
    // An unreadable file gives no frames, which the caller sees as a wrong count.
    if (!decoder) return a;
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    a.loops = int(info.loop_count);
    // The decoder gives the time at which a frame ends. A frame starts where the one before it
    // ended, so ends of 83 and 167 give starts of 0 and 83.
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* rgba = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) break;
        // The pixels belong to the decoder, which reuses them for the next frame, and the QImage
        // made here merely wraps them. Converting to another format makes the copy that is kept;
        // without it the stored frames would point at memory that changes and is freed at the end.
        a.frames.push_back(
            QImage(rgba, int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        a.starts.push_back(previous);
        previous = end;
    }
    WebPAnimDecoderDelete(decoder);
    return a;
}

// Brings a drawn picture to the format the decoded frames are kept in, so that the two compare
// pixel by pixel.
QImage AsArgb(const Bitmap& b) {
    return b.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(CliAnimate, FramesMoveFromTheStartToTheEndSettings) {
    ParsedCommand c = ParseOptions(
        Command::Animate,
        Words("--trail 0 --slope 0 --text Start --face-colour '#000000' --to --trail 100 "
              "--slope 45 --text End --bold --face-colour '#ff8001' --frames 5 -o a.webp"));
    const int trails[] = {0, 25, 50, 75, 100};
    // Five frames lie at 0, 1/4, 1/2, 3/4 and 1 of the way: 45 / 4 = 11.25 gives 11, 22.5 gives 23
    // and 33.75 gives 34.
    const int slopes[] = {0, 11, 23, 34, 45};  // rounded half away from zero
    for (int i = 0; i < 5; ++i) {
        const LetteringSettings s = FrameRequest(c, i).settings;
        EXPECT_EQ(s.trail, trails[i]) << i;
        EXPECT_EQ(s.slope, slopes[i]) << i;
        // A text or a switch has nothing in between, so it changes halfway: frame 2, at exactly
        // one half, already has the new value.
        EXPECT_EQ(s.text, i < 2 ? "Start" : "End") << i;
        EXPECT_EQ(s.bold, i >= 2) << i;
    }
    // Halfway through OKLab, darker than channel by channel (128, 64, 1).
    EXPECT_EQ(FrameRequest(c, 2).settings.faceColour, MixOklab(clBlack, RGB(255, 128, 1), 0.5));
    // The last frame equals the keyframe's settings as a whole, so no rounding may creep in at the
    // end.
    EXPECT_EQ(FrameRequest(c, 4).settings, c.keyframes.back().request.settings);
    // One frame has no way to go, and (frames - 1) would be a division by zero; it shows the first
    // look.
    c.frames = 1;
    EXPECT_EQ(FrameRequest(c, 0).settings, c.start.settings);

    // The number goes in as printf would put it: `%03d` pads 7 to 007, and a plain `%d` adds
    // nothing.
    EXPECT_EQ(FrameFileName(QStringLiteral("f/%03d.png"), 7), "f/007.png");
    EXPECT_EQ(FrameFileName(QStringLiteral("%d-x.png"), 12), "12-x.png");
}

TEST(CliAnimate, AWebpAnimationHoldsEveryFrameOnTimeAndEndsAsRenderDraws) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("a.webp"));
    const ParsedCommand c = ParseOptions(
        Command::Animate,
        Words(QStringLiteral("--picture 320x160 --background transparent --trail 0 --slope 0 "
                             "--to --trail 100 --slope 45 --frames 7 --fps 12 -o '%1'")
                  .arg(out)
                  .toUtf8()
                  .constData()));
    std::vector<int> heard;
    // The progress is told after each frame with the same total, so the last call has both numbers
    // equal.
    RunAnimate(c, [&](int done, int total) {
        EXPECT_EQ(total, 7);
        heard.push_back(done);
    });
    EXPECT_EQ(heard, std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    const Animation a = ReadWebpAnimation(out);
    ASSERT_EQ(a.frames.size(), 7u);
    EXPECT_EQ(a.loops, 0);
    // At 12 frames a second frame i starts at i * 1000 / 12 ms, rounded: 83.3 gives 83, 166.7
    // gives 167 and 416.7 gives 417. Rounding one frame's length and adding it up would drift, as
    // six times 83 is 498 and not 500.
    EXPECT_EQ(a.starts, std::vector<int>({0, 83, 167, 250, 333, 417, 500}));
    // The ends of the animation must be what render draws from the same requests. The given
    // picture size and the transparent background make the decoded frame directly comparable.
    EXPECT_TRUE(
        test::ImagesMatch(a.frames.front(), AsArgb(DrawRequest(c.start)), {.name = "first"}));
    EXPECT_TRUE(test::ImagesMatch(a.frames.back(), AsArgb(DrawRequest(c.keyframes.back().request)),
                                  {.name = "last"}));
}

TEST(CliAnimate, FramesCutToTheLetteringShareOneBox) {
    QTemporaryDir dir;
    const QString pattern = dir.filePath(QStringLiteral("f%02d.png"));
    const ParsedCommand c = ParseOptions(
        Command::Animate,
        Words(QStringLiteral("--trail 0 --to --trail -100 --slope -30 --frames 4 -o '%1'")
                  .arg(pattern)
                  .toUtf8()
                  .constData()));
    RunAnimate(c, [](int, int) {});
    // The files are counted from 1, though FrameRequest counts frames from 0.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"f01.png", "f02.png", "f03.png", "f04.png"}));
    const QSize size = LoadPictureFile(FrameFileName(pattern, 1)).size();
    // Gathers the ink of all four frames. One frame alone need not reach each side of the shared
    // box, so the margin can be checked only on the union. The background is the default white,
    // and a pixel of another colour counts as ink.
    QRect ink;
    for (int n = 1; n <= 4; ++n) {
        const Bitmap frame = LoadPictureFile(FrameFileName(pattern, n));
        EXPECT_EQ(frame.size(), size) << n;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) != clWhite) ink |= QRect(x, y, 1, 1);
    }
    // Together the frames' ink keeps the margin on every side.
    EXPECT_EQ(ink, QRect(QPoint(8, 8), size - QSize(16, 16)));
}

TEST(CliAnimate, AGifAnimationHoldsEveryFrameAndLoops) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("a.gif"));
    const ParsedCommand c = ParseOptions(
        Command::Animate,
        Words(QStringLiteral("--picture 200x100 --to --trail 80 --frames 6 --fps 30 -o '%1'")
                  .arg(out)
                  .toUtf8()
                  .constData()));
    RunAnimate(c, [](int, int) {});
    int error = 0;
    GifFileType* gif = DGifOpenFileName(out.toLocal8Bit().constData(), &error);
    ASSERT_TRUE(gif);
    // Reads the whole file into memory, which the count of images and the extension blocks below
    // depend on.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 6);
    EXPECT_EQ(gif->SWidth, 200);
    int total = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock gcb;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &gcb), GIF_OK);
        // GIF delays are whole hundredths of a second, and a frame at 30 a second lasts 3.33 of
        // them. Six delays of 3 would add up to 18, so the total shows that the lost parts are
        // made up for across the frames.
        total += gcb.DelayTime;
    }
    EXPECT_EQ(total, 20);  // six frames at 30 a second: 0.2 s
    DGifCloseFile(gif, &error);
}

// Three keyframes, the last held: the frames written are render's pictures
// of the settings the timeline gives at those times.
TEST(CliAnimate, HeldKeyframesGiveTheFramesRenderDrawsOfTheirSettings) {
    QTemporaryDir dir;
    const QString pattern = dir.filePath(QStringLiteral("%03d.png"));
    // Comes first on both command lines, so a later `--text` overrides this one and the rest stays
    // common to the animation and the single pictures.
    const QString common = QStringLiteral("--picture 160x80 --text Ab --height 40 ");
    // Looks lie at 0, 1 and 2 s. The easing typed after the second `--to` rules the way into that
    // keyframe, so the look of 1 s stays until 2 s is reached. 21 frames at 10 a second end
    // exactly there.
    const ParsedCommand c = ParseOptions(
        Command::Animate,
        Words((common + QStringLiteral("--trail 0 --slope 0 --to --at 1 --trail 40 --to --at 2 "
                                       "--ease hold --text Cd --slope 30 --frames 21 --fps 10 "
                                       "-o '%1'"))
                  .arg(pattern)
                  .toUtf8()
                  .constData()));
    RunAnimate(c, [](int, int) {});
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 21);
    struct Case {
        int frame;  // from 1, a tenth of a second apart
        const char* settings;
    } cases[] = {
        {6, "--trail 20 --slope 0"},              // 0.5 s: halfway to the second
        {16, "--trail 40 --slope 0"},             // 1.5 s: the second, held
        {20, "--trail 40 --slope 0"},             // 1.9 s: still held
        {21, "--trail 40 --slope 30 --text Cd"},  // 2 s: the third
    };
    // Frame n lies at (n - 1) / 10 s. The same words are given to render as fixed settings, so the
    // check goes through the timeline, the drawing and the file's number together.
    for (const Case& k : cases) {
        const ParsedCommand r = ParseOptions(
            Command::Render,
            Words((common + QString::fromLatin1(k.settings) + QStringLiteral(" -o r.png"))
                      .toUtf8()
                      .constData()));
        EXPECT_TRUE(test::ImagesMatch(LoadPictureFile(FrameFileName(pattern, k.frame)).image(),
                                      DrawRequest(r.start).image(),
                                      {.name = QString::number(k.frame)}))
            << k.frame;
    }
}

TEST(CliAnimate, ABounceGoesBackWithoutRepeatingAnEnd) {
    const ParsedCommand c = ParseOptions(
        Command::Animate, Words("--trail 0 --to --trail 30 --frames 4 --bounce -o a.gif"));
    // Four frames forward, then back through the two inner ones: 4 + 2 = 6. The last frame is not
    // shown twice at the turn, nor the first when the loop starts over.
    ASSERT_EQ(FrameCount(c), 6);
    const int trails[] = {0, 10, 20, 30, 20, 10};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(FrameRequest(c, i).settings.trail, trails[i]) << i;
    // A single frame has no inner ones to go back through; twice 1 less 2 would leave no frame at
    // all, so the count stays 1.
    EXPECT_EQ(
        FrameCount(ParseOptions(Command::Animate, Words("--to --frames 1 --bounce -o a.gif"))), 1);
}

TEST(CliAnimate, ADurationGivesAFrameEveryPeriodFromStartToEnd) {
    const ParsedCommand c = ParseOptions(
        Command::Animate, Words("--trail 0 --to --at 50% --trail 50 --ease out --to --trail 0 "
                                "--duration 2 --fps 10 -o a.webp"));
    // 2 s at 10 a second are 20 periods, and a frame stands at both ends of them: 21.
    EXPECT_EQ(c.frames, 21);
    EXPECT_EQ(FrameRequest(c, 10).settings.trail, 50);
    // Frame 5 is at 0.5 s, halfway along the first stretch, which runs from 0 to 1 s. The easing
    // works on that part of the stretch and not on the whole two seconds.
    EXPECT_EQ(FrameRequest(c, 5).settings.trail, std::lround(50 * Eased(*ParseEasing("out"), 0.5)));
    EXPECT_EQ(FrameRequest(c, 20).settings.trail, 0);
    // Without --frames or --duration the last keyframe's time in seconds is the end.
    EXPECT_EQ(ParseOptions(Command::Animate, Words("--to --at 1.2s --fps 10 -o a.webp")).frames,
              13);
}

TEST(CliAnimate, AKeyframeFileGivesItsKeyframesAndItsErrorsTheirLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile file(QStringLiteral("moves.rovedaru"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines before the first bracket are the start look. The first keyframe names its time;
    // the second names none and takes the end, and it keeps the trail of 40 since it sets just
    // `bold`.
    file.write("trail = 0\n[keyframe at = 1s ease = in]\ntrail = 40\n[keyframe]\nbold = true\n");
    file.close();
    const ParsedCommand c =
        ParseOptions(Command::Animate,
                     Words("--settings moves.rovedaru --slope 5 --duration 2 --fps 10 -o a.gif"));
    ASSERT_EQ(c.keyframes.size(), 2u);
    EXPECT_EQ(c.frames, 21);
    // Entry 0 is the start, so the second keyframe is entry 2. Its `at` is 1, the whole of the
    // animation, and not the 2 s it falls on.
    EXPECT_DOUBLE_EQ(c.timeline[2].at, 1);  // the last, at the end
    EXPECT_EQ(c.keyframes[0].request.settings.trail, 40);
    EXPECT_EQ(c.keyframes[0].ease, *ParseEasing("in"));
    // The options after the file change its last keyframe.
    EXPECT_EQ(c.keyframes[1].request.settings.slope, 5);
    EXPECT_EQ(c.start.settings.slope, 0);
    // Frame 14 is at 1.4 s, 40% of the way from the first keyframe to the second, and frame 15 is
    // at exactly half.
    EXPECT_FALSE(FrameRequest(c, 14).settings.bold);  // switched halfway from 1 s to 2 s
    EXPECT_TRUE(FrameRequest(c, 15).settings.bold);
    EXPECT_EQ(Refusal(Command::Animate, "--settings moves.rovedaru --frames 5 -o a.gif"),
              "--settings: moves.rovedaru:2: at: 1s is past the end of the animation (0.16s)");
    EXPECT_EQ(Refusal(Command::Render, "--settings moves.rovedaru -o a.png"),
              "--settings: \"moves.rovedaru\" holds keyframes: they are for animate");
}

TEST(CliAnimate, TheLoopCountReachesTheWebpAndTheGif) {
    QTemporaryDir dir;
    // 0 plays for ever, 1 plays once and 3 is an ordinary count; the first two are written
    // differently in a GIF, so each is tried in both formats.
    for (int loops : {0, 1, 3}) {
        const QString webp = dir.filePath(QStringLiteral("a%1.webp").arg(loops));
        const QString gif = dir.filePath(QStringLiteral("a%1.gif").arg(loops));
        for (const QString& out : {webp, gif})
            RunAnimate(
                ParseOptions(Command::Animate,
                             Words(QStringLiteral("--picture 40x20 --to --trail 9 --frames 2 "
                                                  "--loop %1 -o '%2'")
                                       .arg(loops)
                                       .arg(out)
                                       .toUtf8()
                                       .constData())),
                [](int, int) {});
        EXPECT_EQ(ReadWebpAnimation(webp).loops, loops);
        // The GIF says how often it repeats after playing: never without the extension.
        int error = 0;
        GifFileType* g = DGifOpenFileName(gif.toLocal8Bit().constData(), &error);
        ASSERT_TRUE(g);
        ASSERT_EQ(DGifSlurp(g), GIF_OK);
        // Stays empty unless the looping extension is found. Its name takes one block of 11 bytes
        // and the count is in the next, low byte first, so a 2 is stored as 2 and 0. Both places
        // giflib may keep the blocks in are searched.
        std::optional<int> repeats;
        // giflib keeps the blocks before the first image with that image.
        for (const auto& [count, blocks] :
             {std::pair(g->ExtensionBlockCount, g->ExtensionBlocks),
              std::pair(g->SavedImages[0].ExtensionBlockCount, g->SavedImages[0].ExtensionBlocks)})
            for (int i = 0; i + 1 < count; ++i)
                if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                    !memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11))
                    repeats = blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
        // Closing frees the blocks; the count has been copied out as a number by now.
        DGifCloseFile(g, &error);
        // The two formats count differently: WebP stores how often the animation plays, the GIF
        // how often it is repeated after the first time. So 3 becomes 2, 1 is written by leaving
        // the extension out, and 0 means endless in both.
        if (loops == 1)
            EXPECT_FALSE(repeats);
        else
            EXPECT_EQ(repeats, loops == 0 ? 0 : loops - 1) << loops;
    }
}

}  // namespace
}  // namespace rovedaru::cli

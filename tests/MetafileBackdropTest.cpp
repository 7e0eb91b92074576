// SPDX-License-Identifier: GPL-3.0-or-later
// A WMF or EMF backdrop, its text included, through the real program's command
// line with no display: the window's copied command writes the picture the
// window's Save writes, and the metafile alone comes out as the window reads
// it, pixel for pixel; a file the reader refuses is refused with its reason.
#include "ImageCompare.h"
#include "MetafileBuilder.h"
#include "StartedWindow.h"
#include "TestNames.h"
#include "WindowParts.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"
#include "platform/widgets/ErrorBox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace rovedaru {
namespace {

using test::Emf;
using test::Wmf;

// ---------------------------------------------------------------- metafiles made here

// One line of text: its face, character height and weight, its base line's
// start, its colour, and its characters as the metafile holds them (a WMF in
// its font's code page, an EMF in UTF-16).
struct TextLine {
    const char* face;
    int height;
    int weight;
    int charSet;
    QPoint at;
    QRgb colour;
    QString text;
};

const std::vector<TextLine> kLines = {
    {"Arial", 40, 700, 0, {20, 60}, qRgb(0, 0, 160), QStringLiteral("Rovedaru")},
    {"Times New Roman", 40, 400, 204, {20, 130}, qRgb(160, 0, 0), QStringLiteral("Текст")},
};
constexpr QSize kMadeSize(400, 160);
constexpr int kTransparent = 1;  // background mode
constexpr int kBaseline = 24;    // text alignment

// Bytes packed two to a word, low byte first, with a last zero when odd.
std::vector<int> Words(const QByteArray& bytes) {
    std::vector<int> words;
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        words.push_back(uchar(bytes[i]) | (i + 1 < bytes.size() ? uchar(bytes[i + 1]) << 8 : 0));
    return words;
}

QByteArray WmfText(const TextLine& line) {
    return line.charSet == 204 ? QByteArray("\xD2\xE5\xEA\xF1\xF2")  // "Текст" in code page 1251
                               : line.text.toLatin1();
}

QByteArray MadeWmf() {
    std::vector<Wmf> records = {{0x0102, {kTransparent}}, {0x012E, {kBaseline}}};
    int slot = 0;
    for (const TextLine& line : kLines) {
        // Height, width, escapement, orientation, weight, italic and underline,
        // strike-out and character set, precisions, quality and family, face.
        std::vector<int> font = {-line.height, 0, 0, 0, line.weight, 0, line.charSet << 8, 0, 0};
        for (const int w : Words(QByteArray(line.face) + '\0')) font.push_back(w);
        records.push_back({0x02FB, font});
        records.push_back({0x012D, {slot++}});
        records.push_back(
            {0x0209, test::ColorRef(qRed(line.colour), qGreen(line.colour), qBlue(line.colour))});
        const QByteArray text = WmfText(line);
        std::vector<int> out = {int(text.size())};
        for (const int w : Words(text)) out.push_back(w);
        out.push_back(line.at.y());
        out.push_back(line.at.x());
        records.push_back({0x0521, out});
    }
    return test::PlaceableWmf(QRect(QPoint(0, 0), QPoint(kMadeSize.width(), kMadeSize.height())),
                              96, records);
}

// UTF-16 code units packed two to a 32-bit parameter.
std::vector<quint32> Params(const QString& text) {
    std::vector<quint32> params;
    for (qsizetype i = 0; i < text.size(); i += 2)
        params.push_back(text[i].unicode() | (i + 1 < text.size() ? text[i + 1].unicode() : 0)
                                                 << 16);
    return params;
}

QByteArray MadeEmf() {
    std::vector<Emf> records = {{18, {kTransparent}}, {22, {kBaseline}}};
    quint32 handle = 1;
    for (const TextLine& line : kLines) {
        // Handle, height, width, escapement, orientation, weight, the style
        // and character set bytes, the precision bytes, the 32-character face.
        // clang-format off
        std::vector<quint32> font = {handle, quint32(-line.height), 0, 0, 0, quint32(line.weight),
                                     quint32(line.charSet) << 24, 0};
        // clang-format on
        for (const quint32 p : Params(QString::fromLatin1(line.face))) font.push_back(p);
        font.resize(24);
        records.push_back({82, font});
        records.push_back({37, {handle++}});
        const QRgb c = line.colour;
        records.push_back({24, {quint32(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16)}});
        // Bounds, graphics mode, scales, reference, length, string offset,
        // options, rectangle, no advances, the string.
        // clang-format off
        std::vector<quint32> text = {0, 0, 0, 0, 1, 0, 0, quint32(line.at.x()), quint32(line.at.y()),
                                     quint32(line.text.size()), 76, 0, 0, 0, 0, 0, 0};
        // clang-format on
        for (const quint32 p : Params(line.text)) text.push_back(p);
        records.push_back({84, text});
    }
    return test::EnhancedMetafile(QRect(QPoint(0, 0), kMadeSize), records);
}

// ---------------------------------------------------------------- the cases

struct BackdropCase {
    std::string name;
    QString path;     // a corpus file, or the name of a file made here
    QByteArray made;  // the made file's bytes; empty for a corpus file
    bool mustDraw;    // else the reader may refuse it
};

void PrintTo(const BackdropCase& c, std::ostream* os) { *os << c.name; }

std::vector<BackdropCase> MadeCases() {
    return {{"made_text_wmf", QStringLiteral("text.wmf"), MadeWmf(), true},
            {"made_text_emf", QStringLiteral("text.emf"), MadeEmf(), true}};
}

std::vector<BackdropCase> Cases() {
    std::vector<BackdropCase> cases;
    for (const char* folder : {"emf", "wmf-placeable", "emf-bad", "wmf-nonplaceable"}) {
        const QDir dir(QStringLiteral(ROVEDARU_TEST_DATA "/wmf-emf/") + folder);
        for (const QString& file : dir.entryList(QDir::Files, QDir::Name))
            cases.push_back(
                {test::TestName(folder + ("_" + file.toStdString())),
                 dir.filePath(file),
                 {},
                 folder == std::string("emf") || folder == std::string("wmf-placeable")});
    }
    for (BackdropCase& c : MadeCases()) cases.push_back(std::move(c));
    return cases;
}

// ---------------------------------------------------------------- the program

struct Outcome {
    bool crashed;
    int status;
    QString error;  // standard error
};

// The program as a script runs it: no display, no platform or scale chosen
// for Qt (the window's may be scaled, in the ratio-2 run).
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QFileInfo(ROVEDARU_PROGRAM).absolutePath() + ':' + env.value("PATH"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR"})
        env.remove(name);
    return env;
}

Outcome RunIn(const QString& dir, const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(NoDisplay());
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "no exit within two minutes: " << arguments.join(' ').toStdString();
    }
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The case's file: a corpus file where it is, a made one written into `dir`.
QString CaseFile(const BackdropCase& c, const QTemporaryDir& dir) {
    if (c.made.isEmpty()) return c.path;
    QFile file(dir.filePath(c.path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.made) == c.made.size());
    return file.fileName();
}

QImage Written(const QTemporaryDir& dir, const QString& name) {
    return QImage(dir.filePath(name), "PNG").convertToFormat(QImage::Format_RGB32);
}

class MetafileBackdrop : public test::StartedWindow,
                         public testing::WithParamInterface<BackdropCase> {
protected:
    void SetUp() override {
        test::StartedWindow::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = CaseFile(GetParam(), dir);
    }
    ~MetafileBackdrop() override { SetErrorSink(previous); }

    QTemporaryDir dir;
    QString path;
    QStringList errors;
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
};

TEST_P(MetafileBackdrop, CommandLineDrawsWhatTheWindowShows) {
    std::optional<Bitmap> read;
    QString refusal;
    try {
        read = LoadPictureFile(path);
    } catch (const PlatformError& e) {
        refusal = e.reason();
    }
    dialogs.opens = {Dialogs::SaveAnswer{path, 1}};
    part<QAction>("loadAction")->trigger();

    if (!read) {
        ASSERT_FALSE(GetParam().mustDraw) << refusal.toStdString();
        EXPECT_EQ(errors.size(), 1) << "the window took what the reader refuses";
        const Outcome run = RunIn(dir.path(), ROVEDARU_PROGRAM,
                                  {"render", "--backdrop", path, "-o", "refused.png"});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 2);  // a backdrop that cannot be read is a wrong command line
        EXPECT_EQ(run.error, QStringLiteral("rovedaru: %1: %2\n").arg(path, refusal));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("refused.png")));
        return;
    }
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    window->redraw();
    window->redraw();  // the trail's half-layer offset settles
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("saved"), 8}};  // PNG
    part<SpeedButton>("saveButton")->OnClick();
    const QImage saved = Written(dir, "saved.png");
    ASSERT_FALSE(saved.isNull());

    part<QAction>("copyCommandAction")->trigger();
    const QString command = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(command.contains(" --backdrop ")) << command.toStdString();
    Outcome run = RunIn(dir.path(), "sh", {"-c", command});
    ASSERT_FALSE(run.crashed) << command.toStdString();
    ASSERT_EQ(run.status, 0) << command.toStdString() << "\n" << run.error.toStdString();
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
    EXPECT_TRUE(test::ImagesMatch(Written(dir, "lettering.png"), saved, {.name = "lettering"}));

    // The metafile alone, at its own size: no stretch between the two.
    run = RunIn(dir.path(), ROVEDARU_PROGRAM,
                {"render", "--backdrop", path, "--text", "", "-o", "alone.png"});
    ASSERT_EQ(run.status, 0) << run.error.toStdString();
    EXPECT_TRUE(test::ImagesMatch(Written(dir, "alone.png"), read->image(), {.name = "alone"}));
}

// The made files hold nothing but their text: the command line's picture of
// each has ink along each line's base line, and nowhere else.
TEST(MadeMetafile, CommandLineDrawsItsText) {
    for (const BackdropCase& c : MadeCases()) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir dir;
        const Outcome run =
            RunIn(dir.path(), ROVEDARU_PROGRAM,
                  {"render", "--backdrop", CaseFile(c, dir), "--text", "", "-o", "alone.png"});
        ASSERT_FALSE(run.crashed);
        ASSERT_EQ(run.status, 0) << run.error.toStdString();
        const QImage alone = Written(dir, "alone.png");
        ASSERT_EQ(alone.size(), kMadeSize);

        std::vector<QRect> ink(kLines.size());
        QRect stray;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) {
                if ((alone.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
                bool onALine = false;
                for (std::size_t i = 0; i < kLines.size(); ++i) {
                    const TextLine& line = kLines[i];
                    // From a character height above the base line to a third below.
                    if (x >= line.at.x() - 2 && y > line.at.y() - line.height &&
                        y < line.at.y() + line.height / 3) {
                        ink[i] |= QRect(x, y, 1, 1);
                        onALine = true;
                    }
                }
                if (!onALine) stray |= QRect(x, y, 1, 1);
            }
        EXPECT_TRUE(stray.isEmpty()) << "ink at " << stray.x() << "," << stray.y() << " "
                                     << stray.width() << "x" << stray.height();
        for (std::size_t i = 0; i < kLines.size(); ++i) {
            SCOPED_TRACE(kLines[i].text.toStdString());
            // Letters, not a dot: as wide as a few characters, as tall as capitals.
            EXPECT_GT(ink[i].width(), 3 * kLines[i].height / 2);
            EXPECT_GT(ink[i].height(), kLines[i].height / 2);
            EXPECT_LE(ink[i].bottom(), kLines[i].at.y() + kLines[i].height / 4);
        }
        if (HasFailure()) test::SaveForInspection(alone, QString::fromStdString(c.name));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MetafileBackdrop, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BackdropCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace rovedaru

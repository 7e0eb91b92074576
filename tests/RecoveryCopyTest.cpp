// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy's format: what is written reads back the same, and
// anything else is refused with a reason.
#include "app/RecoveryCopy.h"
#include "formats/PngWriter.h"
#include "render/Preset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Checks the saved work first as a block of text and then as files in a folder. WriteRecoveryState
// and ParseRecoveryState must agree on the text, and a cut or altered text must raise
// RecoveryError. WriteRecoveryCopy adds a PNG of the backdrop unless the loaded picture file can
// give it again, and ReadRecoveryCopy puts the work together from what it finds. SomeState is the
// common starting point, and the damage cases search its written form for literal pieces, so
// changing a value here can mean changing them too.
RecoveryState SomeState() {
    RecoveryState s;
    s.settings.text = QStringLiteral("Две\nстроки");
    s.settings.bold = true;
    // The damage cases look for "carry 7 3" and "10 20 30" in the written line. The three values
    // from 10 on must fit a byte, as 256 is refused there.
    s.carryBefore = {7, 3, 12, 40, 10, 20, 30, 0x123456};
    s.faces = {0xFF0000, 0x00FF00};
    s.blackAndWhite = true;
    s.source = RecoveryState::Source::File;
    s.sourceColour = 0xFFFFFF;
    s.ownScale = true;
    // Blanks, Cyrillic letters and a percent sign all have to survive, although fields are
    // separated by blanks and names are written with percent escapes.
    s.sourcePath = QStringLiteral("/home/и я/фото 1%.jpg");
    // The sixteen digits are the first sixteen of the checksum below. A name with other digits is
    // refused, so the two must be changed together.
    s.backdrop.path = QStringLiteral("backdrop-0123456789abcdef.png");
    s.backdrop.size = QSize(640, 480);
    s.backdrop.mono = true;
    s.backdrop.sha1 = "0123456789abcdef0123456789abcdef01234567";
    return s;
}

// Turns the outcome into a string to compare. An accepted state gives "(taken)", which is no real
// reason, so a missing error cannot be mistaken for one.
QString ReasonOf(const QByteArray& bytes) {
    try {
        (void)ParseRecoveryState(bytes);
    } catch (const RecoveryError& e) {
        return e.reason();
    }
    return QStringLiteral("(taken)");
}

TEST(RecoveryCopy, WrittenStateReadsBackTheSame) {
    RecoveryState s = SomeState();
    EXPECT_EQ(ParseRecoveryState(WriteRecoveryState(s)), s);
    EXPECT_TRUE(WriteRecoveryState(s).startsWith("rovedaru-recovery 1\n"));
    // A backdrop that is its picture file, and a plain one without faces.
    s.backdrop.fromFile = true;
    s.backdrop.path = QStringLiteral("/tmp/a b.jpg");
    s.backdrop.fileBytes = 123456;
    // Does not fit 32 bits, so it also checks that the time is written and read at full width.
    s.backdrop.fileModified = 1767225600123;
    s.backdrop.area = QSize(1280, 800);
    EXPECT_EQ(ParseRecoveryState(WriteRecoveryState(s)), s);
    // Empty values must keep their place in the text: no faces, and a source without a path.
    s.faces.clear();
    s.source = RecoveryState::Source::Plain;
    s.sourcePath.clear();
    EXPECT_EQ(ParseRecoveryState(WriteRecoveryState(s)), s);
}

TEST(RecoveryCopy, ATruncatedStateIsRefusedAtEveryLength) {
    const QByteArray whole = WriteRecoveryState(SomeState());
    // Stops one short of the whole, which is valid. Even a state lacking just its last line feed
    // is refused.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const QString reason = ReasonOf(whole.left(n));
        // The first line, with its line feed, is 20 bytes long. Cut inside it, the data may be
        // refused for another reason; from there on it must be recognised as broken off.
        if (n >= 20)
            EXPECT_EQ(reason, "копия повреждена: она обрывается") << n;
        else
            EXPECT_NE(reason, "(taken)") << n;
    }
}

TEST(RecoveryCopy, ALaterVersionIsRefused) {
    QByteArray later = WriteRecoveryState(SomeState());
    // The rest of the state stays valid, so the version number alone has to cause the refusal.
    later.replace("rovedaru-recovery 1\n", "rovedaru-recovery 2\n");
    EXPECT_EQ(ReasonOf(later), "копия записана другой версией программы (2)");
}

TEST(RecoveryCopy, DamagedStatesAreRefusedWithAReason) {
    const QByteArray good = WriteRecoveryState(SomeState());
    // Damages a fresh copy of the good state by one replacement. The check that the piece is
    // present matters: a piece that no longer occurs would leave the state whole and the case
    // meaningless.
    auto with = [&](const char* from, const char* to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from;
        return b.replace(from, to);
    };
    const QByteArray sha = "0123456789abcdef0123456789abcdef01234567";
    // Numbers have one accepted spelling, so "+1" and "02" are refused although their values would
    // fit. A count must match what follows it: 3 faces with two colours is a malformed line. An
    // escaped slash in the PNG's name is refused as well, which keeps the name inside the copy's
    // folder.
    const struct {
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"", "это не копия работы Rovedaru"},
        {"PNG\r\n\x1a\n", "это не копия работы Rovedaru"},
        {with("rovedaru-recovery 1", "rovedaru-recovery 1 1"), "это не копия работы Rovedaru"},
        {with("rovedaru-recovery 1", "rovedaru-recovery x"),
         "копия записана другой версией программы (x)"},
        {with("black-and-white 1", "black-and-white 2"), "копия повреждена: число «2» не подходит"},
        {with("black-and-white 1", "black-and-white +1"),
         "копия повреждена: число «+1» не подходит"},
        {with("carry 7 3", "carry 7"), "копия повреждена: строка «carry» не такая, как надо"},
        {with("10 20 30", "10 256 30"), "копия повреждена: число «256» не подходит"},
        {with("faces 2", "faces 02"), "копия повреждена: число «02» не подходит"},
        {with("faces 2", "faces 3"), "копия повреждена: строка «faces» не такая, как надо"},
        {with("faces 2", "faces 99999999"), "копия повреждена: число «99999999» не подходит"},
        {with("source file", "source pipe"), "копия повреждена: источник фона неизвестен"},
        {with("source file 16777215 1 ", "source file 16777215 1 %FF"),
         "копия повреждена: имя файла не читается"},
        {with("backdrop png backdrop-0123456789abcdef.png",
              "backdrop png ..%2Fbackdrop-0123456789abcdef.png"),
         "копия повреждена: имя файла фона не читается"},
        {with("backdrop png backdrop-0123456789abcdef.png",
              "backdrop png backdrop-fedcba9876543210.png"),
         "копия повреждена: имя файла фона не читается"},
        {with("backdrop png", "backdrop jpeg"),
         "копия повреждена: строка «backdrop» не такая, как надо"},
        {with("640 480", "640 0"), "копия повреждена: число «0» не подходит"},
        {with("640 480", "99999 480"), "копия повреждена: число «99999» не подходит"},
        {with(sha.constData(), "0123"), "копия повреждена: контрольная сумма фона не читается"},
        {with("settings ", "settings 99999999"), "копия повреждена: число «99999999"},
        {with("end\n", "end\nmore\n"), "копия повреждена: после её конца что-то есть"},
        {with("end\n", "fin\n"), "копия повреждена: строка «end» не такая, как надо"},
        {with("bold = true", "bold = ture"), "копия повреждена: настройки не читаются ("},
        {QByteArray(kRecoveryStateMaxBytes + 1, 'x'), "копия повреждена: она слишком велика"},
    };
    for (const auto& c : cases) {
        // Where the reason goes on with what it found, its start is what counts.
        const QString reason = ReasonOf(c.bytes);
        // Two expected reasons are left open at the end. The settings case puts 99999999 in front
        // of the length already there, so the number quoted has more digits, and the unreadable
        // settings go on with the preset parser's own message.
        EXPECT_TRUE(reason.startsWith(c.reason))
            << reason.toStdString() << " for " << c.bytes.left(80).toStdString();
    }
}

// Neighbouring pixels differ in all three channels, so a shifted, scaled or lossy copy does not
// compare equal. The remainder keeps channels in range: x = 40 gives red 280 % 256 = 24.
Bitmap Stripes(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.image().setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    return b;
}

// Sorted by name, so the backdrop's PNG comes before "state" in the expected lists.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(RecoveryCopy, APastedBackdropIsKeptAsAPngAndReadBackExactly) {
    const QTemporaryDir dir;
    RecoverySnapshot snapshot;
    snapshot.state = SomeState();
    snapshot.state.source = RecoveryState::Source::Other;
    snapshot.backdrop = std::make_shared<const Bitmap>(Stripes(90, 70));
    snapshot.area = QSize(90, 70);
    FileCheck check;
    WriteRecoveryCopy(dir.path(), snapshot, check);
    const RecoveredWork work = ReadRecoveryCopy(dir.path());
    ASSERT_TRUE(work.backdrop);
    EXPECT_EQ(work.backdrop->image(), snapshot.backdrop->image());
    EXPECT_EQ(work.state.settings, snapshot.state.settings);
    EXPECT_EQ(work.state.faces, snapshot.state.faces);
    EXPECT_FALSE(work.state.backdrop.fromFile);
    // Taken from what was read back, since the name in SomeState belongs to no real picture.
    const QString firstPng = work.state.backdrop.path;
    EXPECT_EQ(FilesIn(dir.path()), QStringList({firstPng, "state"}));

    // Another backdrop, in two colours: its PNG takes the old one's place.
    Bitmap mono = Stripes(90, 70);
    // Reduced before it is stored, so the image read back is compared with the two-colour pixels
    // and not with the stripes.
    mono.setPixelFormat(PixelFormat::Mono);
    snapshot.backdrop = std::make_shared<const Bitmap>(mono);
    WriteRecoveryCopy(dir.path(), snapshot, check);
    const RecoveredWork again = ReadRecoveryCopy(dir.path());
    ASSERT_TRUE(again.backdrop);
    EXPECT_EQ(again.backdrop->pixelFormat(), PixelFormat::Mono);
    EXPECT_EQ(again.backdrop->image(), mono.image());
    EXPECT_EQ(FilesIn(dir.path()), QStringList({again.state.backdrop.path, "state"}));
    // Other pixels get another file name. Together with the listing above this shows that the old
    // PNG was removed and not overwritten.
    EXPECT_NE(again.state.backdrop.path, firstPng);

    // A PNG cut short, or another picture under its name, is damage.
    const QString png = dir.filePath(again.state.backdrop.path);
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Half of the file is left, which keeps the PNG's beginning but not its end.
    file.resize(bytes.size() / 2);
    file.close();
    EXPECT_THROW((void)ReadRecoveryCopy(dir.path()), RecoveryError);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A complete PNG of the same 90 by 70 size. It decodes without error, so the difference in
    // content must be what gives it away.
    file.write(EncodePng(Bitmap(90, 70)));
    file.close();
    try {
        (void)ReadRecoveryCopy(dir.path());
        ADD_FAILURE() << "another picture was taken";
    } catch (const RecoveryError& e) {
        EXPECT_EQ(e.reason(), "копия повреждена: фон не тот, что был");
    }
}

TEST(RecoveryCopy, ALoadedFileIsNamedAndTakenAgainWhileUnchanged) {
    // The photo lives apart from the copy, so listing the copy's folder shows what the writer put
    // there and nothing else.
    const QTemporaryDir dir, copy;
    const QString photo = dir.filePath("photo.png");
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // PNG is lossless, so decoding the photo gives the same pixels that FileBackdrop receives
        // below. The inner block closes the file before anything reads it.
        f.write(EncodePng(Stripes(50, 30)));
    }
    RecoverySnapshot snapshot;
    snapshot.state.source = RecoveryState::Source::File;
    snapshot.state.sourcePath = photo;
    snapshot.area = QSize(120, 80);
    snapshot.backdrop =
        std::make_shared<const Bitmap>(FileBackdrop(Stripes(50, 30), snapshot.area, false, false));
    FileCheck check;
    WriteRecoveryCopy(copy.path(), snapshot, check);
    // No PNG is stored: the backdrop can be made again from the photo, and the state just names
    // it.
    EXPECT_EQ(FilesIn(copy.path()), QStringList({"state"}));
    RecoveredWork work = ReadRecoveryCopy(copy.path());
    EXPECT_TRUE(work.state.backdrop.fromFile);
    ASSERT_TRUE(work.backdrop);
    EXPECT_EQ(work.backdrop->image(), snapshot.backdrop->image());
    EXPECT_TRUE(work.backdropLost.isEmpty());

    // A backdrop the file no longer gives (drawn on since) goes as a PNG.
    Bitmap drawn = *snapshot.backdrop;
    // One changed pixel is enough for the photo to no longer stand for the backdrop.
    drawn.image().setPixel(3, 3, qRgb(1, 2, 3));
    // A copy, because the unchanged snapshot is written once more further down.
    RecoverySnapshot changed = snapshot;
    changed.backdrop = std::make_shared<const Bitmap>(drawn);
    WriteRecoveryCopy(copy.path(), changed, check);
    EXPECT_EQ(FilesIn(copy.path()).size(), 2);
    EXPECT_FALSE(ReadRecoveryCopy(copy.path()).state.backdrop.fromFile);

    // The file changed after the copy was written: the rest is restored.
    WriteRecoveryCopy(copy.path(), snapshot, check);
    // Going back to the photo also removes the PNG that the drawn version had left.
    EXPECT_EQ(FilesIn(copy.path()), QStringList({"state"}));
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The added byte changes the file's length while the picture data before it stays as it was,
    // and that is enough for the photo to count as changed.
    f.write("x");
    f.close();
    work = ReadRecoveryCopy(copy.path());
    // Unlike a damaged PNG, this does not throw. The work comes back without a backdrop, and the
    // message names the photo.
    EXPECT_FALSE(work.backdrop);
    EXPECT_TRUE(work.backdropLost.contains(photo)) << work.backdropLost.toStdString();
}

}  // namespace
}  // namespace rovedaru

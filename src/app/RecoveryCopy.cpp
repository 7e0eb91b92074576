// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecoveryCopy.h"

#include "formats/PictureReaders.h"
#include "formats/PngWriter.h"
#include "formats/SaveFile.h"
#include "picture/Backdrop.h"
#include "render/Preset.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace rovedaru {

namespace {

// The reasons are the window's texts, told in its error box.
class Reason {
    Q_DECLARE_TR_FUNCTIONS(rovedaru::RecoveryCopy)
};

const QByteArray kMagic = QByteArrayLiteral("rovedaru-recovery");
const QString kStateName = QStringLiteral("state");

QByteArray Number(qint64 n) { return QByteArray::number(n); }
QByteArray Flag(bool b) { return b ? "1" : "0"; }
// Percent-encoding keeps spaces and line breaks out of the word, so a path stays one word when the
// reader splits the line: "/a b" becomes "%2Fa%20b". An empty text needs "-" because an empty word
// would be refused.
QByteArray Text(const QString& s) { return s.isEmpty() ? "-" : s.toUtf8().toPercentEncoding(); }

// ParseRecoveryState compares with these same words, so a change here must be made there too.
const char* SourceWord(RecoveryState::Source s) {
    switch (s) {
        case RecoveryState::Source::File: return "file";
        case RecoveryState::Source::Other: return "other";
        case RecoveryState::Source::Plain: break;
    }
    return "plain";
}

// Reads the lines of a state one by one; every fault is a RecoveryError.
class StateReader {
public:
    explicit StateReader(const QByteArray& bytes) : bytes_(bytes) {}

    [[noreturn]] static void damaged(const QString& why) {
        throw RecoveryError(Reason::tr("копия повреждена: %1").arg(why));
    }

    // The next line's words after its key (any number for -1); a state cut
    // short has none.
    QList<QByteArray> line(const char* key, qsizetype words) {
        const qsizetype end = bytes_.indexOf('\n', at_);
        if (end < 0) damaged(Reason::tr("она обрывается"));
        // Splitting keeps empty parts, so a doubled space changes the word count and the line is
        // refused. With -1 at least one word must follow the key, which lets callers read the
        // first without checking.
        const QList<QByteArray> got = bytes_.mid(at_, end - at_).split(' ');
        at_ = end + 1;
        if ((words >= 0 ? got.size() != words + 1 : got.size() < 2) || got[0] != key)
            damaged(Reason::tr("строка «%1» не такая, как надо").arg(QString::fromLatin1(key)));
        return got.mid(1);
    }
    QByteArray take(qsizetype n) {
        // Compared with the bytes that remain, not as at_ + n, so a huge n cannot overflow the
        // sum.
        if (n < 0 || n > bytes_.size() - at_) damaged(Reason::tr("она обрывается"));
        QByteArray taken = bytes_.mid(at_, n);
        at_ += n;
        return taken;
    }
    [[nodiscard]] bool atEnd() const { return at_ == bytes_.size(); }

private:
    // Held by reference: the bytes must outlive the reader.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

qint64 Int(const QByteArray& word, qint64 low, qint64 high) {
    bool ok = false;
    // The number is written out again and compared, so each value has one spelling: "+5" and "05"
    // both parse as 5 but do not equal "5".
    const qint64 n = word.toLongLong(&ok);
    // Only the number as it is written: no sign, space or zero more.
    if (!ok || n < low || n > high || Number(n) != word)
        StateReader::damaged(
            Reason::tr("число «%1» не подходит").arg(QString::fromLatin1(word.left(20))));
    return n;
}
bool Bool(const QByteArray& word) { return Int(word, 0, 1) == 1; }
QString Str(const QByteArray& word) {
    if (word == "-") return {};
    const QByteArray raw = QByteArray::fromPercentEncoding(word);
    const QString s = QString::fromUtf8(raw);
    // fromUtf8 puts replacement characters in place of invalid bytes, so encoding the text again
    // and comparing shows that the path was not valid UTF-8.
    if (s.toUtf8() != raw || s.isEmpty()) StateReader::damaged(Reason::tr("имя файла не читается"));
    return s;
}
// Both sides start at 1, so an empty size is refused here.
QSize Size(const QByteArray& w, const QByteArray& h) {
    return QSize(int(Int(w, 1, kMaxSide)), int(Int(h, 1, kMaxSide)));
}
// Lower case only, as toHex writes it, because the digest is later compared byte for byte.
QByteArray Sha1(const QByteArray& word) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    if (!hex.match(QString::fromLatin1(word)).hasMatch())
        StateReader::damaged(Reason::tr("контрольная сумма фона не читается"));
    return word;
}

// The PNG of a backdrop is named by its digest, so that one written for a
// state still standing is never overwritten with another picture.
QString PngName(const QByteArray& sha1) {
    return QStringLiteral("backdrop-%1.png").arg(QString::fromLatin1(sha1.left(16)));
}
bool IsPngName(const QString& name) {
    static const QRegularExpression png(QStringLiteral("^backdrop-[0-9a-f]{16}\\.png$"));
    return png.match(name).hasMatch();
}

// Gives the file's description if decoding the file and laying it out again yields the snapshot's
// exact pixels; otherwise nothing, and the caller keeps a PNG. The sha1 field is left for the
// caller to fill.
std::optional<RecoveryState::Backdrop> FileBackdropOf(const RecoverySnapshot& s) {
    const RecoveryState& state = s.state;
    if (state.source != RecoveryState::Source::File || state.sourcePath.isEmpty()) return {};
    const QFileInfo info(state.sourcePath);
    if (!info.isFile()) return {};
    RecoveryState::Backdrop b;
    b.fromFile = true;
    b.path = info.absoluteFilePath();
    // Size and time are noted before the file is decoded, so a change made in between is not
    // recorded as the checked file's own time.
    b.fileBytes = info.size();
    b.fileModified = info.lastModified().toMSecsSinceEpoch();
    b.area = s.area;
    b.size = s.backdrop->size();
    b.mono = s.backdrop->pixelFormat() == PixelFormat::Mono;
    // Only a file that gives this very backdrop again stands for it.
    try {
        const Bitmap again = FileBackdrop(LoadPictureFile(b.path), b.area, state.ownScale, b.mono);
        if (again.size() != b.size || BackdropDigest(again) != BackdropDigest(*s.backdrop))
            return {};
    } catch (const PlatformError&) {
        return {};
    }
    return b;
}

}  // namespace

// The lines go out in the one order ParseRecoveryState reads them; a new line must be added in
// both, at the same place.
QByteArray WriteRecoveryState(const RecoveryState& s) {
    QByteArray out = kMagic + ' ' + Number(kRecoveryVersion) + '\n';
    out += "black-and-white " + Flag(s.blackAndWhite) + '\n';
    const PassCarry& c = s.carryBefore;
    out += "carry " + Number(c.layer) + ' ' + Number(c.halfLayer) + ' ' + Number(c.trail) + ' ' +
           Number(c.intensity) + ' ' + Number(c.shadeR) + ' ' + Number(c.shadeG) + ' ' +
           Number(c.shadeB) + ' ' + Number(c.layerColour) + '\n';
    // The count comes first so the reader can tell a shortened list: "faces 2" must be followed by
    // exactly two colours.
    out += "faces " + Number(qsizetype(s.faces.size()));
    for (const TColor face : s.faces) out += ' ' + Number(face);
    out += '\n';
    out += QByteArray("source ") + SourceWord(s.source) + ' ' + Number(s.sourceColour) + ' ' +
           Flag(s.ownScale) + ' ' + Text(s.sourcePath) + '\n';
    const RecoveryState::Backdrop& b = s.backdrop;
    const QByteArray tail = Number(b.size.width()) + ' ' + Number(b.size.height()) + ' ' +
                            Flag(b.mono) + ' ' + b.sha1 + '\n';
    if (b.fromFile)
        out += "backdrop file " + Text(b.path) + ' ' + Number(b.fileBytes) + ' ' +
               Number(b.fileModified) + ' ' + Number(b.area.width()) + ' ' +
               Number(b.area.height()) + ' ' + tail;
    else
        out += "backdrop png " + Text(b.path) + ' ' + tail;
    const QByteArray preset = WritePreset(s.settings);
    // The preset may span lines, so its byte count goes before it. Nothing is put between its last
    // byte and "end".
    out += "settings " + Number(preset.size()) + '\n' + preset + "end\n";
    return out;
}

RecoveryState ParseRecoveryState(const QByteArray& bytes) {
    if (bytes.size() > kRecoveryStateMaxBytes)
        StateReader::damaged(Reason::tr("она слишком велика"));
    const qsizetype first = bytes.indexOf('\n');
    // Without a line break only the first 64 bytes are looked at, enough to tell a foreign file
    // from a state cut short in its first line.
    const QList<QByteArray> head = bytes.left(first < 0 ? 64 : first).split(' ');
    if (head.size() != 2 || head[0] != kMagic)
        throw RecoveryError(Reason::tr("это не копия работы Rovedaru"));
    // Checked before the rest is read, so a copy of another version gets its own message instead
    // of being called damaged.
    if (head[1] != Number(kRecoveryVersion))
        throw RecoveryError(Reason::tr("копия записана другой версией программы (%1)")
                                .arg(QString::fromLatin1(head[1].left(20))));
    // The reader starts at the first byte, so the header line is read once more to step past it.
    StateReader in(bytes);
    (void)in.line(kMagic.constData(), 1);
    RecoveryState s;
    s.blackAndWhite = Bool(in.line("black-and-white", 1)[0]);
    const QList<QByteArray> c = in.line("carry", 8);
    constexpr qint64 kBig = 1 << 20;
    s.carryBefore.layer = int(Int(c[0], -kBig, kBig));
    s.carryBefore.halfLayer = int(Int(c[1], -kBig, kBig));
    s.carryBefore.trail = int(Int(c[2], -kBig, kBig));
    s.carryBefore.intensity = int(Int(c[3], -kBig, kBig));
    s.carryBefore.shadeR = int(Int(c[4], 0, 255));
    s.carryBefore.shadeG = int(Int(c[5], 0, 255));
    s.carryBefore.shadeB = int(Int(c[6], 0, 255));
    s.carryBefore.layerColour = TColor(Int(c[7], 0, 0xFFFFFFFF));
    const QList<QByteArray> faces = in.line("faces", -1);
    const qint64 faceCount = Int(faces[0], 0, kRecoveryMostFaces);
    // The count itself is one of the words: "faces 2 A B" gives three.
    if (faces.size() != faceCount + 1)
        StateReader::damaged(
            Reason::tr("строка «%1» не такая, как надо").arg(QStringLiteral("faces")));
    for (qsizetype i = 1; i < faces.size(); ++i)
        s.faces.push_back(TColor(Int(faces[i], 0, 0xFFFFFFFF)));
    const QList<QByteArray> source = in.line("source", 4);
    if (source[0] == "file")
        s.source = RecoveryState::Source::File;
    else if (source[0] == "other")
        s.source = RecoveryState::Source::Other;
    else if (source[0] != "plain")
        StateReader::damaged(Reason::tr("источник фона неизвестен"));
    s.sourceColour = TColor(Int(source[1], 0, 0xFFFFFFFF));
    s.ownScale = Bool(source[2]);
    s.sourcePath = Str(source[3]);

    RecoveryState::Backdrop& b = s.backdrop;
    // The two kinds of backdrop line differ in length.
    QList<QByteArray> rest = in.line("backdrop", -1);
    if (rest.size() == 10 && rest[0] == "file") {
        b.fromFile = true;
        b.path = Str(rest[1]);
        // A relative path would depend on the folder the program is started from.
        if (b.path.isEmpty() || !QFileInfo(b.path).isAbsolute())
            StateReader::damaged(Reason::tr("имя файла фона не читается"));
        b.fileBytes = Int(rest[2], 0, qint64(1) << 50);
        // Negative times are allowed, for files dated before 1970.
        b.fileModified = Int(rest[3], -(qint64(1) << 50), qint64(1) << 50);
        b.area = Size(rest[4], rest[5]);
        // After this cut, as after the one for png, rest begins at the width, and the code below
        // serves both kinds.
        rest = rest.mid(6);
    } else if (rest.size() == 6 && rest[0] == "png") {
        b.path = Str(rest[1]);
        if (!IsPngName(b.path)) StateReader::damaged(Reason::tr("имя файла фона не читается"));
        rest = rest.mid(2);
    } else {
        StateReader::damaged(
            Reason::tr("строка «%1» не такая, как надо").arg(QStringLiteral("backdrop")));
    }
    b.size = Size(rest[0], rest[1]);
    b.mono = Bool(rest[2]);
    b.sha1 = Sha1(rest[3]);
    // The name must follow from the digest on the same line, so damage to either one shows. It
    // also ties the state to a plain name inside the folder.
    if (!b.fromFile && b.path != PngName(b.sha1))
        StateReader::damaged(Reason::tr("имя файла фона не читается"));

    const qint64 presetBytes = Int(in.line("settings", 1)[0], 0, kPresetMaxBytes);
    const QByteArray preset = in.take(presetBytes);
    (void)in.line("end", 0);
    if (!in.atEnd()) StateReader::damaged(Reason::tr("после её конца что-то есть"));
    // A preset fault is turned into a RecoveryError, so the caller meets one kind of error for a
    // bad state.
    try {
        s.settings = ParsePreset(preset);
    } catch (const PresetError& e) {
        StateReader::damaged(Reason::tr("настройки не читаются (%1)").arg(e.reason()));
    }
    return s;
}

// Hashes width and height, then the pixels row by row in one common format, so the result does not
// depend on how the bitmap stores them.
QByteArray BackdropDigest(const Bitmap& backdrop) {
    const QImage& image = backdrop.image();
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Without the size, a 2 by 8 and a 4 by 4 picture with the same run of pixels would give the
    // same digest.
    const qint32 size[2] = {rgb.width(), rgb.height()};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                                    qsizetype(rgb.width()) * 4));
    return hash.result().toHex();
}

// Used both when a copy is written and when it is read, so the two sides compare pixels made by
// the same steps. A change in how Load lays a picture out must be followed here, or files stop
// matching their backdrops.
Bitmap FileBackdrop(const Bitmap& decoded, QSize area, bool ownScale, bool mono) {
    // As Load lays it: over the area, stretched or at its own scale, then
    // taken from (0, 0) as the copy button takes the picture.
    Bitmap laid = decoded;
    if (!ownScale) {
        laid = Bitmap(area.width(), area.height());
        StretchDraw(laid, QRect(QPoint(0, 0), area), decoded);
    }
    std::unique_ptr<Bitmap> backdrop;
    CaptureBackdrop(backdrop, laid, area, true);
    // Reduced to two colours last, after any stretching; another order could give other pixels and
    // another digest.
    if (mono) backdrop->setPixelFormat(PixelFormat::Mono);
    return std::move(*backdrop);
}

// Takes the snapshot by value because it fills in the backdrop part itself. It settles whether the
// source file can stand for the backdrop, writes a PNG if not, then the state, and clears old PNGs
// at the end.
void WriteRecoveryCopy(const QString& folder, RecoverySnapshot snapshot, FileCheck& fileChecked) {
    RecoveryState& state = snapshot.state;
    const Bitmap& backdrop = *snapshot.backdrop;
    const QByteArray sha1 = BackdropDigest(backdrop);
    // Decoding and laying out the file is costly, so the last answer is reused while the digest is
    // the same and, where a file was found, the source path still leads to it.
    if (fileChecked.sha1 != sha1 ||
        (fileChecked.file &&
         fileChecked.file->path != QFileInfo(state.sourcePath).absoluteFilePath()))
        fileChecked = {sha1, FileBackdropOf(snapshot)};
    if (fileChecked.file) {
        state.backdrop = *fileChecked.file;
        state.backdrop.sha1 = sha1;
    } else {
        state.backdrop = {};
        state.backdrop.path = PngName(sha1);
        state.backdrop.size = backdrop.size();
        state.backdrop.mono = backdrop.pixelFormat() == PixelFormat::Mono;
        state.backdrop.sha1 = sha1;
        const QString png = folder + u'/' + state.backdrop.path;
        // The name comes from the digest, so a PNG already there is taken to hold this picture and
        // is not written again.
        if (!QFileInfo::exists(png)) WriteFileSafely(png, EncodePng(backdrop));
    }
    WriteFileSafely(folder + u'/' + kStateName, WriteRecoveryState(state));
    const QDir dir(folder);
    // Runs after the new state is in place; earlier, it could delete the PNG the old state still
    // names. When a picture file stands for the backdrop, its full path equals none of these
    // names, so the PNGs all go. One that cannot be removed is tried again at the next call.
    for (const QString& name : dir.entryList({QStringLiteral("backdrop-*.png")}, QDir::Files))
        if (name != state.backdrop.path) (void)QFile::remove(dir.filePath(name));
}

RecoveredWork ReadRecoveryCopy(const QString& folder) {
    QFile file(folder + u'/' + kStateName);
    if (!file.open(QIODevice::ReadOnly))
        throw RecoveryError(Reason::tr("копия не открывается: %1").arg(file.errorString()));
    RecoveredWork work;
    // One byte past the limit is asked for, so that an oversized file fails the parser's size test
    // instead of being cut to a length that passes.
    work.state = ParseRecoveryState(file.read(kRecoveryStateMaxBytes + 1));
    const RecoveryState::Backdrop& b = work.state.backdrop;
    // Moves the picture into the result only when size and digest both match; otherwise the
    // result's backdrop stays empty.
    auto checked = [&](Bitmap picture) {
        if (picture.size() != b.size || BackdropDigest(picture) != b.sha1) return false;
        work.backdrop = std::move(picture);
        return true;
    };
    // The PNG belongs to the copy, so a fault in it makes the whole copy damaged. A picture file
    // is the user's own and may change, so its loss below still returns the settings and the rest
    // of the state.
    if (!b.fromFile) {
        Bitmap png;
        try {
            png = DecodePng(ReadPictureFile(folder + u'/' + b.path));
        } catch (const PlatformError& e) {
            StateReader::damaged(Reason::tr("фон не читается (%1)").arg(e.message()));
        }
        // Done before the check, so the restored backdrop has the pixel format it was saved from.
        if (b.mono) png.setPixelFormat(PixelFormat::Mono);
        if (!checked(std::move(png))) StateReader::damaged(Reason::tr("фон не тот, что был"));
        return work;
    }
    const QFileInfo info(b.path);
    const QString lost =
        Reason::tr("Фон не восстановлен: файл «%1» изменился или пропал.").arg(b.path);
    // A cheap test that spares decoding a file which has plainly changed. Equal size and time are
    // not enough, so the digest decides afterwards.
    if (!info.isFile() || info.size() != b.fileBytes ||
        info.lastModified().toMSecsSinceEpoch() != b.fileModified) {
        work.backdropLost = lost;
        return work;
    }
    try {
        if (checked(FileBackdrop(LoadPictureFile(b.path), b.area, work.state.ownScale, b.mono)))
            return work;
    } catch (const PlatformError&) {
    }
    // Reached when the file cannot be decoded or gives other pixels.
    work.backdropLost = lost;
    return work;
}

}  // namespace rovedaru

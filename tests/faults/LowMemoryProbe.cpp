// SPDX-License-Identifier: GPL-3.0-or-later
// Run under a limited address space (prlimit --as): loads a 16384 x 16384
// picture at its own scale through the window's Load, which cannot fit, and
// checks that the window says so and goes on with its picture, backdrop and
// lettering as they were. Exit 0 when it does, 1 otherwise.
//   low_memory_probe FOLDER
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"
#include "render/FaceSubstitutes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

// An 8-bit BMP of 16384 x 16384 whose pixels are all zero: the file system
// stores it sparse, so making it takes no memory and little disk.
QString WriteHugeBmp(const QString& folder) {
    const int side = 16384;
    const quint32 palette = 256 * 4, offset = 14 + 40 + palette;
    const quint64 size = offset + quint64(side) * side;
    QByteArray head(int(offset), '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) head[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    head[0] = 'B', head[1] = 'M';
    put32(2, quint32(size));
    put32(10, offset);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    head[26] = 1, head[28] = 8;
    for (int i = 0; i < 256; ++i) put32(54 + 4 * i, quint32(i * 0x010101));
    const QString path = QDir(folder).filePath(QStringLiteral("huge.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() ||
        !file.resize(qint64(size)))
        return {};
    return path;
}

int Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    rovedaru::RegisterFaceSubstitutes();
    const QString huge = WriteHugeBmp(QString::fromLocal8Bit(argv[1]));
    if (huge.isEmpty()) return Check(false, "the huge picture could be written");

    rovedaru::RenderState state;
    rovedaru::test::ScriptedDialogs dialogs;
    rovedaru::MainWindow window(state);
    window.setDialogs(&dialogs);
    window.showMaximized();
    if (!QTest::qWaitFor([&] { return window.activationCount() > 0; }, 5000))
        return Check(false, "the window started");
    QStringList shown;
    rovedaru::SetErrorSink([&](const QString&, const QString& text) { shown << text; });

    rovedaru::test::Part<rovedaru::SpeedButton>(window, "ownScaleButton")
        ->setDown(true);  // at its own scale
    const QImage picture = rovedaru::test::Part<rovedaru::PictureControl>(window, "pictureView")
                               ->picture()
                               .image()
                               .copy();
    const QImage backdrop = state.backdrop->image().copy();
    dialogs.opens.push_back(rovedaru::Dialogs::SaveAnswer{huge, 1});
    rovedaru::test::Part<QAction>(window, "loadAction")->trigger();  // as the menu runs it, guarded
    int failed = 0;
    const QString expected =
        QStringLiteral("Not enough memory for the picture \"%1\" (16384 × 16384 pixels).")
            .arg(huge);
    failed += Check(shown == QStringList{expected}, "the error box names the picture and its size");
    for (const QString& s : shown) std::printf("  shown: %s\n", s.toLocal8Bit().constData());
    failed += Check(
        rovedaru::test::Part<rovedaru::PictureControl>(window, "pictureView")->picture().image() ==
            picture,
        "the picture is as it was");
    failed += Check(state.backdrop->image() == backdrop, "the backdrop is as it was");
    // And the window goes on: a new text is drawn.
    rovedaru::test::Part<QLineEdit>(window, "textEdit")->setText(QStringLiteral("Дальше"));
    failed += Check(
        rovedaru::test::Part<rovedaru::PictureControl>(window, "pictureView")->picture().image() !=
            picture,
        "the lettering still follows the text");
    return failed ? 1 : 0;
}

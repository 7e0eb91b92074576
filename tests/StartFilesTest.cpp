// SPDX-License-Identifier: GPL-3.0-or-later
// The files the window is started with: which are taken, and that each is
// opened as the window's own commands open one, errors in the error box.
#include "StartedWindow.h"
#include "app/StartFiles.h"
#include "formats/PictureReaders.h"
#include "formats/PngWriter.h"
#include "platform/widgets/ErrorBox.h"
#include "render/Preset.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace rovedaru {
namespace {

TEST(StartFilesOf, TakesTheFirstPictureAndTheLastPreset) {
    const StartFiles none = StartFilesOf({});
    EXPECT_TRUE(none.picture.isEmpty());
    EXPECT_TRUE(none.preset.isEmpty());
    const StartFiles both =
        StartFilesOf({"a.rovedaru", "photo.png", "b.ROVEDARU", "other.jpg", "notes.txt"});
    EXPECT_EQ(both.picture, "photo.png");
    EXPECT_EQ(both.preset, "b.ROVEDARU");
    // A file of another ending is a picture, which Load refuses by its name.
    EXPECT_EQ(StartFilesOf({"notes.txt", "photo.png"}).picture, "notes.txt");
    EXPECT_FALSE(IsPresetFile("look.rovedaru.png"));
    EXPECT_TRUE(IsPresetFile("/home/me/My looks/Look.Rovedaru"));
}

class StartedWithFiles : public test::StartedWindow {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        StartedWindow::SetUp();
    }
    void TearDown() override { SetErrorSink(previous); }

    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Opens the files as the start does and lets the queued opening run.
    void Open(const StartFiles& files) {
        OpenStartFiles(*window, files);
        QTest::qWait(50);
    }

    QTemporaryDir dir;
    QStringList errors;
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
};

Bitmap Halves(QSize size) {
    Bitmap b(size.width(), size.height());
    b.canvas().setBrushColor(RGB(200, 0, 0));
    b.canvas().FillRect(QRect(0, 0, size.width() / 2, size.height()));
    b.canvas().setBrushColor(RGB(0, 0, 200));
    b.canvas().FillRect(QRect(size.width() / 2, 0, size.width(), size.height()));
    return b;
}

TEST_F(StartedWithFiles, APictureBecomesTheBackdropAsLoadTakesIt) {
    const QString photo = Write("photo.png", EncodePng(Halves({40, 20})));
    Open({photo, {}});
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_EQ(state.backdrop->size(), view().size());  // stretched, as Load stretches
    EXPECT_EQ(state.backdrop->pixel(3, 3), RGB(200, 0, 0));
    EXPECT_EQ(state.backdrop->pixel(view().width() - 3, view().height() - 3), RGB(0, 0, 200));
    EXPECT_EQ(window->session.pictureFileName, photo);
    EXPECT_EQ(window->session.backdropSource.path, photo);
    EXPECT_EQ(window->openDialog.fileName, photo);  // Load's dialog starts there next
}

TEST_F(StartedWithFiles, APresetSetsTheLookAsLoadingSettingsDoes) {
    LetteringSettings look = window->settings();
    look.text = QStringLiteral("Образ");
    look.trail = 70;
    look.faceColour = RGB(200, 30, 40);
    const QString preset = Write("look.rovedaru", WritePreset(look));
    Open({{}, preset});
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(window->settings(), LoadPreset(preset));
    EXPECT_EQ(window->shownText(), QStringLiteral("Образ"));
    // The preset dialog starts at the file next.
    ASSERT_TRUE(window->choosePresetFile() == std::nullopt);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].fileName, "look.rovedaru");
    EXPECT_EQ(dialogs.openRequests[0].folder, dir.path());
}

TEST_F(StartedWithFiles, ABadFileIsToldInTheErrorBoxAndTheRestStillOpens) {
    const LetteringSettings before = window->settings();
    const QImage backdrop = state.backdrop->image().copy();
    const QString broken = Write("broken.png", "not a picture at all");
    const QString bad = Write("bad.rovedaru", "trail = 500\n");
    Open({broken, bad});
    ASSERT_EQ(errors.size(), 2) << errors.join("; ").toStdString();
    EXPECT_TRUE(errors[0].contains("bad.rovedaru:1")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("PNG image is not valid")) << errors[1].toStdString();
    EXPECT_EQ(state.backdrop->image(), backdrop);
    EXPECT_EQ(window->settings(), before);
    EXPECT_TRUE(window->isVisible());

    // A broken picture leaves a good preset to open all the same.
    errors.clear();
    LetteringSettings look = before;
    look.trail = 80;
    Open({broken, Write("good.rovedaru", WritePreset(look))});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(window->settings().trail, 80);
}

TEST(StartFilesGivenBeforeTheStart, OpenOnceTheWindowHasStarted) {
    // As the program starts: the files are handed over before the window is
    // shown, and the first activation lays the blank backdrop and the start
    // colours, which must not undo them.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    QFile photo(dir.filePath("photo.png"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(EncodePng(Halves({40, 20})));
    photo.close();
    RenderState state;
    MainWindow window(state);
    LetteringSettings look = window.settings();
    look.text = QStringLiteral("Look");
    look.trailColour = RGB(0, 128, 0);
    QFile preset(dir.filePath("look.rovedaru"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write(WritePreset(look));
    preset.close();
    test::ScriptedDialogs dialogs;
    window.setDialogs(&dialogs);

    OpenStartFiles(window, {photo.fileName(), preset.fileName()});
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.session.backdropSource.path == photo.fileName(); }, 5000));
    EXPECT_EQ(window.shownText(), "Look");
    EXPECT_EQ(window.settings(), LoadPreset(preset.fileName()));
    EXPECT_EQ(state.backdrop->pixel(3, 3), RGB(200, 0, 0));
    // The start's history begins at the preset's look: a step goes back
    // to the blank backdrop, none to the default look.
    window.undo();
    EXPECT_EQ(window.settings(), LoadPreset(preset.fileName()));
    EXPECT_EQ(state.backdrop->pixel(3, 3), clWhite);
    EXPECT_FALSE(window.history().canUndo());
}

}  // namespace
}  // namespace rovedaru

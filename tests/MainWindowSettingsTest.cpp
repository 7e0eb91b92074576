// SPDX-License-Identifier: GPL-3.0-or-later
// Presets from the window: saved and loaded back to the same state and
// picture, drawn the same by the command line, and a bad one changes nothing.
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "cli/RenderCommand.h"
#include "platform/widgets/ErrorBox.h"
#include "render/Preset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

using test::Click;

// The fixture gathers the errors the window reports in a list and works the window through its
// controls, its menu actions and queued dialog answers. An answer has to be in dialogs.saves or
// dialogs.opens before the action is triggered, because the dialog is answered during the trigger.
// The round trips move the controls away from the start, keep the settings, save, apply default
// settings and load, so that a load which did nothing would fail the comparison. Files go to a
// temporary directory owned by the fixture.
class WindowPresets : public test::StartedWindow {
protected:
    QStringList errors;
    // Declared after errors, so the list exists before the sink can write to it. The destructor
    // puts the earlier sink back while the list is still alive.
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    ~WindowPresets() override { SetErrorSink(previous); }

    // A look unlike the start in every kind of control.
    void changeEverything() {
        part<QLineEdit>("textEdit")->setText(QStringLiteral("Пресет"));
        // Setting the index from code does not emit activated, so the choice is passed on by
        // calling faceChosen directly.
        part<QComboBox>("faceList")->setCurrentIndex(9);
        window->faceChosen();
        part<TrackBar>("slopeSlider")->setPosition(-20);
        part<TrackBar>("trailSlider")->setPosition(70);
        part<TrackBar>("sizeSlider")->setPosition(40);
        Click(part<SpeedButton>("boldButton"));
        Click(part<SpeedButton>("flipTrailButton"));
        // Both colours are written past the controls, so no handler runs for them and a later pass
        // has to pick them up.
        state.shadowColour = RGB(200, 30, 60);
        state.faceColour = RGB(20, 120, 220);
        part<TrackBar>("outlineSlider")->setPosition(3);
        part<QCheckBox>("trailEndCheck")->click();
        part<TrackBar>("fadeSlider")->setPosition(40);
        // The half-layer offset is carried from one pass to the next. The second pass lets it
        // settle, so that the picture kept for comparison is a repeatable one.
        window->redraw();
        window->redraw();
    }

    QTemporaryDir dir;
};

TEST_F(WindowPresets, TheMenuEndsWithTheTwoEntries) {
    const auto actions = part<QMenu>("pictureMenu")->actions();
    // Fatal on failure, since a shorter list would make the indexing below run past its end.
    ASSERT_GE(actions.size(), 10);
    EXPECT_EQ(actions[8]->text(), QStringLiteral("Сохранить настройки…"));
    EXPECT_EQ(actions[9]->text(), QStringLiteral("Загрузить настройки…"));
}

TEST_F(WindowPresets, ASavedPresetLoadsBackToTheSameStateAndPicture) {
    changeEverything();
    const LetteringSettings chosen = window->settings();
    // A deep copy, so that the passes run further down cannot alter the reference.
    const QImage picture = this->picture().image().copy();
    const QString path = dir.filePath(QStringLiteral("look"));
    dialogs.saves = {Dialogs::SaveAnswer{path, 1}};
    part<QAction>("saveSettingsAction")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_TRUE(QFile::exists(path + ".rovedaru")) << "the extension is added";

    // The command line draws the preset as the window drew it.
    cli::RenderRequest request;
    // The lambda returns a value, so it has to use EXPECT_TRUE: a fatal ASSERT would need a void
    // function.
    request.settings = ParsePreset([&] {
        QFile f(path + ".rovedaru");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    // The size is set apart from the parsed settings and has to equal the view's, or the two
    // images could not match.
    request.picture = view().size();
    EXPECT_TRUE(test::ImagesMatch(cli::DrawRequest(request), picture, {.name = "preset-cli"}));

    // Back to the start, then the preset again.
    part<QPushButton>("effectsResetButton")->click();
    window->applySettings(LetteringSettings());
    // Shows that the reset really moved the settings; otherwise the equality after the load would
    // prove nothing.
    EXPECT_FALSE(window->settings() == chosen);
    dialogs.opens = {Dialogs::SaveAnswer{path + ".rovedaru", 1}};
    part<QAction>("loadSettingsAction")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(window->settings() == chosen);
    window->redraw();  // the half-layer offset settles as it had
    EXPECT_TRUE(test::ImagesMatch(this->picture(), picture, {.name = "preset-window"}));
}

TEST_F(WindowPresets, ABadPresetIsToldAndChangesNothing) {
    const QString path = dir.filePath(QStringLiteral("bad.rovedaru"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("slope = 10\ntrail = 500\n");
    file.close();
    const LetteringSettings before = window->settings();
    // The cache key changes when the image is altered, so an equal key afterwards means that no
    // pass drew on it.
    const qint64 version = picture().image().cacheKey();
    dialogs.opens = {Dialogs::SaveAnswer{path, 1}};
    part<QAction>("loadSettingsAction")->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], path + ":2: trail: 500 is out of range (-100..100)");
    EXPECT_TRUE(window->settings() == before);
    EXPECT_EQ(picture().image().cacheKey(), version);
}

// The PNG and the lettering's SVG the window saves keep its look, which the
// load takes back; a picture without one is refused naming it.
TEST_F(WindowPresets, ASavedPictureLoadsItsLookBack) {
    changeEverything();
    const LetteringSettings chosen = window->settings();
    const struct {
        const char* name;
        int entry;
    } saves[] = {{"whole.png", 8}, {"alone.png", 9}, {"alone.svg", 10}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const QString path = dir.filePath(QLatin1String(save.name));
        dialogs.saves = {Dialogs::SaveAnswer{path, save.entry}};
        part<SpeedButton>("saveButton")->OnClick();
        ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        // Going back to the defaults in each round makes every format restore the look by itself,
        // not inherit it from the round before.
        window->applySettings(LetteringSettings());
        dialogs.opens = {Dialogs::SaveAnswer{path, 1}};
        part<QAction>("loadSettingsAction")->trigger();
        ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        EXPECT_TRUE(window->settings() == chosen);
    }
    ASSERT_FALSE(dialogs.openRequests.empty());
    EXPECT_TRUE(dialogs.openRequests.back().patterns.value(0).contains("*.svg"));

    const QString photo = QStringLiteral(ROVEDARU_TEST_DATA "/png/basn0g01.png");
    const LetteringSettings before = window->settings();
    dialogs.opens = {Dialogs::SaveAnswer{photo, 1}};
    part<QAction>("loadSettingsAction")->trigger();
    // The loop left the list empty, so the single entry comes from the photo.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], photo + QStringLiteral(": в этой картинке нет настроек надписи."))
        << errors[0].toStdString();
    EXPECT_TRUE(window->settings() == before);
}

}  // namespace
}  // namespace rovedaru

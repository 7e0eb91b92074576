// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen of the ratio the environment sets: the picture is
// shown at that ratio, and what is saved is the logical picture, the same at
// every ratio. Built twice: at ratio 1 and with QT_SCALE_FACTOR=2.
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "formats/BmpWriter.h"
#include "formats/PngWriter.h"
#include "platform/widgets/ErrorBox.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rovedaru {
namespace {

using test::Move;
using test::Press;
using test::Release;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ScreenRatio : public test::StartedWindow {
protected:
    [[nodiscard]] double ExpectedRatio() const {
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        return factor.isEmpty() ? 1.0 : factor.toDouble();
    }
    QStringList errors;
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    ~ScreenRatio() override { SetErrorSink(previous); }
};

TEST_F(ScreenRatio, ThePictureIsShownAtTheScreensRatio) {
    const double ratio = ExpectedRatio();
    ASSERT_EQ(view().screenRatio(), ratio);
    if (ratio == 1.0) {
        EXPECT_FALSE(view().showsDisplay());
        return;
    }
    ASSERT_TRUE(view().showsDisplay());
    EXPECT_EQ(view().display().size(), ScaledSize(picture().size(), ratio));
    EXPECT_EQ(view().display().image().devicePixelRatio(), ratio);
    // The colour field and palette at device resolution too.
    EXPECT_TRUE(part<PictureControl>("shadowPalette")->showsDisplay());
    EXPECT_TRUE(part<PictureControl>("colourField")->showsDisplay());

    // In black and white as well: two colours, at device resolution.
    test::Click(part<SpeedButton>("blackAndWhiteButton"));
    ASSERT_TRUE(part<SpeedButton>("blackAndWhiteButton")->down());
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Mono);
    ASSERT_TRUE(view().showsDisplay());
    EXPECT_EQ(view().display().pixelFormat(), PixelFormat::Mono);
    EXPECT_EQ(view().display().size(), ScaledSize(picture().size(), ratio));
}

TEST_F(ScreenRatio, SavedFilesAreTheLogicalPicture) {
    // Passes until the half-layer offset settles, as a person's first moves do.
    window->redraw();
    window->redraw();
    QTemporaryDir dir;
    dialogs.saves = {Dialogs::SaveAnswer{dir.filePath("whole"), 1},
                     Dialogs::SaveAnswer{dir.filePath("alone"), 9}};
    part<SpeedButton>("saveButton")->OnClick();
    part<SpeedButton>("saveButton")->OnClick();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QByteArray saved = FileBytes(dir.filePath("whole.bmp"));
    // The picture the settings give at ratio 1, drawn apart from any
    // window: the window's save at every ratio gives its bytes.
    const Bitmap logical =
        RenderSettings(window->settings(), Bitmap(picture().width(), picture().height()));
    EXPECT_EQ(picture().size(), logical.size());
    EXPECT_TRUE(saved == EncodeBmp(logical)) << "the saved picture is not the logical one";
    EXPECT_TRUE(saved == EncodeBmp(picture()));
    EXPECT_FALSE(FileBytes(dir.filePath("alone.png")).isEmpty());

    // A band dragged and released leaves the picture, and what is shown,
    // as they were.
    test::Click(part<SpeedButton>("selectButton"));
    ASSERT_TRUE(part<SpeedButton>("selectButton")->down());
    const QImage before = picture().image();
    Press(part<PictureControl>("pictureView"), {100, 50});
    Move(part<PictureControl>("pictureView"), {300, 200});
    Release(part<PictureControl>("pictureView"), {300, 200});
    EXPECT_EQ(picture().image(), before);
    if (ExpectedRatio() != 1.0) {
        EXPECT_TRUE(view().showsDisplay());
    }
    // For a person to compare the runs at each ratio.
    QDir().mkpath(ROVEDARU_TEST_OUTPUT);
    QFile copy(QStringLiteral(ROVEDARU_TEST_OUTPUT "/saved-at-ratio-%1.bmp").arg(ExpectedRatio()));
    if (copy.open(QIODevice::WriteOnly)) copy.write(saved);
}

TEST_F(ScreenRatio, AnEyedropperPickReadsTheLogicalPicture) {
    // A press on the picture takes the face colour from the logical pixel.
    const QPoint at = view().pictureOffset() + QPoint(5, 5);
    const TColor expected = picture().pixel(5, 5);
    Press(part<PictureControl>("pictureView"), at);
    Release(part<PictureControl>("pictureView"), at);
    EXPECT_EQ(state.faceColour, expected);
    if (ExpectedRatio() != 1.0) {
        EXPECT_TRUE(view().showsDisplay());
    }
}

// At another ratio a step shows the screen's pass and puts the picture's
// own off: the first reader of the picture finds it drawn, the same as the
// pass drawn at once, and the screen keeps showing its pass.
TEST_F(ScreenRatio, APutOffPassIsDrawnWhenThePictureIsRead) {
    // Two passes at the new trail: the second starts from the carry the
    // first settled, as the logical picture drawn apart does.
    part<TrackBar>("trailSlider")->setPosition(part<TrackBar>("trailSlider")->position() + 7);
    window->redraw();
    window->redraw();
    if (ExpectedRatio() == 1.0) {
        EXPECT_FALSE(view().hasPending());
        return;
    }
    ASSERT_TRUE(view().hasPending());
    const QImage shown = view().display().image();
    const Bitmap logical =
        RenderSettings(window->settings(), Bitmap(picture().width(), picture().height()));
    EXPECT_FALSE(view().hasPending());
    EXPECT_EQ(picture().image(), logical.image());
    EXPECT_TRUE(view().showsDisplay());
    EXPECT_EQ(view().display().image(), shown);
    // Unread, it is drawn once the steps pause.
    part<TrackBar>("trailSlider")->setPosition(part<TrackBar>("trailSlider")->position() + 3);
    window->redraw();
    ASSERT_TRUE(view().hasPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view().hasPending(); }, 5000));
    EXPECT_TRUE(view().showsDisplay());
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The window's animation: keyframes from the window's looks, a WebM saved
// with the progress bar shown whose first and last frames are the two looks,
// and a stopped save that leaves no file.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/AnimationDialog.h"
#include "render/SettingsPass.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace rovedaru {
namespace {

using test::Click;

// Drives the started window and its animation dialog as a user would: sliders change the look, a
// button adds that look as a keyframe, and a save writes into a temporary folder. Widgets are
// found by object name, so renaming one breaks the lookup here. One save is decoded by the ffmpeg
// program and its end frames are compared with RenderSettings by PSNR; the other is stopped by a
// timer while it runs. Both tests rely on events being handled during a save, since their timers
// must fire before it returns.
class WindowAnimation : public test::StartedWindow {
protected:
    // Uses EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function
    // returning a reference cannot do.
    AnimationDialog& dialog() {
        part<QAction>("animationAction")->trigger();
        auto* d = window->findChild<AnimationDialog*>(QStringLiteral("animationDialog"));
        EXPECT_NE(d, nullptr);
        return *d;
    }
    QTemporaryDir dir;
};

// The PSNR of two straight-alpha pictures over their colour times alpha and
// their alpha: colour under transparent pixels does not count.
double Psnr(const QImage& a, const QImage& b) {
    // Reads `b` at the coordinates of `a`, so the two must be of one size; the save test asserts
    // that first. Opaque white against full transparency gives four differences of 255, a mean
    // square of 255 * 255 and so 0 dB.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int pa = qAlpha(p), qa = qAlpha(q);
            const double d[] = {(qRed(p) * pa - qRed(q) * qa) / 255.0,
                                (qGreen(p) * pa - qGreen(q) * qa) / 255.0,
                                (qBlue(p) * pa - qBlue(q) * qa) / 255.0, double(pa - qa)};
            for (double v : d) sum += v * v;
        }
    const double mse = sum / (4.0 * a.width() * a.height());
    // Equal pictures have no error to divide by; infinity passes any lower bound.
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
}

TEST_F(WindowAnimation, TheMenuEndsWithIt) {
    const auto actions = part<QMenu>("pictureMenu")->actions();
    EXPECT_EQ(actions.back()->text(), QStringLiteral("Анимация…"));
}

TEST_F(WindowAnimation, TwoKeyframesSaveAsAWebmThatStartsAndEndsWithTheirLooks) {
    AnimationDialog& d = dialog();
    // Taken after the dialog opened and before a slider moves. The dialog already holds this look
    // as its first keyframe, so one press of the button below makes two.
    const LetteringSettings first = window->settings();
    part<TrackBar>("trailSlider")->setPosition(90);
    part<TrackBar>("slopeSlider")->setPosition(20);
    window->redraw();
    const LetteringSettings last = window->settings();
    ASSERT_NE(first, last);
    Click(d.findChild<QPushButton*>(QStringLiteral("addKeyframeButton")));
    const std::vector<Keyframe> keyframes = d.keyframes();
    ASSERT_EQ(keyframes.size(), 2u);
    EXPECT_EQ(keyframes.front().settings, first);
    EXPECT_EQ(keyframes.back().settings, last);
    EXPECT_EQ(keyframes.back().at, 1.0);

    const QString path = dir.filePath(QStringLiteral("moves.webm"));
    dialogs.saves = {Dialogs::SaveAnswer{path, 1}};
    bool barShown = false;
    QTimer look;
    // Looks every 5 ms while the save runs inside the click. The flag keeps the first sight of the
    // bar, which may be hidden again by the time the click returns.
    QObject::connect(&look, &QTimer::timeout, [&] {
        barShown = barShown ||
                   d.findChild<QProgressBar*>(QStringLiteral("animationProgress"))->isVisible();
    });
    look.start(5);
    Click(d.findChild<QPushButton*>(QStringLiteral("saveAnimationButton")));
    look.stop();
    EXPECT_TRUE(barShown);
    ASSERT_TRUE(QFile::exists(path));

    // Decoded by the library's own VP9 decoder, which keeps the alpha.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-c:v", "libvpx-vp9", "-i", path, "-pix_fmt", "rgba",
                  dir.filePath(QStringLiteral("f%03d.png"))});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    // Both ends are drawn, so one second holds 30 + 1 frames; ffmpeg counts its files from 1, and
    // f032 must be missing.
    const QString lastFrame = dir.filePath(QStringLiteral("f031.png"));  // 1 s at 30 a second
    ASSERT_TRUE(QFile::exists(lastFrame));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("f032.png"))));
    const QSize size = view().picture().size();
    // Drawn at the view's size on nothing, then turned to straight alpha, the form Psnr expects.
    const auto render = [&](const LetteringSettings& s) {
        return RenderSettings(s, Bitmap(size.width(), size.height(), PixelFormat::Transparent))
            .image()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage start =
        QImage(dir.filePath(QStringLiteral("f001.png"))).convertToFormat(QImage::Format_ARGB32);
    const QImage end = QImage(lastFrame).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(start.size(), size);
    // VP9 loses detail, so the frames are near and not equal: 40 dB is a mean square error of
    // about 6.5.
    EXPECT_GE(Psnr(start, render(first)), 40.0);
    EXPECT_GE(Psnr(end, render(last)), 40.0);
}

TEST_F(WindowAnimation, AStoppedSaveLeavesNoFile) {
    AnimationDialog& d = dialog();
    part<TrackBar>("trailSlider")->setPosition(90);
    Click(d.findChild<QPushButton*>(QStringLiteral("addKeyframeButton")));
    // Long enough that the stop always comes before the last frame.
    auto* time = static_cast<QDoubleSpinBox*>(
        d.findChild<QTableWidget*>(QStringLiteral("keyframeTable"))->cellWidget(1, 0));
    time->setValue(600);
    const QString path = dir.filePath(QStringLiteral("stopped.mov"));
    // Fires inside saveTo, which therefore has to handle events while it writes.
    QTimer::singleShot(50, [&] { d.stopSaving(); });
    EXPECT_FALSE(d.saveTo(path));
    EXPECT_FALSE(QFile::exists(path));
    // Saved again, it is written.
    time->setValue(0.5);
    EXPECT_TRUE(d.saveTo(path));
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
}  // namespace rovedaru

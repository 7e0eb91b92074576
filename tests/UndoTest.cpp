// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: each kind of step undone and redone gives the picture back
// exactly; a slider's run of key steps is one step; the kept bytes are
// bounded, a stamp keeps the tiles it changed, a picture of another size or
// format comes back whole.
#include "StartedWindow.h"
#include "WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace rovedaru {
namespace {

using test::Click;

class Undo : public test::StartedWindow {
protected:
    void SetUp() override {
        StartedWindow::SetUp();
        // The first input ends the window's setting itself up.
        QTest::keyClick(part<TrackBar>("widthSlider"), Qt::Key_Right);
        QCoreApplication::processEvents();
    }
    QImage shown() {
        window->redraw();  // the half-layer offset settles as the pass leaves it
        return picture().image().copy();
    }
    void undo() { part<QAction>("undoAction")->trigger(); }
    void redo() { part<QAction>("redoAction")->trigger(); }
};

TEST_F(Undo, EveryKindOfStepGoesBackAndForwardExactly) {
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a slider", [&] { part<TrackBar>("slopeSlider")->setPosition(30); }},
        {"a toggle", [&] { Click(part<SpeedButton>("boldButton")); }},
        {"the text", [&] { part<QLineEdit>("textEdit")->setText(QStringLiteral("Шаг")); }},
        {"an effect", [&] { part<TrackBar>("outlineSlider")->setPosition(5); }},
        {"the trail colour",
         [&] {
             window->paletteMouseDown(TMouseButton::mbLeft, {}, 10, 10);
             window->paletteMouseUp(TMouseButton::mbLeft, {}, 10, 10);
         }},
        {"a plain backdrop",
         [&] {
             window->colourFieldMouseDown(TMouseButton::mbRight, {}, 30, 40);
             window->colourFieldMouseUp(TMouseButton::mbRight, {}, 30, 40);
         }},
        {"a stamping copy", [&] { Click(part<SpeedButton>("copyButton")); }},
        {"clear", [&] { part<QAction>("clearAction")->trigger(); }},
        {"black and white", [&] { Click(part<SpeedButton>("blackAndWhiteButton")); }},
    };
    std::vector<QImage> pictures{shown()};
    for (const auto& [what, step] : steps) {
        step();
        pictures.push_back(shown());
        ASSERT_NE(pictures.back(), pictures[pictures.size() - 2]) << what << " changed nothing";
    }
    for (size_t i = steps.size(); i-- > 0;) {
        ASSERT_TRUE(part<QAction>("undoAction")->isEnabled());
        undo();
        EXPECT_EQ(shown(), pictures[i]) << "undoing " << steps[i].first;
    }
    undo();  // the width step that began the test
    EXPECT_FALSE(part<QAction>("undoAction")->isEnabled());
    redo();
    EXPECT_EQ(shown(), pictures[0]);
    for (size_t i = 0; i < steps.size(); ++i) {
        redo();
        EXPECT_EQ(shown(), pictures[i + 1]) << "redoing " << steps[i].first;
    }
    EXPECT_FALSE(part<QAction>("redoAction")->isEnabled());
    // A new change after an undo drops the steps forward.
    undo();
    part<TrackBar>("trailSlider")->setPosition(-20);
    EXPECT_FALSE(part<QAction>("redoAction")->isEnabled());
}

TEST_F(Undo, ARunOfKeyStepsOnASliderOrOfTypingIsOneStep) {
    const QImage before = shown();
    TrackBar* slope = part<TrackBar>("slopeSlider");
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(slope, Qt::Key_Right);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->settings().slope, 6);
    part<QAction>("undoAction")->trigger();
    EXPECT_EQ(window->settings().slope, 0);
    EXPECT_EQ(shown(), before);

    QLineEdit* text = part<QLineEdit>("textEdit");
    text->setFocus();
    text->end(false);
    for (const char c : {'a', 'b', 'c'}) {
        QTest::keyClick(text, c);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(window->settings().text, QStringLiteral("Введите текстabc"));
    part<QAction>("undoAction")->trigger();
    EXPECT_EQ(window->settings().text, QStringLiteral("Введите текст"));
    EXPECT_EQ(shown(), before);
}

TEST_F(Undo, KeysAndTheMenuEntries) {
    EXPECT_EQ(part<QAction>("undoAction")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(part<QAction>("redoAction")->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    const auto actions = part<QMenu>("pictureMenu")->actions();
    ASSERT_GE(actions.size(), 13);
    EXPECT_EQ(actions[11]->text(), QStringLiteral("Отменить"));
    EXPECT_EQ(actions[12]->text(), QStringLiteral("Повторить"));
    // The text field keeps its own editing undo while it has the focus.
    QLineEdit* text = part<QLineEdit>("textEdit");
    text->setFocus();
    QTest::keyClicks(text, "x");
    const int slope = window->settings().slope;
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text->text(), QStringLiteral("Введите текст"));
    EXPECT_EQ(window->settings().slope, slope);
}

TEST_F(Undo, KeptPicturesStayWithinTheirBound) {
    // Every stamping copy keeps a new backdrop of the picture's size.
    TrackBar* trail = part<TrackBar>("trailSlider");
    for (int i = 0; i < 200; ++i) {
        trail->setPosition(i % 2 ? 40 : -40);
        Click(part<SpeedButton>("copyButton"));
    }
    EXPECT_LE(window->history().bytes(), UndoHistory::kMostBytes);
    EXPECT_TRUE(part<QAction>("undoAction")->isEnabled());
}

// A photo of the test corpus at `size`, with noise in its low bits that
// `seed` makes different from every other seed's, as a camera's would be.
std::shared_ptr<const Bitmap> NoisyPhoto(QSize size, std::uint32_t seed) {
    QImage photo(QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/testorig.jpg"));
    photo = photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    std::uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            line[x] ^= noise & 0x030303;
        }
    }
    return std::make_shared<const Bitmap>(photo);
}

// The backdrop after a stamping copy: `before` with a word drawn at a place
// of its own, some 500 x 100 pixels.
std::shared_ptr<const Bitmap> Stamped(const Bitmap& before, int i) {
    auto after = std::make_shared<Bitmap>(before);
    QPainter p(&after->image());
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 48));
    p.setPen(QColor::fromHsv(i * 37 % 360, 200, 200));
    p.drawText(QPoint(100 + i * 13 % 1300, 150 + i * 71 % 1000), QStringLiteral("Копия %1").arg(i));
    return after;
}

WindowStep StepWith(std::shared_ptr<const Bitmap> backdrop, int slope) {
    WindowStep step;
    step.settings.slope = slope;
    step.backdrop = std::move(backdrop);
    return step;
}

TEST(UndoHistory, KeepsAtMostItsStepsAndBytesTheOldestGoingFirst) {
    // 40 loads of 2048 x 2048 photos, each 16 MB as pixels, every tile new.
    UndoHistory history;
    std::vector<std::shared_ptr<const Bitmap>> photos;
    for (int i = 0; i < 40; ++i) {
        photos.push_back(NoisyPhoto({2048, 2048}, std::uint32_t(i)));
        history.record(StepWith(photos.back(), i), nullptr);
        if (i >= 2) photos[std::size_t(i) - 2].reset();  // the history's own copies answer for them
    }
    std::printf("undo history: 40 loads of 2048 x 2048 photos keep %zu bytes\n", history.bytes());
    EXPECT_LE(history.bytes(), UndoHistory::kMostBytes);
    EXPECT_GE(history.bytes(), UndoHistory::kMostBytes - (std::size_t(16) << 20));
    // The newest are kept, each exactly: the first undo gives the last step
    // recorded, and the steps go back one by one to the oldest kept.
    WindowStep present = StepWith(NoisyPhoto({2048, 2048}, 40), 40);
    int slope = 40;
    while (auto back = history.undo(present)) {
        ASSERT_EQ(back->settings.slope, slope - 1);
        ASSERT_TRUE(back->backdrop);
        EXPECT_EQ(back->backdrop->image(),
                  NoisyPhoto({2048, 2048}, std::uint32_t(slope - 1))->image())
            << "step " << slope - 1;
        present = std::move(*back);
        --slope;
    }
    EXPECT_LT(slope, 40 - 1);

    UndoHistory many;
    for (int i = 0; i < 150; ++i) {
        WindowStep step;
        step.settings.slope = i % 90;
        many.record(step, nullptr);
    }
    int steps = 0;
    while (many.undo(WindowStep())) ++steps;
    EXPECT_EQ(steps, int(UndoHistory::kMostSteps));
}

TEST(UndoHistory, AStampKeepsOnlyTheTilesItChanged) {
    // The window's own white backdrop at 1920 x 1200, stamped 100 times.
    std::vector<std::shared_ptr<const Bitmap>> backdrops{
        std::make_shared<const Bitmap>(1920, 1200)};
    UndoHistory history;
    for (int i = 0; i < 100; ++i) {
        backdrops.push_back(Stamped(*backdrops.back(), i));
        history.record(StepWith(backdrops[std::size_t(i)], i), nullptr);
    }
    std::printf("undo history: 100 stamping copies at 1920 x 1200 keep %zu bytes\n",
                history.bytes());
    EXPECT_LE(history.bytes(), std::size_t(16) << 20);
    // A word some 500 x 100 pixels covers at most 10 x 3 tiles, twice over:
    // where it was drawn before and where it is drawn now.
    EXPECT_GT(history.tilesKeptBy(1), 0u);
    EXPECT_LE(history.tilesKeptBy(1), 2u * 10 * 3);

    // Each goes back and forth exactly, though the history holds copies.
    WindowStep present = StepWith(backdrops.back(), 100);
    const std::vector<std::shared_ptr<const Bitmap>> held = backdrops;
    backdrops.clear();
    for (int i = 100; i-- > 0;) {
        auto back = history.undo(present);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->backdrop->image(), held[std::size_t(i)]->image()) << "undoing " << i;
        present = std::move(*back);
    }
    EXPECT_FALSE(history.canUndo());
    for (int i = 1; i <= 100; ++i) {
        auto forward = history.redo(present);
        ASSERT_TRUE(forward);
        ASSERT_EQ(forward->backdrop->image(), held[std::size_t(i)]->image()) << "redoing " << i;
        present = std::move(*forward);
    }
}

TEST(UndoHistory, ALoadOfAnotherSizeOrFormatComesBackExactly) {
    const auto first = NoisyPhoto({1920, 1200}, 1);
    const auto second = NoisyPhoto({2048, 2048}, 2);
    auto mono = std::make_shared<Bitmap>(*second);
    mono->setPixelFormat(PixelFormat::Mono);
    const std::vector<std::shared_ptr<const Bitmap>> held{first, second, mono};
    UndoHistory history;
    // Each kept without its pointer alive: from the history's bytes alone.
    history.record(StepWith(std::make_shared<const Bitmap>(*first), 0), nullptr);
    history.record(StepWith(std::make_shared<const Bitmap>(*second), 1), nullptr);
    WindowStep present = StepWith(std::make_shared<const Bitmap>(*mono), 2);
    for (int i = 2; i-- > 0;) {
        auto back = history.undo(present);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->backdrop->size(), held[std::size_t(i)]->size());
        EXPECT_EQ(back->backdrop->pixelFormat(), held[std::size_t(i)]->pixelFormat());
        EXPECT_EQ(back->backdrop->image(), held[std::size_t(i)]->image()) << "undoing " << i;
        present = StepWith(std::make_shared<const Bitmap>(*back->backdrop), i);
    }
    for (int i = 1; i <= 2; ++i) {
        auto forward = history.redo(present);
        ASSERT_TRUE(forward);
        EXPECT_EQ(forward->backdrop->pixelFormat(), held[std::size_t(i)]->pixelFormat());
        EXPECT_EQ(forward->backdrop->image(), held[std::size_t(i)]->image()) << "redoing " << i;
        present = StepWith(std::make_shared<const Bitmap>(*forward->backdrop), i);
    }
}

}  // namespace
}  // namespace rovedaru

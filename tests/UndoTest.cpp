// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: each kind of step undone and redone gives the picture back
// exactly; a slider's run of key steps is one step; the kept pixels are
// bounded.
#include "StartedWindow.h"
#include "WindowParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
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

TEST(UndoHistory, KeepsAtMostItsStepsAndBytesTheOldestGoingFirst) {
    UndoHistory history;
    // 16 MB backdrops, each a step of its own: 40 of them would be 640 MB.
    for (int i = 0; i < 40; ++i) {
        WindowStep step;
        step.settings.slope = i;
        step.backdrop = std::make_shared<const Bitmap>(2048, 2048);
        history.record(step, nullptr);
    }
    EXPECT_LE(history.bytes(), UndoHistory::kMostBytes);
    EXPECT_GE(history.bytes(), UndoHistory::kMostBytes - (std::size_t(16) << 20));
    // The newest are kept: the first undo gives the last step recorded.
    auto back = history.undo(WindowStep());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->settings.slope, 39);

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

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The effects panel: opened from the popup menu and by Ctrl+E, its controls
// redraw the lettering live, and Reset gives the plain lettering back.
#include "StartedWindow.h"
#include "WindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

class EffectsPanelTest : public test::StartedWindow {
protected:
    QWidget* panel() const { return part<QWidget>("effectsPanel"); }
};

TEST_F(EffectsPanelTest, OpensFromTheMenusLastEntryAndByCtrlEInTheTextField) {
    // After the seven entries the menu always had.
    const auto actions = part<QMenu>("pictureMenu")->actions();
    ASSERT_GE(actions.size(), 8);
    QAction* effects = actions[7];
    EXPECT_EQ(effects->text(), QStringLiteral("Эффекты…"));
    EXPECT_EQ(effects->objectName(), "effectsAction");
    EXPECT_FALSE(panel()->isVisible());

    QLineEdit* text = part<QLineEdit>("textEdit");
    text->setFocus();
    text->setCursorPosition(0);
    QTest::keyClick(text, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(text->cursorPosition(), 0) << "the text field did not take the key";
    EXPECT_EQ(panel()->windowTitle(), QStringLiteral("Эффекты"));

    panel()->hide();
    effects->trigger();
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(EffectsPanelTest, SpeaksRussian) {
    EXPECT_EQ(part<QLabel>("outlineLabel")->text(), QStringLiteral("Контур"));
    EXPECT_EQ(part<QLabel>("outlineColourLabel")->text(), QStringLiteral("Цвет контура"));
    QComboBox* around = part<QComboBox>("outlineAroundChoice");
    ASSERT_EQ(around->count(), 2);
    EXPECT_EQ(around->itemText(0), QStringLiteral("вокруг надписи"));
    EXPECT_EQ(around->itemText(1), QStringLiteral("вокруг лица"));
    EXPECT_EQ(part<QCheckBox>("trailEndCheck")->text(), QStringLiteral("Цвет конца шлейфа"));
    EXPECT_EQ(part<QLabel>("fadeLabel")->text(), QStringLiteral("Затухание"));
    EXPECT_EQ(part<QLabel>("spacingLabel")->text(), QStringLiteral("Интервал"));
    EXPECT_EQ(part<QCheckBox>("kerningCheck")->text(), QStringLiteral("Кернинг"));
    EXPECT_EQ(part<QLabel>("alignLabel")->text(), QStringLiteral("Выравнивание"));
    QComboBox* align = part<QComboBox>("alignChoice");
    ASSERT_EQ(align->count(), 3);
    EXPECT_EQ(align->itemText(0), QStringLiteral("по левому краю"));
    EXPECT_EQ(align->itemText(1), QStringLiteral("по центру"));
    EXPECT_EQ(align->itemText(2), QStringLiteral("по правому краю"));
    EXPECT_EQ(align->currentIndex(), 1);
    EXPECT_EQ(part<QLabel>("lineSpacingLabel")->text(), QStringLiteral("Межстрочный интервал"));
    EXPECT_EQ(part<QLabel>("lineSpacingNumber")->text(), "100");
    EXPECT_EQ(part<QPushButton>("effectsResetButton")->text(), QStringLiteral("Сброс"));
}

TEST_F(EffectsPanelTest, ControlsRedrawLiveAndResetGivesThePlainLetteringBack) {
    window->showEffects();
    const QImage plain = picture().image().copy();
    const LetteringSettings defaults;

    // A key step on the outline slider is drawn once the input is taken.
    TrackBar* outline = part<TrackBar>("outlineSlider");
    for (int i = 0; i < 4; ++i) QTest::keyClick(outline, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->settings().outline, 4);
    EXPECT_EQ(part<QLabel>("outlineNumber")->text(), "4");
    EXPECT_NE(picture().image(), plain);

    // Colours come from the colour dialog; a cancel keeps what was there.
    dialogs.colors = {RGB(255, 0, 0), std::nullopt, RGB(0, 0, 255)};
    part<QToolButton>("outlineColourButton")->click();
    EXPECT_EQ(window->settings().outlineColour, RGB(255, 0, 0));
    EXPECT_GT(test::CountColour(picture(), RGB(255, 0, 0)), 500);
    part<QToolButton>("trailEndColourButton")->click();
    EXPECT_FALSE(part<QCheckBox>("trailEndCheck")->isChecked());
    EXPECT_EQ(window->settings().trailEndColour, clNone);
    part<QToolButton>("trailEndColourButton")->click();
    EXPECT_TRUE(part<QCheckBox>("trailEndCheck")->isChecked());
    EXPECT_EQ(window->settings().trailEndColour, RGB(0, 0, 255));

    QComboBox* around = part<QComboBox>("outlineAroundChoice");
    around->setCurrentIndex(1);
    emit around->activated(1);
    EXPECT_EQ(window->settings().outlineAround, OutlineAround::Face);
    part<TrackBar>("fadeSlider")->setPosition(50);
    part<TrackBar>("spacingSlider")->setPosition(-3);
    part<QCheckBox>("kerningCheck")->click();
    QComboBox* align = part<QComboBox>("alignChoice");
    align->setCurrentIndex(2);
    emit align->activated(2);
    part<TrackBar>("lineSpacingSlider")->setPosition(250);
    const LetteringSettings chosen = window->settings();
    EXPECT_EQ(chosen.fade, 50);
    EXPECT_EQ(chosen.spacing, -3);
    EXPECT_TRUE(chosen.kerning);
    EXPECT_EQ(chosen.align, TextAlign::Right);
    EXPECT_EQ(chosen.lineSpacing, 250);

    part<QPushButton>("effectsResetButton")->click();
    const LetteringSettings reset = window->settings();
    EXPECT_EQ(reset.outline, defaults.outline);
    EXPECT_EQ(reset.outlineColour, defaults.outlineColour);
    EXPECT_EQ(reset.outlineAround, defaults.outlineAround);
    EXPECT_EQ(reset.trailEndColour, clNone);
    EXPECT_EQ(reset.fade, 0);
    EXPECT_EQ(reset.spacing, 0);
    EXPECT_FALSE(reset.kerning);
    EXPECT_EQ(reset.align, TextAlign::Centre);
    EXPECT_EQ(reset.lineSpacing, 100);
    window->redraw();  // the half-layer offset settles as at the start
    EXPECT_EQ(picture().image(), plain);
}

}  // namespace
}  // namespace rovedaru

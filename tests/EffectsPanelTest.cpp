// SPDX-License-Identifier: GPL-3.0-or-later
// The effects panel: opened from the popup menu and by Ctrl+E, its controls
// redraw the lettering live, and Reset gives the plain lettering back.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/EffectsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace rovedaru {
namespace {

using S = LetteringSettings;

// Tests the panel as part of the running window, finding it by object name like the window's other
// parts.
class EffectsPanelTest : public test::StartedWindow {
protected:
    QWidget* panel() const { return part<QWidget>("effectsPanel"); }
};

TEST_F(EffectsPanelTest, OpensFromTheMenusLastEntryAndByCtrlEInTheTextField) {
    // After the seven entries the menu always had.
    const auto actions = part<QMenu>("pictureMenu")->actions();
    // Stops before `actions[7]` would read past the end of a shorter menu.
    ASSERT_GE(actions.size(), 8);
    QAction* effects = actions[7];
    EXPECT_EQ(effects->text(), QStringLiteral("Эффекты…"));
    EXPECT_EQ(effects->objectName(), "effectsAction");
    EXPECT_FALSE(panel()->isVisible());

    QLineEdit* text = part<QLineEdit>("textEdit");
    text->setFocus();
    // The cursor starts at the beginning because a line edit may itself take Ctrl+E as "go to the
    // end of the line". Had the field handled the key, the cursor would have moved from 0.
    text->setCursorPosition(0);
    QTest::keyClick(text, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(text->cursorPosition(), 0) << "the text field did not take the key";
    EXPECT_EQ(panel()->windowTitle(), QStringLiteral("Эффекты"));

    // Closed again, so that the menu entry has to open it and the check below does not pass on the
    // shortcut's work.
    panel()->hide();
    effects->trigger();
    EXPECT_TRUE(panel()->isVisible());
}

// Besides the wording this fixes the order of the choices, which other tests select by index: 1 is
// around the face in the outline's list, and 2 is the right edge in the alignment's.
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
    // Centre is the choice shown at the start, matching what Reset returns to.
    EXPECT_EQ(align->currentIndex(), 1);
    EXPECT_EQ(part<QLabel>("lineSpacingLabel")->text(), QStringLiteral("Межстрочный интервал"));
    EXPECT_EQ(part<QLabel>("lineSpacingNumber")->text(), "100");
    EXPECT_EQ(part<QPushButton>("effectsResetButton")->text(), QStringLiteral("Сброс"));
}

TEST_F(EffectsPanelTest, ControlsRedrawLiveAndResetGivesThePlainLetteringBack) {
    window->showEffects();
    // A deep copy, so that no later redraw can change the picture the last line compares with.
    const QImage plain = picture().image().copy();
    const LetteringSettings defaults;

    // A key step on the outline slider is drawn once the input is taken.
    TrackBar* outline = part<TrackBar>("outlineSlider");
    // Each key press moves the slider by one, so four presses give an outline of 4.
    for (int i = 0; i < 4; ++i) QTest::keyClick(outline, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->settings().outline, 4);
    EXPECT_EQ(part<QLabel>("outlineNumber")->text(), "4");
    EXPECT_NE(picture().image(), plain);

    // Colours come from the colour dialog; a cancel keeps what was there.
    dialogs.colors = {RGB(255, 0, 0), std::nullopt, RGB(0, 0, 255)};
    // The answers are used up in order: red for the outline, the cancel for the first click on the
    // trail's end colour, blue for the second. A further dialog opened in between would shift
    // them.
    part<QToolButton>("outlineColourButton")->click();
    EXPECT_EQ(window->settings().outlineColour, RGB(255, 0, 0));
    // Checks the picture as well as the setting: the red outline has to be drawn, without tying
    // the test to an exact number of pixels.
    EXPECT_GT(test::CountColour(picture(), RGB(255, 0, 0)), 500);
    part<QToolButton>("trailEndColourButton")->click();
    EXPECT_FALSE(part<QCheckBox>("trailEndCheck")->isChecked());
    // `clNone` stands for no end colour, which is what an unticked box reads as.
    EXPECT_EQ(window->settings().trailEndColour, clNone);
    part<QToolButton>("trailEndColourButton")->click();
    EXPECT_TRUE(part<QCheckBox>("trailEndCheck")->isChecked());
    EXPECT_EQ(window->settings().trailEndColour, RGB(0, 0, 255));

    QComboBox* around = part<QComboBox>("outlineAroundChoice");
    around->setCurrentIndex(1);
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by
    // the user, so the test emits it itself.
    emit around->activated(1);
    EXPECT_EQ(window->settings().outlineAround, OutlineAround::Face);
    part<TrackBar>("fadeSlider")->setPosition(50);
    part<TrackBar>("spacingSlider")->setPosition(-3);
    part<QCheckBox>("kerningCheck")->click();
    QComboBox* align = part<QComboBox>("alignChoice");
    align->setCurrentIndex(2);
    emit align->activated(2);
    part<TrackBar>("lineSpacingSlider")->setPosition(250);
    // Taken by value, before Reset changes the window's settings.
    const LetteringSettings chosen = window->settings();
    EXPECT_EQ(chosen.fade, 50);
    EXPECT_EQ(chosen.spacing, -3);
    EXPECT_TRUE(chosen.kerning);
    EXPECT_EQ(chosen.align, TextAlign::Right);
    EXPECT_EQ(chosen.lineSpacing, 250);

    part<QPushButton>("effectsResetButton")->click();
    // Every control moved above has to return, including those whose change is hard to see in the
    // picture, so the settings are checked one by one before the pictures are compared.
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

// Calls the placing rule directly with fixed rectangles, so the expected points do not depend on
// the machine's screen or window frames.
TEST(EffectsPanelPlace, BesideTheOwnerWhereThereIsRoomElseBelowWhatMustStayInSight) {
    const QRect screen(0, 0, 1280, 800);
    const QSize frame(440, 700);
    // The frame is 440 x 700. An owner ending at x = 700 leaves room for it on the right. One
    // spanning 600 to 1200 does not, so the frame goes to 600 - 440 = 160. An owner at y = 300
    // would push the frame's bottom to 1000, so it is raised to 800 - 700 = 100. With no room on
    // either side it takes the screen's right end, 1280 - 440 = 840, under the band at y = 90.
    const struct {
        const char* what;
        QRect owner;
        QPoint expected;
    } cases[] = {
        {"room on the right", {100, 50, 600, 500}, {700, 50}},
        {"room on the left only", {600, 50, 600, 500}, {160, 50}},
        {"low on the screen: held on it", {100, 300, 600, 500}, {700, 100}},
        {"maximized: right, below the top band", {0, 0, 1280, 800}, {840, 90}},
    };
    // The band that must stay in sight. It matters only when the frame has to cover the owner: the
    // first case is placed at y = 50, level with its owner.
    const QRect topBand(0, 0, 1280, 90);
    for (const auto& c : cases)
        EXPECT_EQ(PlaceBeside(c.owner, frame, screen, topBand), c.expected) << c.what;
    // Taller than the screen: its top on the screen's.
    EXPECT_EQ(PlaceBeside({0, 0, 1280, 800}, {440, 900}, screen, topBand), QPoint(840, 0));
}

TEST_F(EffectsPanelTest, OpensBesideTheWindowWithoutCoveringIt) {
    const QRect screen = window->screen()->availableGeometry();
    // A maximized window would leave no room beside it for the panel.
    window->showNormal();
    // A window narrow enough to leave room on either side of it.
    window->setGeometry(screen.left() + 10, screen.top() + 30, 200, 400);
    // Lets the new geometry take effect, since the panel is placed from the window's position at
    // the moment it opens.
    QCoreApplication::processEvents();
    window->showEffects();
    EXPECT_FALSE(panel()->frameGeometry().intersects(window->frameGeometry()));
    // There is room on both sides here, and the right one is preferred.
    EXPECT_GT(panel()->x(), window->x());
    EXPECT_TRUE(screen.contains(panel()->frameGeometry()));

    // Against the screen's right edge it opens on the window's left.
    panel()->hide();
    // `right()` is the last pixel inside the screen, so the window's frame ends one pixel short of
    // the edge and the panel cannot fit on that side.
    window->move(screen.right() - window->frameGeometry().width(), window->y());
    QCoreApplication::processEvents();
    window->showEffects();
    EXPECT_FALSE(panel()->frameGeometry().intersects(window->frameGeometry()));
    EXPECT_LT(panel()->x(), window->x());
    EXPECT_TRUE(screen.contains(panel()->frameGeometry()));
}

TEST_F(EffectsPanelTest, OverAMaximizedWindowLeavesTheShadowPaletteInSight) {
    window->showEffects();
    // Both are fetched before the loop, because the loop's variable `part` hides the fixture's
    // method of that name inside it.
    const QWidget* palette = part<QWidget>("shadowPalette");
    const QWidget* caption = part<QWidget>("shadowCaption");
    // The parts' positions are relative to their parents, so they are mapped to screen
    // coordinates, the ones the panel's frame is given in.
    for (const QWidget* part : {palette, caption})
        EXPECT_FALSE(panel()->frameGeometry().intersects(
            QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
            << part->objectName().toStdString();
    EXPECT_TRUE(window->screen()->availableGeometry().contains(panel()->frameGeometry()));
}

// The panel alone, its changes counted: each entry is one OnChange's `step`.
class EffectsPanelControls : public testing::Test {
protected:
    // Records each report in order, so a test can check how many changes there were and of which
    // kind.
    void SetUp() override {
        panel.OnChange = [this](bool step) { changes.push_back(step); };
    }
    template <class T>
    T* part(const char* name) const {
        return test::Part<T>(panel, name);
    }
    // Reads onto default settings, so whatever the panel does not write stays at its default.
    // Comparing the result with a whole `LetteringSettings` works because the tests build the
    // expected one from the defaults too.
    LetteringSettings read() const {
        LetteringSettings s;
        panel.readInto(s);
        return s;
    }

    EffectsPanel panel{nullptr};
    // A slider moved by a key adds true; a colour chosen or a box ticked adds false.
    std::vector<bool> changes;
};

TEST_F(EffectsPanelControls, SectionsComeInOrderEachWithItsControls) {
    const struct {
        const char* section;
        const char* title;
        std::vector<const char*> controls;
    } sections[] = {
        {"outlineSection",
         "Контур",
         {"outlineSlider", "outlineColourButton", "outlineAroundChoice"}},
        {"trailSection",
         "Шлейф",
         {"trailEndCheck", "trailEndColourButton", "fadeSlider", "trailScaleSlider"}},
        {"shadowSection",
         "Тень и свечение",
         {"shadowHeading", "shadowBlurSlider", "shadowColourButton", "shadowOpacitySlider",
          "shadowXSlider", "shadowYSlider", "glowSlider", "glowColourButton", "glowSpreadSlider",
          "glowAroundChoice"}},
        {"faceSection",
         "Лицо",
         {"faceGradientCheck", "faceGradientColourButton", "faceGradientAngleSlider"}},
        {"textSection",
         "Текст",
         {"spacingSlider", "kerningCheck", "arcSlider", "alignChoice", "lineSpacingSlider"}},
    };
    // The panel is not shown in this test; this makes the layout place the controls, without which
    // their positions would mean nothing.
    panel.adjustSize();
    // Starts above zero, so that a first section at the very top passes.
    int below = -1;
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        const auto* section = part<QGroupBox>(s.section);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->title(), QString::fromUtf8(s.title));
        // Each section has to start below the bottom of the one before, so they neither overlap
        // nor stand side by side.
        EXPECT_GT(section->y(), below);
        below = section->geometry().bottom();
        int above = -1;  // the controls top to bottom in the order given
        for (const char* name : s.controls) {
            const auto* control = part<QWidget>(name);
            ASSERT_TRUE(control);
            EXPECT_TRUE(section->isAncestorOf(control)) << name;
            // Equal is allowed because controls may share a row.
            EXPECT_GE(control->y(), above) << name;
            above = control->y();
        }
    }
}

TEST_F(EffectsPanelControls, EveryNewSliderShowsAndReadsItsSetting) {
    const struct {
        const char* name;  // the slider's role without "Slider"
        // A pointer to member lets one loop set, read and look up the range of any of these
        // settings.
        int LetteringSettings::*member;
        int value;
    } cases[] = {
        {"shadowBlur", &S::shadowBlur, 12},
        {"shadowOpacity", &S::shadowOpacity, 35},
        {"shadowX", &S::shadowX, -40},
        {"shadowY", &S::shadowY, 25},
        {"glow", &S::glow, 9},
        {"glowSpread", &S::glowSpread, 70},
        {"faceGradientAngle", &S::faceGradientAngle, 45},
        {"arc", &S::arc, -90},
        {"trailScale", &S::trailScale, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The slider, its label and its number share this stem: "shadowBlur" leads to
        // "shadowBlurSlider", "shadowBlurLabel" and "shadowBlurNumber".
        const QString name = QLatin1String(c.name);
        auto* slider = panel.findChild<TrackBar*>(name + "Slider");
        ASSERT_TRUE(slider);
        // The limits and the start are compared with the settings' own table, so a range changed
        // there has to reach the slider too.
        const Setting& row = SettingOf(c.member);
        EXPECT_EQ(slider->min(), row.min);
        EXPECT_EQ(slider->max(), row.max);
        EXPECT_EQ(slider->position(), row.start);
        EXPECT_FALSE(panel.findChild<QLabel*>(name + "Label")->text().isEmpty());

        // Only one setting differs from the defaults, which lets the comparison below notice a
        // slider wired to the wrong one.
        LetteringSettings shown;
        shown.*c.member = c.value;
        panel.showValues(shown);
        EXPECT_EQ(slider->position(), c.value);
        EXPECT_EQ(panel.findChild<QLabel*>(name + "Number")->text(), QString::number(c.value));
        // `showValues` moves the slider without calling `OnChange`; otherwise filling in the panel
        // would count as an edit by the user.
        EXPECT_TRUE(changes.empty()) << "showing is not a change";

        // Adds one, so the blur goes from 12 to 13 and the shadow's x from -40 to -39. A value
        // added to the table must lie below its slider's maximum, or the key could not move it.
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(read().*c.member, c.value + 1);
        EXPECT_EQ(read(), [&] {
            LetteringSettings s = shown;
            s.*c.member = c.value + 1;
            return s;
        }()) << "no other setting moved";
        // An empty list would pass the count below without a single change reported.
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(std::count(changes.begin(), changes.end(), false), 0) << "a key is a step";
        changes.clear();
        // Back to the defaults, as the next row expects its slider at the start value and all
        // other settings untouched.
        panel.showValues(LetteringSettings());
    }
}

TEST_F(EffectsPanelControls, TheShadowAndGlowColoursAndTheGlowsAroundShowAndRead) {
    std::vector<TColor> answers = {RGB(10, 20, 30), RGB(40, 50, 60)};
    // Stands in for the colour dialog. It has two answers and may be asked only twice, since
    // `front()` needs a list that is not empty.
    panel.chooseColour = [&](TColor) -> std::optional<TColor> {
        // Copied before the erase, which would leave a reference pointing at the wrong element.
        const TColor answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    part<QToolButton>("shadowColourButton")->click();
    part<QToolButton>("glowColourButton")->click();
    EXPECT_EQ(read().shadowColour, RGB(10, 20, 30));
    EXPECT_EQ(read().glowColour, RGB(40, 50, 60));
    // One report for each colour chosen, neither of them a step.
    EXPECT_EQ(changes, std::vector<bool>({false, false}));

    QComboBox* around = part<QComboBox>("glowAroundChoice");
    around->setCurrentIndex(1);
    emit around->activated(1);
    EXPECT_EQ(read().glowAround, OutlineAround::Face);
    EXPECT_EQ(changes.size(), 3u);

    LetteringSettings shown;
    shown.shadowColour = RGB(1, 2, 3);
    shown.glowColour = RGB(4, 5, 6);
    panel.showValues(shown);
    // The tooltip gives the colour as two hexadecimal digits each for red, green and blue, so 1,
    // 2, 3 reads "#010203".
    EXPECT_EQ(part<QToolButton>("shadowColourButton")->toolTip(), "#010203");
    EXPECT_EQ(part<QToolButton>("glowColourButton")->toolTip(), "#040506");
    // The settings shown hold the default, so the list has to leave the face chosen above.
    EXPECT_EQ(around->currentIndex(), 0);
    // What is shown is read back whole: nothing is left over from the earlier clicks.
    EXPECT_EQ(read(), shown);
}

TEST_F(EffectsPanelControls, TheGradientsTickBoxTurnsItsColourOnAndOff) {
    auto* check = part<QCheckBox>("faceGradientCheck");
    auto* button = part<QToolButton>("faceGradientColourButton");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(read().faceGradientColour, clNone);

    std::optional<TColor> answer = std::nullopt;
    // Captures `answer` by reference, so that assigning to it changes what the next click gets.
    panel.chooseColour = [&](TColor) { return answer; };
    button->click();  // cancelled: still off
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(read().faceGradientColour, clNone);
    answer = RGB(200, 0, 100);
    button->click();  // a colour chosen turns it on
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(read().faceGradientColour, RGB(200, 0, 100));

    // Unticking makes the setting read `clNone` but does not forget the colour, which the next
    // click brings back.
    check->click();
    EXPECT_EQ(read().faceGradientColour, clNone);
    check->click();  // on again with the colour it had
    EXPECT_EQ(read().faceGradientColour, RGB(200, 0, 100));
    // None of the changes so far counts as a step.
    EXPECT_EQ(changes, std::vector<bool>({false, false, false, false}));

    LetteringSettings shown;
    shown.faceGradientColour = RGB(0, 90, 0);
    panel.showValues(shown);
    // The box follows the setting: any colour ticks it, and `clNone` clears it.
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(read().faceGradientColour, RGB(0, 90, 0));
    panel.showValues(LetteringSettings());
    EXPECT_FALSE(check->isChecked());
    // Still four: neither call to `showValues` reported a change.
    EXPECT_EQ(changes.size(), 4u);
}

// Tab goes through the controls in the panel's order, from the first slider:
// scripts set the panel by keys on this order.
TEST_F(EffectsPanelControls, TabGoesThroughTheControlsInTheirOrder) {
    std::vector<QString> order;
    QWidget* at = part<QWidget>("outlineSlider");
    // The focus chain is a ring, so the walk normally ends on meeting the first control again; the
    // limit ends it if that never happens.
    for (int i = 0; i < 400 && at; ++i) {
        // The chain also holds widgets that Tab passes over, such as labels. Keeping only enabled
        // ones that accept Tab gives the stops a user would make, so a control that became
        // disabled at the start would be missing from the order.
        if (at->focusPolicy() & Qt::TabFocus && at->isEnabled()) {
            const QString name = at->objectName();
            // Leaves before adding the name, so the first control is not listed twice.
            if (!order.empty() && name == order.front()) break;
            order.push_back(name);
        }
        at = at->nextInFocusChain();
    }
    // Runs through the first control of the text section; the stops after "spacingSlider" are not
    // compared.
    const std::vector<QString> want{"outlineSlider",
                                    "outlineColourButton",
                                    "outlineAroundChoice",
                                    "trailEndCheck",
                                    "trailEndColourButton",
                                    "fadeSlider",
                                    "trailScaleSlider",
                                    "shadowBlurSlider",
                                    "shadowColourButton",
                                    "shadowOpacitySlider",
                                    "shadowXSlider",
                                    "shadowYSlider",
                                    "glowSlider",
                                    "glowColourButton",
                                    "glowSpreadSlider",
                                    "glowAroundChoice",
                                    "faceGradientCheck",
                                    "faceGradientColourButton",
                                    "faceGradientAngleSlider",
                                    "spacingSlider"};
    // Guards the next line, which takes as many names from the front of `order` as `want` has, 20
    // here.
    ASSERT_GE(order.size(), want.size());
    EXPECT_EQ(std::vector<QString>(order.begin(), order.begin() + long(want.size())), want);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: every translated text in place and fitting its
// control as designed, and the choice of language.
#include "ImageCompare.h"
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/Glyphs.h"
#include "app/Language.h"
#include "app/PictureFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Checks which language the program picks for a list of user interface languages, then starts the
// window in English and in Russian and compares what its controls say with fixed lists. Besides
// the wording, the tests measure each listed text in its control's own font, so a longer
// translation that no longer fits fails here. The language is shared by the whole program:
// EnglishWindow switches it before the window is made and puts Russian back afterwards, and
// RussianWindow relies on that. The two effects panel helpers serve both languages and gather the
// texts in a fixed order that the callers' lists must follow.
TEST(LanguageChoice, FollowsTheFirstUiLanguage) {
    // Only the first entry decides: "en-US" before "ru-RU" gives English although Russian is in
    // the list. The language part is compared whole, so "rue" is not taken for "ru", and an empty
    // list falls back to English.
    const struct {
        QStringList ui;
        Language expected;
    } cases[] = {
        {{"ru-RU"}, Language::Russian},
        {{"ru"}, Language::Russian},
        {{"ru-UA", "en-US"}, Language::Russian},
        {{"en-US", "ru-RU"}, Language::English},
        {{"uk-UA"}, Language::English},
        {{"de-DE", "ru"}, Language::English},
        {{"rue"}, Language::English},
        {{}, Language::English},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOf(c.ui), c.expected) << c.ui.join(',').toStdString();
    // Unlike the choice above there is no fallback here: a name other than the exact lower-case
    // form gives nullopt, so the caller can tell an unknown name from English.
    EXPECT_EQ(LanguageNamed("ru"), Language::Russian);
    EXPECT_EQ(LanguageNamed("en"), Language::English);
    EXPECT_EQ(LanguageNamed("EN"), std::nullopt);
    EXPECT_EQ(LanguageNamed("fr"), std::nullopt);
}

// The window made in English; Russian again afterwards for the other tests.
class EnglishWindow : public test::StartedWindow {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which starts the window, so that its controls are made
        // with English texts.
        UseLanguage(Language::English);
        StartedWindow::SetUp();
    }
    void TearDown() override {
        // The window goes first, while its own language is still in force. GoogleTest runs
        // TearDown after a failed test too, so Russian comes back in either case.
        window.reset();
        UseLanguage(Language::Russian);
    }
};

// How far a text reaches in a label's font, against the width it has.
void ExpectFits(const QLabel* label, const QString& text) {
    // Measured in the label's own font and against contentsRect, which leaves out frame and
    // margins. A text exactly as wide as the label still fits.
    const int needed = label->fontMetrics().horizontalAdvance(text);
    EXPECT_LE(needed, label->contentsRect().width())
        << label->objectName().toStdString() << " \"" << text.toStdString() << "\"";
}

// The box of the pixels a glyph draws, which must keep off its edges.
QRect DrawnBox(const QPixmap& glyph) {
    // One fixed format with alpha makes the pixel values comparable, so a pixel that differs only
    // in transparency counts as drawn.
    const QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    // The top left pixel stands for the background, so the image must have at least one pixel and
    // the glyph must leave that corner free.
    const QRgb background = image.pixel(0, 0);
    // Starts null and grows by one pixel at a time: drawn pixels at (3, 2) and (5, 4) give left 3
    // and right 5, both inclusive. It stays empty if nothing is drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(EnglishWindow, EveryTextIsTranslatedAndFitsItsControl) {
    const struct {
        QLabel* label;
        const char* text;
    } labels[] = {
        {part<QLabel>("intensityLabel"), "Intensity"},
        {part<QLabel>("slopeLabel"), "Slope"},
        {part<QLabel>("widthLabel"), "Width"},
        {part<QLabel>("trailLabel"), "Trail"},
        {part<QLabel>("sizeLabel"), "Size"},
        {part<QLabel>("heightLabel"), "Height"},
        {part<QLabel>("faceColourLabel"), "Face colour"},
        {part<QLabel>("colourFieldLabel"), "face / back"},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->text().toStdString(), l.text);
        ExpectFits(l.label, l.label->text());
    }
    // The shadow caption at its longest, in the width it may take.
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(), "Shadow colour: R=0,G=0, B=0, Height= 33");
    // Three-digit channels and a negative height make the widest text. It is only measured, never
    // set, and held against the minimum width because the label may be wider at the moment.
    EXPECT_LE(part<QLabel>("shadowCaption")
                  ->fontMetrics()
                  .horizontalAdvance("Shadow colour: R=255,G=255, B=255, Height= -100"),
              part<QLabel>("shadowCaption")->minimumWidth());
    // colourFieldLabel is centred under the colour field and must stay inside its panel.
    EXPECT_TRUE(part<QFrame>("colourPanel")
                    ->contentsRect()
                    .contains(part<QLabel>("colourFieldLabel")->geometry()));

    // Entry 6 is compared with nothing, but the entries on both sides must keep their places. The
    // second comparison runs to the end of the menu, so an action added there has to be listed
    // too.
    QStringList menu;
    for (const QAction* a : part<QMenu>("pictureMenu")->actions()) menu << a->text();
    EXPECT_EQ(menu.mid(0, 6),
              QStringList({"Load", "Clear", "Call", "Report", "Exit", "Copy the lettering only"}));
    EXPECT_EQ(menu.mid(7), QStringList({"Effects…", "Save settings…", "Load settings…",
                                        "Copy as command line", "Undo", "Redo", "Animation…"}));
    EXPECT_EQ(part<QLineEdit>("textEdit")->text(), "Enter text");
    EXPECT_EQ(part<QComboBox>("faceList")->currentText(), "Arial");
    EXPECT_EQ(window->saveDialog.title, "Save as... everyone");
    EXPECT_EQ(part<SpeedButton>("italicButton")->toolTip(), "Italic");
    EXPECT_TRUE(part<SpeedButton>("copyButton")->toolTip().startsWith("Copy the selected part"));
    EXPECT_EQ(part<TrackBar>("intensitySlider")->toolTip(), "Taxi");
    const std::vector<FilterEntry> saves = SaveFilterList();
    // Stops the test before the indices 8 to 10 are used on a shorter list.
    ASSERT_EQ(saves.size(), 11u);
    EXPECT_EQ(saves[8].label, "PNG, lettering only (*.png)");
    EXPECT_EQ(saves[9].label, "SVG, lettering only (*.svg)");
    EXPECT_EQ(saves[10].label, "PDF, lettering only (*.pdf)");

    // The words and letters drawn on the buttons, in English, whole: none
    // reaches the side of its button, where it would be cut. (The trail
    // reaches the bottom in both languages, as designed.)
    const Glyphs& g = TheGlyphs();
    for (const auto* images :
         {&g.save, &g.selection, &g.copy, &g.exit, &g.italic, &g.underline, &g.bold}) {
        // Only the first image of each set is examined.
        const QPixmap& up = images->front();
        const QRect box = DrawnBox(up);
        EXPECT_FALSE(box.isEmpty());
        // Asks for one clear column on each side: in a glyph 24 wide the columns run from 0 to 23,
        // so the drawing must stay within 1 to 22.
        EXPECT_TRUE(box.left() >= 1 && box.right() <= up.width() - 2)
            << "a glyph of " << up.width() << "x" << up.height() << " draws from x = " << box.left()
            << " to " << box.right();
    }
}

// The effects panel's texts whole in its controls, in both languages.
void ExpectEffectsPanelFits(MainWindow& window, const QStringList& texts) {
    // The panel is opened before anything is measured, since widgets that were never shown need
    // not have their laid-out widths yet.
    window.showEffects();
    QWidget* panel = test::Part<QWidget>(window, "effectsPanel");
    EXPECT_EQ(panel->windowTitle(), texts[0]);
    // Collects the texts in the order they are read, to be compared in one go at the end; texts[0]
    // is the window title and is not part of it.
    QStringList shown;
    for (const char* name : {"outlineLabel", "outlineColourLabel", "fadeLabel", "spacingLabel",
                             "alignLabel", "lineSpacingLabel"}) {
        const QLabel* label = test::Part<QLabel>(window, name);
        shown << label->text();
        ExpectFits(label, label->text());
    }
    const auto* check = test::Part<QCheckBox>(window, "trailEndCheck");
    shown << check->text();
    // The size hint of a check box includes the box and the gap beside the text, which the text
    // width alone would miss.
    EXPECT_GE(check->width(), check->sizeHint().width());
    const auto* around = test::Part<QComboBox>(window, "outlineAroundChoice");
    shown << around->itemText(0) << around->itemText(1);
    // A combo box's size hint takes its items into account, so the longer choice is covered even
    // when the other is selected.
    EXPECT_GE(around->width(), around->sizeHint().width());
    const auto* kerning = test::Part<QCheckBox>(window, "kerningCheck");
    shown << kerning->text();
    EXPECT_GE(kerning->width(), kerning->sizeHint().width());
    const auto* align = test::Part<QComboBox>(window, "alignChoice");
    // Goes by the count, so an added alignment makes the list longer and fails the comparison
    // below.
    for (int i = 0; i < align->count(); ++i) shown << align->itemText(i);
    EXPECT_GE(align->width(), align->sizeHint().width());
    const auto* reset = test::Part<QPushButton>(window, "effectsResetButton");
    shown << reset->text();
    EXPECT_GE(reset->width(), reset->sizeHint().width());
    EXPECT_EQ(shown, texts.mid(1));
}

// The sections' titles and the texts of their newer controls, likewise.
void ExpectEffectsSectionsFit(MainWindow& window, const QStringList& texts) {
    window.showEffects();
    QStringList shown;
    for (const char* name :
         {"outlineSection", "trailSection", "shadowSection", "faceSection", "textSection"}) {
        const auto* section = test::Part<QGroupBox>(window, name);
        shown << section->title();
        // The minimum size hint of a group box allows for its title, so a title that would be cut
        // off shows up here.
        EXPECT_GE(section->width(), section->minimumSizeHint().width());
    }
    for (const char* name :
         {"trailScaleLabel", "shadowHeading", "shadowBlurLabel", "shadowColourLabel",
          "shadowOpacityLabel", "shadowXLabel", "shadowYLabel", "glowLabel", "glowColourLabel",
          "glowSpreadLabel", "faceGradientAngleLabel", "arcLabel"}) {
        const QLabel* label = test::Part<QLabel>(window, name);
        shown << label->text();
        ExpectFits(label, label->text());
    }
    const auto* gradient = test::Part<QCheckBox>(window, "faceGradientCheck");
    shown << gradient->text();
    EXPECT_GE(gradient->width(), gradient->sizeHint().width());
    // The order is five section titles, twelve labels and the gradient check box last, eighteen
    // texts in all.
    EXPECT_EQ(shown, texts);
}

TEST_F(EnglishWindow, TheEffectsPanelIsInEnglishAndFits) {
    ExpectEffectsPanelFits(
        *window, {"Effects", "Outline", "Outline colour", "Fade", "Spacing", "Alignment",
                  "Line spacing", "Trail end colour", "around the lettering", "around the face",
                  "Kerning", "left", "centre", "right", "Reset"});
    ExpectEffectsSectionsFit(
        *window, {"Outline", "Trail", "Shadow and glow", "Face", "Text", "Perspective",
                  "Soft shadow", "Blur", "Shadow colour", "Opacity", "Shift X", "Shift Y", "Glow",
                  "Glow colour", "Spread", "Angle", "Arc", "Face gradient"});
}

// Has no SetUp of its own and therefore needs Russian to be in force when its tests begin.
class RussianWindow : public test::StartedWindow {};

TEST_F(RussianWindow, StartsWithTheRussianTextAndTheFirstFaceShown) {
    EXPECT_EQ(part<QLineEdit>("textEdit")->text(), QStringLiteral("Введите текст"));
    EXPECT_EQ(part<QComboBox>("faceList")->currentText(), "Arial");
}

TEST_F(RussianWindow, TheEffectsPanelFits) {
    ExpectEffectsPanelFits(
        *window, {"Эффекты", "Контур", "Цвет контура", "Затухание", "Интервал", "Выравнивание",
                  "Межстрочный интервал", "Цвет конца шлейфа", "вокруг надписи", "вокруг лица",
                  "Кернинг", "по левому краю", "по центру", "по правому краю", "Сброс"});
    ExpectEffectsSectionsFit(*window, {"Контур", "Шлейф", "Тень и свечение", "Лицо", "Текст",
                                       "Перспектива", "Мягкая тень", "Размытие", "Цвет тени",
                                       "Прозрачность", "Сдвиг по X", "Сдвиг по Y", "Свечение",
                                       "Цвет свечения", "Охват", "Угол", "Дуга", "Градиент лица"});
}

TEST_F(EnglishWindow, TheButtonsCarryEnglishWordsAndTheRussianOnesComeBack) {
    // Kept as an image of its own, and TheGlyphs() is asked anew after each switch, so nothing
    // here depends on a glyph set from before the switch.
    const QImage english = TheGlyphs().save.front().toImage();
    UseLanguage(Language::Russian);
    const QImage russian = TheGlyphs().save.front().toImage();
    // The glyph keeps its size in both languages; only the drawing inside changes.
    EXPECT_EQ(english.size(), russian.size());
    EXPECT_NE(english, russian);
    UseLanguage(Language::English);
    EXPECT_EQ(TheGlyphs().save.front().toImage(), english);
}

}  // namespace
}  // namespace rovedaru

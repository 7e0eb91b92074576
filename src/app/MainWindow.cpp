// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and layout of the main window's controls.
#include "app/MainWindow.h"

#include "app/EffectsPanel.h"
#include "app/Glyphs.h"
#include "colour/ColourField.h"
#include "platform/FontMatcher.h"
#include "render/FaceNames.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>

namespace rovedaru {

namespace {

// Design sizes at 96 dpi.
constexpr int kTopBandHeight = 81;
constexpr int kBottomBandHeight = 136;
constexpr int kGroupBoxWidth = 301;
constexpr int kColourPanelWidth = 113;

// A design font: a negative height is the character height in pixels.
QFont DesignFont(const QString& family, int height, bool bold = false) {
    QFont font(family);
    // Qt takes positive pixel sizes, so the sign is turned round: a height of -11 gives a font 11
    // pixels high. Qt rejects a size of zero or less with a warning, so callers must pass a
    // negative height.
    font.setPixelSize(-height);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect bounds, const QFont& font,
                  Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop) {
    // The parent owns the label and deletes it with itself; the bounds are in the parent's
    // coordinates.
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setFont(font);
    label->setAlignment(align);
    return label;
}

// A slider over a setting's range, at its default.
TrackBar* MakeTrackBar(QWidget* parent, QRect bounds, const Setting& setting, int selStart,
                       int selEnd) {
    // Callers pass the bare design bounds. For the width slider, top 61 and height 14 become top
    // 59 and height 18, so the bar's middle stays where the design has it.
    auto* bar = new TrackBar(parent);
    // The design height is 14 with a border of 2 on each side.
    bar->setGeometry(bounds.adjusted(0, -2, 0, 2));
    // The range goes in first, so that the start value and the selection are given to a bar that
    // already has its limits.
    bar->setRange(setting.min, setting.max);
    bar->setValue(setting.start);
    bar->setSelection(selStart, selEnd);
    return bar;
}

SpeedButton* MakeButton(QWidget* parent, QRect bounds, int group, const QString& hint,
                        std::vector<QPixmap> glyphs) {
    auto* button = new SpeedButton(parent);
    button->setGeometry(bounds);
    // Zero is passed for the plain push buttons and a positive number for the toggles. Two toggles
    // given the same number belong to one group.
    button->setGroupIndex(group);
    button->setAllowAllUp(true);
    button->setToolTip(hint);
    button->setGlyphs(glyphs);
    return button;
}

}  // namespace

// The state is kept by reference, so it must outlive the window. The bands are built before any
// resize can be delivered, because resizeEvent() leads to layOut(), which uses their panels
// without a null check.
MainWindow::MainWindow(RenderState& s, QWidget* parent) : QWidget(parent), state(s) {
    setWindowTitle(QStringLiteral("Rovedaru"));
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
    setAutoFillBackground(true);
    createTopBand();
    createPictureArea();
    createBottomBand();
    // With the fixed bands of 81 and 136 pixels, a height of 570 leaves 353 for the picture area.
    setGeometry(188, 111, 825, 570);  // client area of the 833 x 600 window

    // Tab order: bottom band, top band, picture area.
    QWidget* order[] = {widthSlider,  trailSlider,  intensitySlider, slopeSlider, shiftYSlider,
                        shiftXSlider, heightSlider, sizeSlider,      textEdit,    faceList};
    // Qt builds the chain pair by pair, so the pairs must be given from front to back. Ten
    // controls make nine pairs, and the test on i + 1 keeps the last step inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // The wiring needs the controls the three create methods made. It also has to come before the
    // table of names below: that table reads the three shortcut actions, which none of those
    // methods creates.
    wire();
    wireDesktopInput();
    wireTextLines();
    // Each part is found by its role's name, as tests and tools find it.
    const std::pair<QObject*, const char*> parts[] = {
        {topPanel, "topPanel"},
        {textEdit, "textEdit"},
        {faceList, "faceList"},
        {shadowGroup, "shadowGroup"},
        {shadowCaption, "shadowCaption"},
        {shadowPalette, "shadowPalette"},
        {italicButton, "italicButton"},
        {underlineButton, "underlineButton"},
        {boldButton, "boldButton"},
        {faceOffButton, "faceOffButton"},
        {blackAndWhiteButton, "blackAndWhiteButton"},
        {ownScaleButton, "ownScaleButton"},
        {seriesButton, "seriesButton"},
        {flipTrailButton, "flipTrailButton"},
        {trailDownButton, "trailDownButton"},
        {pictureArea, "pictureArea"},
        {pictureView, "pictureView"},
        {selectionFrame, "selectionFrame"},
        {pictureMenu, "pictureMenu"},
        {loadAction, "loadAction"},
        {clearAction, "clearAction"},
        {callAction, "callAction"},
        {reportAction, "reportAction"},
        {exitAction, "exitAction"},
        {copyLetteringAction, "copyLetteringAction"},
        {pasteAction, "pasteAction"},
        {effectsAction, "effectsAction"},
        {saveSettingsAction, "saveSettingsAction"},
        {loadSettingsAction, "loadSettingsAction"},
        {copyCommandAction, "copyCommandAction"},
        {undoAction, "undoAction"},
        {redoAction, "redoAction"},
        {animationAction, "animationAction"},
        {saveShortcut, "saveShortcut"},
        {copyShortcut, "copyShortcut"},
        {exitShortcut, "exitShortcut"},
        {bottomPanel, "bottomPanel"},
        {widthSlider, "widthSlider"},
        {trailSlider, "trailSlider"},
        {intensitySlider, "intensitySlider"},
        {shiftYSlider, "shiftYSlider"},
        {slopeSlider, "slopeSlider"},
        {shiftXSlider, "shiftXSlider"},
        {heightSlider, "heightSlider"},
        {sizeSlider, "sizeSlider"},
        {widthLabel, "widthLabel"},
        {trailLabel, "trailLabel"},
        {intensityLabel, "intensityLabel"},
        {shiftXLabel, "shiftXLabel"},
        {slopeLabel, "slopeLabel"},
        {shiftYLabel, "shiftYLabel"},
        {heightLabel, "heightLabel"},
        {sizeLabel, "sizeLabel"},
        {saveButton, "saveButton"},
        {selectButton, "selectButton"},
        {copyButton, "copyButton"},
        {exitButton, "exitButton"},
        {editorButton, "editorButton"},
        {colourPanel, "colourPanel"},
        {faceColourLabel, "faceColourLabel"},
        {colourField, "colourField"},
        {colourFieldLabel, "colourFieldLabel"},
        {linesAction, "linesAction"},
    };
    // Every pointer in the table is used unchecked, so a control added to it must have been
    // created by this point.
    for (const auto& [part, name] : parts) part->setObjectName(QLatin1String(name));

    // Input anywhere in the program ends the start backdrop's following of
    // the window's size.
    qApp->installEventFilter(this);
    saveDialog.title = tr("Сохранить как... все люди");
    restoreDialogFolders();
    state.direction = 1;  // the trail runs to the right from the start
}

// Positions here are relative to topPanel and stay fixed. The panel itself and shadowGroup get
// their bounds in layOut(), as they depend on the window's width.
void MainWindow::createTopBand() {
    topPanel = new QFrame(this);
    topPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    topPanel->setLineWidth(1);

    // The default text, in the window's language.
    textEdit = new QLineEdit(tr("Введите текст"), topPanel);
    textEdit->setGeometry(8, 8, 505, 32);
    textEdit->setFont(DesignFont(QStringLiteral("MS Sans Serif"), -19));

    faceList = new QComboBox(topPanel);
    faceList->setGeometry(8, 52, 181, 24);
    faceList->setFont(DesignFont(QStringLiteral("Arial"), -13, true));
    faceList->setEditable(true);
    // A name typed into the editable list is not added to it, so the rows keep matching faceNames_
    // by index.
    faceList->setInsertPolicy(QComboBox::NoInsert);
    // The window's own names first, then every installed family, each
    // shown in its own face.
    faceNames_ = FaceNames();
    // The comparison ignores case and also covers the families added so far: with "Arial" in the
    // list, an installed "ARIAL" is left out. A family listed twice by the system therefore
    // appears once.
    for (const QString& family : InstalledFamilies())
        if (!faceNames_.contains(family, Qt::CaseInsensitive)) faceNames_ << family;
    faceList->addItems(faceNames_);
    // Starts at the first row after the window's own names, so those keep the list's bold font
    // while the installed families get their own.
    for (qsizetype i = FaceNames().size(); i < faceNames_.size(); ++i)
        faceList->setItemData(int(i), QFont(faceNames_.at(i)), Qt::FontRole);
    // The lettering starts in the first face: the list shows it chosen.
    faceList->setCurrentIndex(0);

    shadowGroup = new QGroupBox(topPanel);
    shadowCaption = MakeLabel(shadowGroup, tr("Выберите цвет тени"), QRect(4, 7, 114, 14),
                              DesignFont(QStringLiteral("Arial"), -11, true));
    // Replaces the centring MakeLabel() sets by default: a text wider than its label then starts
    // at the left edge instead of losing both ends.
    shadowCaption->setAlignment(Qt::AlignLeft |
                                Qt::AlignTop);  // the caption outgrows its design width
    // Raising the minimum above the present width of 114 widens the label at once. From x = 4 it
    // now ends at 294, inside the group box's 301.
    shadowCaption->setMinimumWidth(290);
    shadowPalette = new PictureControl(shadowGroup);
    shadowPalette->setGeometry(2, 24, 297, 53);

    const Glyphs& g = TheGlyphs();
    italicButton = MakeButton(topPanel, {192, 52, 21, 21}, 3, tr("Наклонный шрифт"), g.italic);
    underlineButton = MakeButton(topPanel, {216, 52, 21, 21}, 4, tr("Подчеркивание"), g.underline);
    boldButton = MakeButton(topPanel, {240, 52, 21, 21}, 5, tr("Жирный"), g.bold);
    faceOffButton =
        MakeButton(topPanel, {264, 52, 21, 21}, 6, tr("Отключить лицевой цвет"), g.faceOff);
    blackAndWhiteButton =
        MakeButton(topPanel, {292, 48, 25, 25}, 7, tr("Чёрно белый режим"), g.blackWhite);
    // Shares group 8 with seriesButton below, while the other toggles of this band have a number
    // each. Changing one of the two numbers would split the pair.
    ownScaleButton =
        MakeButton(topPanel, {320, 48, 25, 25}, 8, tr("Пропорциональная загрузка"), g.proportional);
    seriesButton = MakeButton(topPanel, {348, 48, 25, 25}, 8,
                              tr("Запись последовательности файлов"), g.sequence);
    flipTrailButton =
        MakeButton(topPanel, {428, 50, 41, 21}, 0, tr("Изменить направление тени"), g.leftRight);
    trailDownButton =
        MakeButton(topPanel, {472, 44, 21, 33}, 0, tr("Изменить направление тени"), g.upDown);

    // The last entry of the text field's own popup menu.
    linesAction = new QAction(tr("Несколько строк…"), this);
}

void MainWindow::createPictureArea() {
    pictureArea = new QFrame(this);
    pictureArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pictureArea->setLineWidth(2);

    pictureView = new PictureControl(pictureArea);
    pictureView->setCenter(true);

    // The selection frame is a control of its own above the picture.
    selectionFrame = new ShapeControl(pictureView);
    selectionFrame->setCursor(Qt::PointingHandCursor);
    selectionFrame->setToolTip(QStringLiteral("Shape1"));
    setFrameBounds(FrameBounds{});
    selectionFrame->hide();

    pictureMenu = new QMenu(this);
    loadAction = pictureMenu->addAction(tr("Загрузить"));
    clearAction = pictureMenu->addAction(tr("Очистить"));
    callAction = pictureMenu->addAction(tr("Позвонить"));
    reportAction = pictureMenu->addAction(tr("Сообщить"));
    exitAction = pictureMenu->addAction(tr("Выход"));
    copyLetteringAction = pictureMenu->addAction(tr("Копировать только надпись"));
    pasteAction = pictureMenu->addAction(tr("Вставить картинку"));
    effectsAction = pictureMenu->addAction(tr("Эффекты…"));
    saveSettingsAction = pictureMenu->addAction(tr("Сохранить настройки…"));
    loadSettingsAction = pictureMenu->addAction(tr("Загрузить настройки…"));
    copyCommandAction = pictureMenu->addAction(tr("Копировать как команду"));
    undoAction = pictureMenu->addAction(tr("Отменить"));
    redoAction = pictureMenu->addAction(tr("Повторить"));
    animationAction = pictureMenu->addAction(tr("Анимация…"));
    // No step has been recorded yet, so there is nothing to go back or forward to.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    // Made together with the window, unlike animationDialog, which starts as null and is made on
    // demand.
    effectsPanel = new EffectsPanel(this);
}

void MainWindow::createBottomBand() {
    bottomPanel = new QFrame(this);
    bottomPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bottomPanel->setLineWidth(2);

    const QFont labelFont = DesignFont(QStringLiteral("Arial"), -15, true);
    intensityLabel = MakeLabel(bottomPanel, tr("Интенсивность"), {8, 18, 111, 18}, labelFont);
    slopeLabel = MakeLabel(bottomPanel, tr("Наклон"), {8, 38, 55, 18}, labelFont);
    widthLabel = MakeLabel(bottomPanel, tr("Ширина"), {8, 60, 58, 18}, labelFont);
    trailLabel = MakeLabel(bottomPanel, tr("Шлейф"), {8, 84, 56, 18}, labelFont);
    sizeLabel = MakeLabel(bottomPanel, tr("Размер"), {320, 18, 54, 18}, labelFont);
    heightLabel = MakeLabel(bottomPanel, tr("Высота"), {320, 42, 55, 18}, labelFont);
    shiftXLabel = MakeLabel(bottomPanel, QStringLiteral("X"), {352, 64, 10, 18}, labelFont);
    shiftYLabel = MakeLabel(bottomPanel, QStringLiteral("Y"), {576, 82, 10, 18}, labelFont);

    // Created in tab order, each over its setting's range.
    using S = LetteringSettings;
    // The member pointer selects the setting's row in the table, which supplies the range and the
    // start value. The row's address is kept in settingSliders_, so SettingOf() must return a
    // reference to a row that lives as long as the window.
    auto slider = [&](QRect bounds, int S::*member, int selStart, int selEnd) {
        const Setting& setting = SettingOf(member);
        TrackBar* bar = MakeTrackBar(bottomPanel, bounds, setting, selStart, selEnd);
        settingSliders_.emplace_back(bar, &setting);
        return bar;
    };
    // The last two numbers are the selection shown on the bar, not its limits; those come from the
    // table row.
    widthSlider = slider({68, 61, 249, 14}, &S::width, 10, 200);
    trailSlider = slider({68, 85, 249, 14}, &S::trail, -50, 50);
    intensitySlider = slider({120, 19, 197, 14}, &S::intensity, 1, 40);
    slopeSlider = slider({68, 39, 249, 14}, &S::slope, -45, 45);
    shiftYSlider = slider({380, 84, 189, 14}, &S::shiftY, -100, 100);
    // This maximum is provisional. setShiftRange() later sets it to the picture area's width less
    // the text's: 825 with a text 300 wide gives 525.
    shiftXSlider = slider({380, 64, 189, 14}, &S::shiftX, -200, 200);
    heightSlider = slider({380, 41, 189, 14}, &S::height, 10, 300);
    sizeSlider = slider({376, 17, 193, 14}, &S::size, 0, 100);

    const Glyphs& g = TheGlyphs();
    saveButton = MakeButton(bottomPanel, {64, 104, 117, 30}, 0, QString(), g.save);
    selectButton = MakeButton(bottomPanel, {264, 104, 117, 30}, 1, tr("Выделение"), g.selection);
    copyButton = MakeButton(bottomPanel, {384, 104, 137, 30}, 0,
                            tr("Копирование выделенного фрагмента"), g.copy);
    exitButton = MakeButton(bottomPanel, {524, 104, 69, 30}, 0, QString(), g.exit);
    // The position holds until placeEditorButton() runs at the first activation. In a window 825
    // wide the colour panel starts at x = 710 and is 132 high, so the button moves to x = 710 - 65
    // - 5 = 640 and y = 66 - 32 = 34.
    editorButton = MakeButton(bottomPanel, {614, 26, 65, 65}, 0,
                              tr("Редактор I_View. Должен находится в каталоге с "
                                 "программой \\view\\i_view32.exe"),
                              g.editor);
    editorButton->setCursor(Qt::PointingHandCursor);

    colourPanel = new QFrame(bottomPanel);
    colourPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    colourPanel->setLineWidth(1);
    // Created before its siblings in the panel, so they are stacked above it.
    auto* caption = new QLabel(QStringLiteral("Panel3"), colourPanel);
    caption->setGeometry(0, 0, kColourPanelWidth, 132);
    caption->setAlignment(Qt::AlignCenter);
    faceColourLabel = MakeLabel(colourPanel, tr("Лицевой цвет"), {4, 1, 102, 18}, labelFont,
                                Qt::AlignLeft | Qt::AlignTop);
    colourField = new PictureControl(colourPanel);
    colourField->setGeometry(1, 21, 111, 90);
    colourField->assign(MakeColourField());
    colourField->setTransparent(true);
    colourFieldLabel = MakeLabel(colourPanel, tr("лицо / фон"), {21, 115, 73, 13},
                                 DesignFont(QStringLiteral("MS Sans Serif"), -11, true));
    colourFieldLabel->setWordWrap(false);
    // The label shrinks or grows to its translated text before it is centred, since the next line
    // uses the new width. A width of 80 gives x = 16; one above 113 gives a negative x and is cut
    // at both ends.
    colourFieldLabel->adjustSize();
    colourFieldLabel->move((kColourPanelWidth - colourFieldLabel->width()) / 2, 115);
}

// The bands keep their heights and the picture area takes the rest. At 825 x 570 the bottom band
// starts at y = 434. Below a height of 217 nothing is left, and the lower bound of zero keeps the
// area's height from going negative.
void MainWindow::layOut() {
    const int w = width(), h = height();
    topPanel->setGeometry(0, 0, w, kTopBandHeight);
    bottomPanel->setGeometry(0, h - kBottomBandHeight, w, kBottomBandHeight);
    pictureArea->setGeometry(0, kTopBandHeight, w,
                             std::max(0, h - kTopBandHeight - kBottomBandHeight));
    // Read after the area has its new bounds, as it is derived from them: the frame of 2 pixels on
    // each side turns 825 x 353 into 821 x 349.
    const QRect client = pictureArea->contentsRect();
    pictureView->setGeometry(client);
    // Right-aligned groups: inside the bevels of their bands.
    shadowGroup->setGeometry(w - 1 - kGroupBoxWidth, 1, kGroupBoxWidth, kTopBandHeight - 2);
    colourPanel->setGeometry(w - 2 - kColourPanelWidth, 2, kColourPanelWidth,
                             kBottomBandHeight - 4);
}

// The order matters: followStartSize() compares the backdrop's size with the picture control's,
// which layOut() has just set. While the start backdrop is in use, a difference brings a new blank
// backdrop and a redraw.
void MainWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layOut();
    followStartSize();
}

}  // namespace rovedaru

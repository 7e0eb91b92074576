// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EffectsPanel.h"

#include "platform/widgets/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rovedaru {

namespace {

using S = LetteringSettings;

// The label keeps one minimum width whatever it shows, so the row does not shift while its slider
// moves. Both ends are measured because the lower one can have the longer text: in a range of -100
// to 100 the minus sign makes the minimum the wider.
QLabel* NumberLabel(QWidget* parent, const Setting& row) {
    auto* number = new QLabel(parent);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest value of the range.
    const QFontMetrics metrics(number->font());
    number->setMinimumWidth(std::max(metrics.horizontalAdvance(QString::number(row.min)),
                                     metrics.horizontalAdvance(QString::number(row.max))) +
                            4);
    return number;
}

// Builds the object name of one control from its row's name and its part: "outline" and "Slider"
// give "outlineSlider".
QString NameOf(const char* role, const char* part) {
    return QLatin1String(role) + QLatin1String(part);
}

// The next free row of a section's grid (an empty grid still counts one row).
int NextRow(const QGridLayout* grid) { return grid->count() == 0 ? 0 : grid->rowCount(); }

}  // namespace

// QRect's right() and bottom() are the last pixel inside, hence the ones added here. On a screen
// 1920 wide starting at 0, with a frame 300 wide: an owner at 100 and 800 wide ends at 899, so the
// frame goes to 900. An owner at 1200 and 600 wide leaves no room on its right, so the frame goes
// to 1200 - 300 = 900. A maximized owner sends it to 1919 + 1 - 300 = 1620.
QPoint PlaceBeside(const QRect& owner, QSize frame, const QRect& screen, const QRect& keepClear) {
    // The last top at which the whole frame still fits. A frame taller than the screen would put
    // it above the screen's top, and std::clamp needs its bounds in order; the max then pins the
    // frame to the top edge.
    const int lowest = std::max(screen.top(), screen.bottom() + 1 - frame.height());
    const int top = std::clamp(owner.top(), screen.top(), lowest);
    if (owner.right() + frame.width() <= screen.right()) return {owner.right() + 1, top};
    if (owner.left() - frame.width() >= screen.left()) return {owner.left() - frame.width(), top};
    return {std::max(screen.left(), screen.right() + 1 - frame.width()),
            std::clamp(keepClear.bottom() + 1, screen.top(), lowest)};
}

EffectsPanel::EffectsPanel(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("effectsPanel"));
    setWindowTitle(tr("Эффекты"));
    // Made before any section, since addSection reaches it through layout().
    auto* sections = new QVBoxLayout(this);
    sections->setSpacing(4);
    const std::vector<std::pair<QString, int>> around = {
        {tr("вокруг надписи"), int(OutlineAround::Lettering)},
        {tr("вокруг лица"), int(OutlineAround::Face)}};

    QGridLayout* grid = addSection("outline", tr("Контур"));
    outline_ = addSlider(grid, &S::outline, "outline", tr("Контур"));
    addColour(grid, &S::outlineColour, "outlineColour", tr("Цвет контура"));
    addChoice(grid, SettingOf(&S::outlineAround), "outlineAround", QString(), around);

    grid = addSection("trail", tr("Шлейф"));
    addOptionalColour(grid, &S::trailEndColour, "trailEnd", tr("Цвет конца шлейфа"));
    addSlider(grid, &S::fade, "fade", tr("Затухание"));
    addSlider(grid, &S::trailScale, "trailScale", tr("Перспектива"));

    grid = addSection("shadow", tr("Тень и свечение"));
    auto* shadowHeading = new QLabel(tr("Мягкая тень"), this);
    shadowHeading->setObjectName(QStringLiteral("shadowHeading"));
    QFont bold = shadowHeading->font();
    bold.setBold(true);
    shadowHeading->setFont(bold);
    // The heading takes row 0 across all three columns, so the grid is no longer empty and NextRow
    // gives the first slider row 1.
    grid->addWidget(shadowHeading, 0, 0, 1, 3);
    addSlider(grid, &S::shadowBlur, "shadowBlur", tr("Размытие"));
    addColour(grid, &S::shadowColour, "shadowColour", tr("Цвет тени"));
    addSlider(grid, &S::shadowOpacity, "shadowOpacity", tr("Прозрачность"));
    addSlider(grid, &S::shadowX, "shadowX", tr("Сдвиг по X"));
    addSlider(grid, &S::shadowY, "shadowY", tr("Сдвиг по Y"));
    addSlider(grid, &S::glow, "glow", tr("Свечение"));
    addColour(grid, &S::glowColour, "glowColour", tr("Цвет свечения"));
    addSlider(grid, &S::glowSpread, "glowSpread", tr("Охват"));
    addChoice(grid, SettingOf(&S::glowAround), "glowAround", QString(), around);

    grid = addSection("face", tr("Лицо"));
    addOptionalColour(grid, &S::faceGradientColour, "faceGradient", tr("Градиент лица"));
    addSlider(grid, &S::faceGradientAngle, "faceGradientAngle", tr("Угол"));

    grid = addSection("text", tr("Текст"));
    addSlider(grid, &S::spacing, "spacing", tr("Интервал"));
    kerning_ = new QCheckBox(tr("Кернинг"), this);
    kerning_->setObjectName(QStringLiteral("kerningCheck"));
    grid->addWidget(kerning_, NextRow(grid), 0);
    // clicked comes from a person's click and not from setChecked, so showValues can set the box
    // without reporting a change.
    connect(kerning_, &QCheckBox::clicked, this, [this] { changed(false); });
    addSlider(grid, &S::arc, "arc", tr("Дуга"));
    addChoice(grid, SettingOf(&S::align), "align", tr("Выравнивание"),
              {{tr("по левому краю"), int(TextAlign::Left)},
               {tr("по центру"), int(TextAlign::Centre)},
               {tr("по правому краю"), int(TextAlign::Right)}});
    addSlider(grid, &S::lineSpacing, "lineSpacing", tr("Межстрочный интервал"));

    // The sections' captions and numbers line up in columns, as in one table.
    for (const int column : {0, 2}) {
        // Each section has a grid of its own, which would size its columns by its own contents.
        // The widest item of all sections is found first and then set as the minimum in every
        // grid, so this must follow the last control added.
        int width = 0;
        for (QGridLayout* section : sections_)
            for (int i = 0; i < section->count(); ++i) {
                int row, col, rows, cols;
                section->getItemPosition(i, &row, &col, &rows, &cols);
                // Items spanning several columns are left out: the shadow heading starts in column
                // 0 but does not belong to the captions' width.
                if (col == column && cols == 1)
                    width = std::max(width, section->itemAt(i)->sizeHint().width());
            }
        for (QGridLayout* section : sections_) section->setColumnMinimumWidth(column, width);
    }

    auto* reset = new QPushButton(tr("Сброс"), this);
    reset->setObjectName(QStringLiteral("effectsResetButton"));
    sections->addWidget(reset, 0, Qt::AlignRight);
    // showValues keeps the sliders from reporting one by one, so a reset reaches OnChange as a
    // single change.
    connect(reset, &QPushButton::clicked, this, [this] {
        showValues(LetteringSettings());
        changed(false);
    });

    // Needs every control to exist, kerning_ included. It also gives the colour buttons their
    // first swatches, which addColour and addOptionalColour leave unset.
    showValues(LetteringSettings());
    outline_->setFocus();  // the first control takes the keys when the panel opens
}

QGridLayout* EffectsPanel::addSection(const char* name, const QString& title) {
    auto* section = new QGroupBox(title, this);
    section->setObjectName(NameOf(name, "Section"));
    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    // The middle column takes the spare width, so a wider panel lengthens the sliders and not the
    // captions or numbers.
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(section);
    sections_.push_back(grid);
    return grid;
}

// Adds a row of caption, slider and number. The setting's address is kept in sliders_ for readInto
// and showValues, so the setting must outlive the panel.
TrackBar* EffectsPanel::addSlider(QGridLayout* grid, int S::*member, const char* name,
                                  const QString& label) {
    const Setting& setting = SettingOf(member);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(NameOf(name, "Label"));
    auto* slider = new TrackBar(this);
    slider->setObjectName(NameOf(name, "Slider"));
    slider->setRange(setting.min, setting.max);
    // Set before OnChange is assigned, so the handler does not run for the starting value and the
    // number is filled in by hand below.
    slider->setValue(setting.start);
    // A range of 100 gets a tick every 5. A range of 10 would divide to 0, so the interval is held
    // at 1 or more.
    slider->setTickInterval(std::max(1, (setting.max - setting.min) / 20));
    slider->setToolTip(label);
    auto* number = NumberLabel(this, setting);
    number->setObjectName(NameOf(name, "Number"));
    number->setNum(setting.start);
    const int row = NextRow(grid);
    grid->addWidget(caption, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(number, row, 2);
    // The number follows the slider even while showValues is at work; only the report to the owner
    // is held back then.
    slider->OnChange = [this, slider, number] {
        number->setNum(slider->position());
        if (!showing_) changed(slider->changedByUser());
    };
    sliders_.push_back({slider, &setting});
    return slider;
}

void EffectsPanel::addColour(QGridLayout* grid, TColor S::*member, const char* name,
                             const QString& label) {
    auto* caption = new QLabel(label, this);
    caption->setObjectName(NameOf(name, "Label"));
    auto* button = new QToolButton(this);
    button->setObjectName(NameOf(name, "Button"));
    const int row = NextRow(grid);
    grid->addWidget(caption, row, 0);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    // The handler keeps an index, not a reference: later controls are pushed onto colours_, and
    // its growth may move the elements. Entries are not removed or reordered, so the index stays
    // right.
    const std::size_t control = colours_.size();
    colours_.push_back({member, button, nullptr, clBlack});
    connect(button, &QToolButton::clicked, this, [this, control] { chooseColourOf(control); });
}

void EffectsPanel::addOptionalColour(QGridLayout* grid, TColor S::*member, const char* name,
                                     const QString& label) {
    auto* check = new QCheckBox(label, this);
    check->setObjectName(NameOf(name, "Check"));
    auto* button = new QToolButton(this);
    button->setObjectName(NameOf(name, "ColourButton"));
    const int row = NextRow(grid);
    grid->addWidget(check, row, 0);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    const std::size_t control = colours_.size();
    // White is what the box offers until the settings shown carry a colour or a person chooses
    // one.
    colours_.push_back({member, button, check, clWhite});
    connect(check, &QCheckBox::clicked, this, [this] { changed(false); });
    connect(button, &QToolButton::clicked, this, [this, control] { chooseColourOf(control); });
}

// An empty label leaves the caption column blank. Each item carries its setting's value as data,
// so the items' order on screen is free of the numbers stored.
QComboBox* EffectsPanel::addChoice(QGridLayout* grid, const Setting& setting, const char* name,
                                   const QString& label,
                                   const std::vector<std::pair<QString, int>>& items) {
    const int row = NextRow(grid);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, this);
        caption->setObjectName(NameOf(name, "Label"));
        grid->addWidget(caption, row, 0);
    }
    auto* choice = new QComboBox(this);
    choice->setObjectName(NameOf(name, "Choice"));
    for (const auto& [text, value] : items) choice->addItem(text, value);
    grid->addWidget(choice, row, 1, Qt::AlignLeft);
    // activated comes from a person's pick, not from setCurrentIndex, so showValues stays silent
    // here too.
    connect(choice, &QComboBox::activated, this, [this] { changed(false); });
    choices_.push_back({choice, &setting});
    return choice;
}

void EffectsPanel::showColour(QToolButton* button, TColor colour) {
    QPixmap swatch(32, 16);
    swatch.fill(ToQColor(colour));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setToolTip(ToQColor(colour).name());
}

// Three outcomes: a chosen colour is stored and shown; a cancel restores the box; with no chooser
// set, an optional colour is simply switched on with the colour it holds.
void EffectsPanel::chooseColourOf(std::size_t control) {
    // The reference is held while the chooser runs; that is sound because colours_ grows only in
    // the constructor.
    ColourControl& c = colours_[control];
    const bool wasOn = c.check && c.check->isChecked();
    // A colour being chosen is a colour on; a cancel leaves the box as it was.
    if (c.check) c.check->setChecked(true);
    const std::optional<TColor> chosen = chooseColour ? chooseColour(c.colour) : std::nullopt;
    if (chosen) {
        c.colour = *chosen;
        showColour(c.button, c.colour);
    } else if (c.check && chooseColour) {
        c.check->setChecked(wasOn);
    }
    // An optional colour reports even after a cancel, with its box already back as it was; a plain
    // colour reports only when one was chosen.
    if (chosen || c.check) changed(false);
}

void EffectsPanel::keyPressEvent(QKeyEvent* e) {
    // Escape puts the panel away, as it does a dialog; the effects stay.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        hide();
    else
        QWidget::keyPressEvent(e);
}

// OnChange may be unset, and calling an empty std::function would throw.
void EffectsPanel::changed(bool step) {
    if (OnChange) OnChange(step);
}

// Writes only the fields that have a control here and leaves the rest of the settings as the
// caller passed them.
void EffectsPanel::readInto(LetteringSettings& s) const {
    for (const auto& [slider, setting] : sliders_) SetNumber(s, *setting, slider->position());
    for (const auto& [choice, setting] : choices_)
        SetNumber(s, *setting, choice->currentData().toInt());
    // An unticked box writes clNone, but the control keeps its own colour, so ticking it again
    // brings that colour back.
    for (const ColourControl& c : colours_)
        s.*c.member = !c.check || c.check->isChecked() ? c.colour : clNone;
    s.kerning = kerning_->isChecked();
}

// The reverse of readInto. A choice whose value matches none of its items gets index -1 and shows
// blank; readInto would then read 0 from it.
void EffectsPanel::showValues(const LetteringSettings& s) {
    // Moving a slider here can run its handler, which checks this flag before reporting. The flag
    // must stay up until the last slider is set.
    showing_ = true;
    for (const auto& [slider, setting] : sliders_) slider->setPosition(NumberIn(s, *setting));
    for (const auto& [choice, setting] : choices_)
        choice->setCurrentIndex(choice->findData(NumberIn(s, *setting)));
    for (ColourControl& c : colours_) {
        // For example, clNone for the face gradient unticks its box while the button still shows
        // the colour held before, so clNone is never drawn as a swatch from here.
        const TColor colour = s.*c.member;
        if (c.check) c.check->setChecked(colour != clNone);
        // An optional colour that is off keeps the one it offers.
        if (colour != clNone) c.colour = colour;
        showColour(c.button, c.colour);
    }
    kerning_->setChecked(s.kerning);
    showing_ = false;
}

}  // namespace rovedaru

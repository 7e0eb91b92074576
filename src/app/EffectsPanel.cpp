// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EffectsPanel.h"

#include "platform/widgets/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace rovedaru {

namespace {

using S = LetteringSettings;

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

}  // namespace

EffectsPanel::EffectsPanel(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("effectsPanel"));
    setWindowTitle(tr("Эффекты"));
    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(1, 200);

    outline_ = addSlider(&S::outline, "outline", tr("Контур"), 0);

    auto* colourLabel = new QLabel(tr("Цвет контура"), this);
    colourLabel->setObjectName(QStringLiteral("outlineColourLabel"));
    grid->addWidget(colourLabel, 1, 0);
    outlineColourButton_ = new QToolButton(this);
    outlineColourButton_->setObjectName(QStringLiteral("outlineColourButton"));
    grid->addWidget(outlineColourButton_, 1, 1, Qt::AlignLeft);
    connect(outlineColourButton_, &QToolButton::clicked, this,
            [this] { chooseInto(outlineColour_, outlineColourButton_); });

    outlineAround_ = new QComboBox(this);
    outlineAround_->setObjectName(QStringLiteral("outlineAroundChoice"));
    outlineAround_->addItem(tr("вокруг надписи"), int(OutlineAround::Lettering));
    outlineAround_->addItem(tr("вокруг лица"), int(OutlineAround::Face));
    grid->addWidget(outlineAround_, 2, 1, Qt::AlignLeft);
    connect(outlineAround_, &QComboBox::activated, this, [this] { changed(false); });

    trailEnd_ = new QCheckBox(tr("Цвет конца шлейфа"), this);
    trailEnd_->setObjectName(QStringLiteral("trailEndCheck"));
    grid->addWidget(trailEnd_, 3, 0);
    trailEndColourButton_ = new QToolButton(this);
    trailEndColourButton_->setObjectName(QStringLiteral("trailEndColourButton"));
    grid->addWidget(trailEndColourButton_, 3, 1, Qt::AlignLeft);
    connect(trailEnd_, &QCheckBox::clicked, this, [this] { changed(false); });
    connect(trailEndColourButton_, &QToolButton::clicked, this, [this] {
        const bool wasOn = trailEnd_->isChecked();
        trailEnd_->setChecked(true);
        if (!chooseColour) return changed(false);
        if (const auto chosen = chooseColour(trailEndColour_)) {
            trailEndColour_ = *chosen;
            showColour(trailEndColourButton_, trailEndColour_);
        } else {
            trailEnd_->setChecked(wasOn);
        }
        changed(false);
    });

    addSlider(&S::fade, "fade", tr("Затухание"), 4);
    addSlider(&S::spacing, "spacing", tr("Интервал"), 5);

    kerning_ = new QCheckBox(tr("Кернинг"), this);
    kerning_->setObjectName(QStringLiteral("kerningCheck"));
    grid->addWidget(kerning_, 6, 0);
    connect(kerning_, &QCheckBox::clicked, this, [this] { changed(false); });

    auto* alignLabel = new QLabel(tr("Выравнивание"), this);
    alignLabel->setObjectName(QStringLiteral("alignLabel"));
    grid->addWidget(alignLabel, 7, 0);
    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("alignChoice"));
    align_->addItem(tr("по левому краю"), int(TextAlign::Left));
    align_->addItem(tr("по центру"), int(TextAlign::Centre));
    align_->addItem(tr("по правому краю"), int(TextAlign::Right));
    grid->addWidget(align_, 7, 1, Qt::AlignLeft);
    connect(align_, &QComboBox::activated, this, [this] { changed(false); });

    addSlider(&S::lineSpacing, "lineSpacing", tr("Межстрочный интервал"), 8);

    auto* reset = new QPushButton(tr("Сброс"), this);
    reset->setObjectName(QStringLiteral("effectsResetButton"));
    grid->addWidget(reset, 9, 0, 1, 3, Qt::AlignRight);
    connect(reset, &QPushButton::clicked, this, [this] {
        showValues(LetteringSettings());
        changed(false);
    });

    showValues(LetteringSettings());
    outline_->setFocus();  // the first control takes the keys when the panel opens
}

TrackBar* EffectsPanel::addSlider(int S::*member, const char* name, const QString& label, int row) {
    const Setting& setting = SettingOf(member);
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("%1Label").arg(QLatin1String(name)));
    auto* slider = new TrackBar(this);
    slider->setObjectName(QStringLiteral("%1Slider").arg(QLatin1String(name)));
    slider->setRange(setting.min, setting.max);
    slider->setValue(setting.start);
    slider->setTickInterval(std::max(1, (setting.max - setting.min) / 20));
    slider->setToolTip(label);
    auto* number = NumberLabel(this, setting);
    number->setObjectName(QStringLiteral("%1Number").arg(QLatin1String(name)));
    number->setNum(setting.start);
    grid->addWidget(caption, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(number, row, 2);
    slider->OnChange = [this, slider, number] {
        number->setNum(slider->position());
        if (!showing_) changed(slider->changedByUser());
    };
    sliders_.push_back({slider, &setting});
    return slider;
}

void EffectsPanel::showColour(QToolButton* button, TColor colour) {
    QPixmap swatch(32, 16);
    swatch.fill(ToQColor(colour));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setToolTip(ToQColor(colour).name());
}

void EffectsPanel::chooseInto(TColor& colour, QToolButton* button) {
    if (!chooseColour) return;
    if (const auto chosen = chooseColour(colour)) {
        colour = *chosen;
        showColour(button, colour);
        changed(false);
    }
}

void EffectsPanel::keyPressEvent(QKeyEvent* e) {
    // Escape puts the panel away, as it does a dialog; the effects stay.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier)
        hide();
    else
        QWidget::keyPressEvent(e);
}

void EffectsPanel::changed(bool step) {
    if (OnChange) OnChange(step);
}

void EffectsPanel::readInto(LetteringSettings& s) const {
    for (const auto& [slider, setting] : sliders_) SetNumber(s, *setting, slider->position());
    s.outlineColour = outlineColour_;
    s.outlineAround = OutlineAround(outlineAround_->currentData().toInt());
    s.trailEndColour = trailEnd_->isChecked() ? trailEndColour_ : clNone;
    s.kerning = kerning_->isChecked();
    s.align = TextAlign(align_->currentData().toInt());
}

void EffectsPanel::showValues(const LetteringSettings& s) {
    showing_ = true;
    for (const auto& [slider, setting] : sliders_) slider->setPosition(NumberIn(s, *setting));
    outlineColour_ = s.outlineColour;
    showColour(outlineColourButton_, outlineColour_);
    outlineAround_->setCurrentIndex(outlineAround_->findData(int(s.outlineAround)));
    trailEnd_->setChecked(s.trailEndColour != clNone);
    if (s.trailEndColour != clNone) trailEndColour_ = s.trailEndColour;
    showColour(trailEndColourButton_, trailEndColour_);
    kerning_->setChecked(s.kerning);
    align_->setCurrentIndex(align_->findData(int(s.align)));
    showing_ = false;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' own small tool window: the outline, the trail's end colour
// and fade, the letter spacing and kerning, and the lines' alignment and
// spacing, each read from its row of the settings table. It shows and takes
// the values; the window draws them.
#pragma once

#include "platform/TColor.h"
#include "render/SettingsTable.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace rovedaru {

class TrackBar;

class EffectsPanel : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(EffectsPanel)

public:
    // A tool window of `owner`, hidden until shown.
    explicit EffectsPanel(QWidget* owner);

    // The effects as the controls show them, written into `settings`.
    void readInto(LetteringSettings& settings) const;
    // Shows the effects of `settings`; OnChange does not run.
    void showValues(const LetteringSettings& settings);

    // Runs after every change a person makes; `step` is true for a slider's
    // steps, which may come faster than passes.
    std::function<void(bool step)> OnChange;
    // Asks for a colour, starting from the one given; empty when cancelled.
    std::function<std::optional<TColor>(TColor)> chooseColour;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TrackBar* addSlider(int LetteringSettings::*member, const char* name, const QString& label,
                        int row);
    void chooseInto(TColor& colour, QToolButton* button);
    void showColour(QToolButton* button, TColor colour);
    void changed(bool step);

    TrackBar* outline_;
    // The number settings' sliders, each with its row: read and shown through it.
    std::vector<std::pair<TrackBar*, const Setting*>> sliders_;
    QToolButton* outlineColourButton_;
    QComboBox* outlineAround_;
    QCheckBox* trailEnd_;
    QToolButton* trailEndColourButton_;
    QCheckBox* kerning_;
    QComboBox* align_;
    TColor outlineColour_ = clBlack;
    TColor trailEndColour_ = clWhite;  // the colour offered once the box is ticked
    bool showing_ = false;
};

}  // namespace rovedaru

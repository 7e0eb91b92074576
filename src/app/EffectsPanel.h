// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' own small tool window, in sections: the outline; the trail's
// end colour, fade and perspective; the soft shadow and the glow; the face's
// gradient; and how the text is set (spacing, kerning, arc, the lines'
// alignment and spacing). Each control reads its row of the settings table.
// It shows and takes the values; the window draws them.
#pragma once

#include "platform/TColor.h"
#include "render/SettingsTable.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace rovedaru {

class TrackBar;

// Where a tool window whose frame is `frame` big goes beside the frame
// `owner` on the screen area `screen`: to its right, else to its left, with
// its top at the owner's and held on the screen. Where neither side has room
// (a maximized owner) it goes against the screen's right edge, its top below
// `keepClear`, the part of the owner that must stay in sight.
[[nodiscard]] QPoint PlaceBeside(const QRect& owner, QSize frame, const QRect& screen,
                                 const QRect& keepClear);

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
    // A colour of the settings shown on a button that opens the colour dialog;
    // with a tick box, the colour is on only while the box is ticked (clNone
    // when off), and `colour` is what the box offers when ticked again.
    struct ColourControl {
        TColor LetteringSettings::*member;
        QToolButton* button;
        QCheckBox* check;  // null: the colour is always on
        TColor colour;
    };

    QGridLayout* addSection(const char* name, const QString& title);
    TrackBar* addSlider(QGridLayout* grid, int LetteringSettings::*member, const char* name,
                        const QString& label);
    void addColour(QGridLayout* grid, TColor LetteringSettings::*member, const char* name,
                   const QString& label);
    void addOptionalColour(QGridLayout* grid, TColor LetteringSettings::*member, const char* name,
                           const QString& label);
    QComboBox* addChoice(QGridLayout* grid, const Setting& setting, const char* name,
                         const QString& label, const std::vector<std::pair<QString, int>>& items);
    void chooseColourOf(std::size_t control);
    void showColour(QToolButton* button, TColor colour);
    void changed(bool step);

    TrackBar* outline_;
    // Every control with its setting: read and shown through it.
    std::vector<std::pair<TrackBar*, const Setting*>> sliders_;
    std::vector<std::pair<QComboBox*, const Setting*>> choices_;
    std::vector<ColourControl> colours_;
    QCheckBox* kerning_;
    std::vector<QGridLayout*> sections_;
    bool showing_ = false;
};

}  // namespace rovedaru

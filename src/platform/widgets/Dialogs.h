// The modal dialogs the window runs, behind an interface tests can script.
#pragma once

#include "TColor.h"

#include <optional>

class QWidget;

namespace rovedaru {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a colour dialog opened on `current`; the chosen colour, or
    // nothing when the user cancels.
    virtual std::optional<TColor> chooseColor(TColor current) = 0;
};

// Qt's own dialogs.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<TColor> chooseColor(TColor current) override;

private:
    QWidget* parent_;
};

// A colour dialog that remembers its colour: it opens on it, a confirmed
// choice replaces it, a cancel keeps it.
struct TColorDialog {
    TColor Color = clRed;
    bool Execute(Dialogs& dialogs) {
        const auto chosen = dialogs.chooseColor(Color);
        if (chosen) Color = *chosen;
        return chosen.has_value();
    }
};

}  // namespace rovedaru

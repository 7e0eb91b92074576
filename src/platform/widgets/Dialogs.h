// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs the window runs, behind an interface tests can script.
#pragma once

#include "platform/TColor.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace rovedaru {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a colour dialog opened on `current`; the chosen colour, or
    // nothing when the user cancels.
    virtual std::optional<TColor> chooseColor(TColor current) = 0;

    // A save-file dialog with the given title, filters (label and pattern
    // list), starting name and 1-based filter index. It asks before replacing
    // an existing file of the name as confirmed. A relative starting name
    // starts in `folder` when one is given and still there; an absolute one
    // in its own folder.
    struct SaveRequest {
        QString title;
        QStringList labels;
        QStringList patterns;
        QString fileName;
        int filterIndex = 1;
        QString folder;
    };
    struct SaveAnswer {
        QString fileName;  // full path
        int filterIndex = 1;
    };
    virtual std::optional<SaveAnswer> savePicture(const SaveRequest& request) = 0;

    // An open-file dialog for pictures, with a preview of the selected file.
    // It starts as the save dialog does, by the name and the folder.
    struct OpenRequest {
        QStringList labels;
        QStringList patterns;
        QString fileName;
        int filterIndex = 1;
        QString folder;
    };
    virtual std::optional<SaveAnswer> openPicture(const OpenRequest& request) = 0;

    // Asks whether an existing file may be replaced.
    virtual bool confirmReplace(const QString& path) = 0;

    // Asks, at a start, whether the work a window left unsaved when it died
    // is brought back (true) or thrown away.
    virtual bool restoreWork() = 0;
};

// Qt's own dialogs.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<TColor> chooseColor(TColor current) override;
    std::optional<SaveAnswer> savePicture(const SaveRequest& request) override;
    bool confirmReplace(const QString& path) override;
    std::optional<SaveAnswer> openPicture(const OpenRequest& request) override;
    bool restoreWork() override;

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

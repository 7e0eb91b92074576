// SPDX-License-Identifier: GPL-3.0-or-later
// The window's animation: keyframes taken from the window's looks (or from
// presets), each at its time with the way into it, a preview that plays in
// the picture, and a save in one of the animation formats with a progress
// bar and a way to stop. The window gives it what it needs through hooks;
// the timeline is the command line's (render/Keyframes.h).
#pragma once

#include "platform/Bitmap.h"
#include "render/Keyframes.h"

#include <QCoreApplication>
#include <QDialog>

#include <atomic>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace rovedaru {

class AnimationDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(AnimationDialog)

public:
    struct Hooks {
        // The window's look now.
        std::function<LetteringSettings()> currentLook;
        // A look from a preset the person picks; nothing when cancelled.
        std::function<std::optional<LetteringSettings>()> presetLook;
        // Shows a frame of the preview in the picture, and the window's own
        // look again at its end.
        std::function<void(const LetteringSettings&)> showFrame;
        std::function<void()> endPreview;
        // Where to save, the file's suffix given; nothing when cancelled.
        std::function<std::optional<QString>(const QString& suffix)> chooseFile;
        // Called on the window's thread as a save starts: what draws a frame
        // of a look, over a transparent picture or the window's backdrop as
        // it is then, at a scale of the picture. That is called on another
        // thread.
        using FrameDrawer =
            std::function<Bitmap(const LetteringSettings&, bool transparent, double scale)>;
        std::function<FrameDrawer()> frameDrawer;
    };

    // Starts with the window's look as the first keyframe, at 0 s.
    AnimationDialog(QWidget* owner, Hooks hooks);
    ~AnimationDialog() override;

    // The keyframes as the table holds them, in order of time.
    [[nodiscard]] std::vector<Keyframe> keyframes() const;
    // A keyframe after the last, a second later.
    void addKeyframe(const LetteringSettings& look);

    // Writes the animation to `path`: the frames are drawn and encoded on
    // another thread while the progress bar moves. Returns whether the file
    // was written; a stopped or failed save leaves none, and a failure is
    // told in the dialog.
    bool saveTo(const QString& path);
    // Stops a save under way; its file is not written.
    void stopSaving() { stop_ = true; }

private:
    void addRow(double at, const Easing& ease, const LetteringSettings& look);
    void removeSelected();
    void preview();
    void save();
    [[nodiscard]] double frameRate() const;

    Hooks hooks_;
    std::vector<LetteringSettings> looks_;  // each row's look
    QTableWidget* table_;
    QPushButton* addButton_;
    QPushButton* presetButton_;
    QPushButton* removeButton_;
    QPushButton* previewButton_;
    QComboBox* format_;
    QSpinBox* fps_;
    QSpinBox* scale_;  // percent of the picture's size
    QCheckBox* transparent_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* saveButton_;
    QPushButton* closeButton_;
    QTimer* playing_;
    double playedTo_ = 0;
    bool saving_ = false;
    std::atomic<bool> stop_ = false;
};

}  // namespace rovedaru

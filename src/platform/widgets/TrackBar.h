// SPDX-License-Identifier: GPL-3.0-or-later
// A horizontal slider with a selection band and a tick at every value.
#pragma once

#include "platform/widgets/MouseHandlers.h"

#include <QList>
#include <QSlider>

namespace rovedaru {

// Notification rules:
// - OnChange runs on every scroll notification from the user, also when the
//   position did not change: each drag step, each key, page or click step,
//   and once more when a drag or the press of a key that stepped it ends;
// - when the program sets a range or position, OnChange runs only if the
//   position changes; a Max below Min (or a Min above Max) is ignored, and a
//   range that excludes the position moves it (and runs OnChange).
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget* parent = nullptr);

    [[nodiscard]] int min() const { return minimum(); }
    [[nodiscard]] int max() const { return maximum(); }
    [[nodiscard]] int position() const { return value(); }
    void setMin(int min);
    void setMax(int max);
    void setPosition(int position);
    // The band shown on the track; it does not limit the thumb.
    void setSelection(int start, int end);
    [[nodiscard]] int selStart() const { return selStart_; }
    [[nodiscard]] int selEnd() const { return selEnd_; }

    NotifyHandler OnChange;
    // Whether the change OnChange is running for came from the user (a key,
    // the mouse, the wheel), not from the program.
    [[nodiscard]] bool changedByUser() const { return byUser_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void notify(bool byUser = true);
    // Runs OnChange once if the base class took a user action meanwhile.
    void notifyIfActed();
    void programSet(int min, int max, int position);

    int selStart_ = 0;
    int selEnd_ = 0;
    bool acted_ = false;
    bool programmatic_ = false;
    bool byUser_ = false;
    QList<int> steppingKeys_;  // the step keys pressed here and not yet released
};

}  // namespace rovedaru

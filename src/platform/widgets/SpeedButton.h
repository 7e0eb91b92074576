// SPDX-License-Identifier: GPL-3.0-or-later
// A glyph-only button that can act as a toggle in a group.
#pragma once

#include "platform/widgets/MouseHandlers.h"

#include <QKeySequence>
#include <QPixmap>
#include <QWidget>

#include <array>

namespace rovedaru {

// Event order on a left release: OnMouseUp runs first; then, only when the
// pointer is still over the button, a toggle flips and OnClick runs after the
// flip. A release outside flips nothing and runs no click. A right or middle
// click runs OnMouseUp only. A toggle (GroupIndex != 0) that goes down
// releases the other buttons of its group under the same parent; with
// AllowAllUp a down toggle goes up at the next click. Group 0 never stays down.
// The hint is the widget's tool tip and toolTip() returns it as set; a
// shortcut hint is added only to the tip shown: the hint, a line break and
// the shortcut in the platform's words, or the shortcut alone without a hint.
class SpeedButton : public QWidget {
public:
    enum GlyphState { Up = 0, Disabled = 1, Pressed = 2, HeldDown = 3 };

    explicit SpeedButton(QWidget* parent = nullptr);

    // One to four images: up, disabled, pressed, held down. A missing image
    // falls back to the up image.
    void setGlyphs(const std::vector<QPixmap>& images);
    [[nodiscard]] int numGlyphs() const { return numGlyphs_; }

    [[nodiscard]] int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int group) { groupIndex_ = group; }
    [[nodiscard]] bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool allow) { allowAllUp_ = allow; }
    [[nodiscard]] bool down() const { return down_; }
    void setDown(bool down);

    void setShortcutHint(const QKeySequence& shortcut) { shortcutHint_ = shortcut; }
    [[nodiscard]] const QKeySequence& shortcutHint() const { return shortcutHint_; }
    // What a tool tip event shows.
    [[nodiscard]] QString shownToolTip() const;

    NotifyHandler OnClick;
    MouseButtonHandler OnMouseUp;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    [[nodiscard]] const QPixmap& glyph(GlyphState state) const;

    std::array<QPixmap, 4> glyphs_;
    int numGlyphs_ = 0;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    bool pressing_ = false;   // left button went down on the button
    bool pointerIn_ = false;  // and the pointer is over it now
    QKeySequence shortcutHint_;
};

}  // namespace rovedaru

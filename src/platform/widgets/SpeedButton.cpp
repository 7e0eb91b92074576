// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/SpeedButton.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

namespace rovedaru {

// Draws a bevelled button with a centred glyph and turns mouse events into clicks and group
// toggling. A left press sets pressing_ and pointerIn_, moves keep pointerIn_ current, and the
// release ends the press and may flip down_ before OnClick. Painting derives its look from those
// three flags, so the handlers only change them and ask for an update. Hover is switched on so
// that the style gets a repaint when the pointer enters or leaves.
SpeedButton::SpeedButton(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

void SpeedButton::setGlyphs(const std::vector<QPixmap>& images) {
    // Images past the fourth are dropped: six given makes min(6, 4) = 4.
    numGlyphs_ = int(std::min<size_t>(images.size(), glyphs_.size()));
    for (int i = 0; i < numGlyphs_; ++i) glyphs_[size_t(i)] = images[size_t(i)];
    update();
}

const QPixmap& SpeedButton::glyph(GlyphState state) const {
    // With two images, Disabled (1) has its own picture, while Pressed (2) and HeldDown (3) fall
    // back to slot 0.
    return int(state) < numGlyphs_ ? glyphs_[size_t(state)] : glyphs_[0];
}

void SpeedButton::setDown(bool down) {
    if (groupIndex_ == 0) down = false;
    if (down == down_) return;
    down_ = down;
    // down_ is already set here, and the siblings get setDown(false), which skips this block, so
    // the sweep cannot recurse further.
    if (down_ && parentWidget()) {
        // No Q_OBJECT here, so findChildren cannot tell the type: cast each child.
        for (QObject* child : parentWidget()->children())
            if (auto* sibling = dynamic_cast<SpeedButton*>(child);
                sibling && sibling != this && sibling->groupIndex_ == groupIndex_)
                sibling->setDown(false);
    }
    update();
}

QString SpeedButton::shownToolTip() const {
    if (shortcutHint_.isEmpty()) return toolTip();
    const QString keys = shortcutHint_.toString(QKeySequence::NativeText);
    return toolTip().isEmpty() ? keys : toolTip() + QLatin1Char('\n') + keys;
}

bool SpeedButton::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip || shortcutHint_.isEmpty()) return QWidget::event(e);
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), shownToolTip(), this, QRect(),
                       toolTipDuration());
    return true;
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool sunken = down_ || (pressing_ && pointerIn_);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    if (sunken) opt.state |= QStyle::State_On;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);

    GlyphState state = Up;
    if (!isEnabled())
        state = Disabled;
    else if (pressing_ && pointerIn_)
        state = Pressed;
    else if (down_)
        state = HeldDown;
    const QPixmap& pm = glyph(state);
    if (pm.isNull()) return;
    // A glyph drawn for a finer screen takes its logical size.
    const QSize size = pm.deviceIndependentSize().toSize();
    QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    // The glyph shifts one pixel right and down with the sunken bevel.
    if (sunken) at += QPoint(1, 1);
    p.drawPixmap(at, pm);
}

void SpeedButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressing_ = true;
        pointerIn_ = true;
        update();
    }
}

void SpeedButton::mouseMoveEvent(QMouseEvent* e) {
    if (!pressing_) return;
    const bool in = rect().contains(e->position().toPoint());
    // Repaints only when the pointer crosses the edge, not at each move.
    if (in != pointerIn_) {
        pointerIn_ = in;
        update();
    }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Releasing another button while the left one is held leaves the press running.
    const bool wasPressing = pressing_ && e->button() == Qt::LeftButton;
    if (wasPressing) {
        pressing_ = false;
        update();
    }
    DispatchButton(e, OnMouseUp);
    if (!wasPressing || !rect().contains(at)) return;
    // A button that is already down without AllowAllUp stays down, yet OnClick still runs.
    if (groupIndex_ != 0) {
        if (!down_)
            setDown(true);
        else if (allowAllUp_)
            setDown(false);
    }
    if (OnClick) OnClick();
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/TrackBar.h"

#include <QCoreApplication>

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace rovedaru {

namespace {

// The thumb is 22 pixels long whatever the desktop style says.
class TrackBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // paintEvent asks the style for this same length, so the selection band lines up with the
        // thumb's travel.
        if (metric == PM_SliderLength) return 22;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* SharedStyle() {
    // setStyle does not take ownership, so one instance, made at first use and kept, can serve
    // every bar.
    static TrackBarStyle* style = new TrackBarStyle;
    return style;
}

}  // namespace

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setStyle(SharedStyle());
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setTracking(true);
    setToolTip(QCoreApplication::translate("rovedaru::TrackBar", "Такси"));
    // The signal arrives before the slider has taken over the new value, so it only leaves a mark
    // here; the event handlers call notifyIfActed once the base class has finished.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        if (!programmatic_) acted_ = true;
    });
}

void TrackBar::notify(bool byUser) {
    if (!OnChange) return;
    // Saved for nesting: if OnChange sets the position itself, the inner call reports false, and
    // the outer one gets its true back afterwards.
    const bool outer = byUser_;
    byUser_ = byUser;
    OnChange();
    byUser_ = outer;
}

void TrackBar::notifyIfActed() {
    if (acted_) {
        // Cleared before the callback, so one event gives one notification however many actions it
        // held.
        acted_ = false;
        notify();
    }
}

void TrackBar::programSet(int min, int max, int position) {
    if (max < min) return;
    const int before = value();
    programmatic_ = true;
    {
        // With signals blocked, listeners see no state between the new range and the new value.
        // The range goes first because setValue is bounded by it. Example: at 8 in 0..10,
        // setMax(5) moves the value to 5, and since 8 was saved before, OnChange runs once.
        const QSignalBlocker block(this);
        setRange(min, max);
        setValue(std::clamp(position, min, max));
    }
    programmatic_ = false;
    update();
    if (value() != before) notify(false);
}

void TrackBar::setMin(int min) { programSet(min, maximum(), value()); }
void TrackBar::setMax(int max) { programSet(minimum(), max, value()); }
void TrackBar::setPosition(int position) { programSet(minimum(), maximum(), position); }

void TrackBar::setSelection(int start, int end) {
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TrackBar::mousePressEvent(QMouseEvent* e) {
    // Drops any mark left from earlier, so only an action of this press counts.
    acted_ = false;
    QSlider::mousePressEvent(e);
    notifyIfActed();
}

void TrackBar::mouseMoveEvent(QMouseEvent* e) {
    QSlider::mouseMoveEvent(e);
    notifyIfActed();
}

void TrackBar::mouseReleaseEvent(QMouseEvent* e) {
    // Read before the base class handles the release, since that ends the sliding state.
    const bool dragging = isSliderDown();
    QSlider::mouseReleaseEvent(e);
    acted_ = false;
    if (dragging) notify();  // the end of the drag
}

void TrackBar::keyPressEvent(QKeyEvent* e) {
    // The keys move the thumb as the platform's track bar does: right, down
    // and page down toward Max; left, up and page up toward Min. Every step
    // notifies, also at the end of the range.
    int target;
    switch (e->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: target = value() + singleStep(); break;
        case Qt::Key_Left:
        case Qt::Key_Up: target = value() - singleStep(); break;
        case Qt::Key_PageDown: target = value() + pageStep(); break;
        case Qt::Key_PageUp: target = value() - pageStep(); break;
        case Qt::Key_Home: target = minimum(); break;
        case Qt::Key_End: target = maximum(); break;
        default: QSlider::keyPressEvent(e); return;
    }
    if (!e->isAutoRepeat() && !steppingKeys_.contains(e->key())) steppingKeys_.append(e->key());
    {
        const QSignalBlocker block(this);
        setValue(std::clamp(target, minimum(), maximum()));
    }
    update();
    notify();
}

void TrackBar::keyReleaseEvent(QKeyEvent* e) {
    QSlider::keyReleaseEvent(e);
    // The end of a step key's press, and only of one this bar took: the
    // release of the Return that closed a box over the window is not a step.
    if (!e->isAutoRepeat() && steppingKeys_.removeOne(e->key())) notify();
}

void TrackBar::focusOutEvent(QFocusEvent* e) {
    // A key released elsewhere ends its press here too.
    steppingKeys_.clear();
    QSlider::focusOutEvent(e);
}

void TrackBar::wheelEvent(QWheelEvent* e) {
    acted_ = false;
    QSlider::wheelEvent(e);
    notifyIfActed();
}

void TrackBar::timerEvent(QTimerEvent* e) {
    // Page steps repeat while the track is held down.
    acted_ = false;
    QSlider::timerEvent(e);
    notifyIfActed();
}

void TrackBar::paintEvent(QPaintEvent* e) {
    QSlider::paintEvent(e);
    // The default 0..0 draws nothing, but an empty selection elsewhere, such as 3..3, still leaves
    // a thin mark.
    if (selEnd_ <= selStart_ && selStart_ == 0) return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // The thumb's centre travels the groove less one thumb length, starting half a thumb in. A
    // groove 222 wide at left 0 gives span 200 and offset 11, so value 5 of 0..10 lies at 111.
    const int span = groove.width() - style()->pixelMetric(QStyle::PM_SliderLength, &opt, this);
    const int offset =
        groove.left() + style()->pixelMetric(QStyle::PM_SliderLength, &opt, this) / 2;
    auto xOf = [&](int v) {
        return offset + QStyle::sliderPositionFromValue(minimum(), maximum(),
                                                        std::clamp(v, minimum(), maximum()), span);
    };
    const int left = xOf(selStart_), right = xOf(selEnd_);
    QPainter p(this);
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(150);
    p.fillRect(QRect(QPoint(left, groove.center().y() - 1), QPoint(right, groove.center().y() + 1)),
               band);
}

}  // namespace rovedaru

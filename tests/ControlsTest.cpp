// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/PictureControl.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/TrackBar.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Drives the small widgets with events sent straight to them and checks what their callbacks
// report, and in which order. The speed button and track bar fixtures record the widget's state
// from inside each callback, because the state at that moment is what is tested. The picture
// control fixture adds up the regions of paint events, which arrive later, so its tests let the
// event loop run before they look. The last tests cover the error box: its wording, the guard that
// turns an exception into a message, and copying from it.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::MouseButtons held = Qt::NoButton) {
    // sendEvent returns after the widget has handled the event, so callbacks have already run.
    // held is the button state after the event, hence empty for a release.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press and release are separate calls, so a test can send a release that had no press before it.
void Key(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Notes down() at the moment of the callback, which shows whether the button had flipped by then.
// The callbacks keep this and the button, so the recorder must stay in place while they are
// attached.
struct Recorder {
    std::vector<std::string> events;
    void attach(SpeedButton* b, const std::string& name) {
        b->OnMouseUp = [this, b, name](TMouseButton, Qt::KeyboardModifiers, int, int) {
            events.push_back(name + " up, down=" + (b->down() ? "1" : "0"));
        };
        b->OnClick = [this, b, name] {
            events.push_back(name + " click, down=" + (b->down() ? "1" : "0"));
        };
    }
};

class SpeedButtonTest : public testing::Test {
protected:
    void SetUp() override {
        parent.resize(200, 100);
        a = new SpeedButton(&parent);
        b = new SpeedButton(&parent);
        a->setGeometry(0, 0, 25, 25);
        b->setGeometry(30, 0, 25, 25);
        // Both buttons share group 8, and a button that is down may be raised again by a click.
        for (SpeedButton* s : {a, b}) {
            s->setGroupIndex(8);
            s->setAllowAllUp(true);
        }
        new QLineEdit(&parent);  // a sibling of another kind
        rec.attach(a, "a");
        rec.attach(b, "b");
    }

    // The move goes to the release point first, with the button still held, as a real drag out of
    // the widget would. The press is always at (10, 10), inside the 25 by 25 button.
    void Click(SpeedButton* s, Qt::MouseButton button = Qt::LeftButton, QPoint release = {10, 10}) {
        Mouse(s, QEvent::MouseButtonPress, button, {10, 10}, button);
        Mouse(s, QEvent::MouseMove, Qt::NoButton, release, button);
        Mouse(s, QEvent::MouseButtonRelease, button, release);
    }

    QWidget parent;
    SpeedButton* a;
    SpeedButton* b;
    Recorder rec;
};

TEST_F(SpeedButtonTest, MouseUpRunsBeforeTheFlipAndTheClickAfterIt) {
    Click(a);
    // The mouse-up callback still reads the old state, the click callback the new one.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=0", "a click, down=1"}));
    rec.events.clear();
    Click(a);  // all up is allowed: the next click raises it
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=1", "a click, down=0"}));
}

TEST_F(SpeedButtonTest, ReleaseOutsideFlipsNothingAndRunsNoClick) {
    // (100, 10) lies outside the button, so the mouse-up callback is the last thing to run.
    Click(a, Qt::LeftButton, {100, 10});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=0"}));
    EXPECT_FALSE(a->down());
}

TEST_F(SpeedButtonTest, RightAndMiddleClicksRunMouseUpOnly) {
    Click(a, Qt::RightButton);
    Click(a, Qt::MiddleButton);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=0", "a up, down=0"}));
}

TEST_F(SpeedButtonTest, ToggleGoingDownReleasesItsGroup) {
    Click(a);
    Click(b);
    EXPECT_FALSE(a->down());
    EXPECT_TRUE(b->down());
    // Another group, or another parent, is not touched.
    SpeedButton other(&parent);
    other.setGroupIndex(3);
    other.setDown(true);
    // The parent is declared before its button, so the button is destroyed first and leaves the
    // parent's children before the parent goes.
    QWidget elsewhere;
    SpeedButton stranger(&elsewhere);
    stranger.setGroupIndex(8);
    stranger.setDown(true);
    // b is still down from its click, so a going down has something to release, while the two
    // outsiders stay as they are.
    Click(a);
    EXPECT_TRUE(other.down());
    EXPECT_TRUE(stranger.down());
    EXPECT_FALSE(b->down());
}

TEST_F(SpeedButtonTest, PushButtonNeverStaysDown) {
    // With group 0 the button acts as a plain push button: the click runs, but no down state
    // remains.
    a->setGroupIndex(0);
    Click(a);
    EXPECT_FALSE(a->down());
    EXPECT_EQ(rec.events.back(), "a click, down=0");
}

class TrackBarTest : public testing::Test {
protected:
    void SetUp() override {
        bar.setGeometry(0, 0, 249, 18);
        bar.setRange(-100, 100);
        bar.setValue(33);
        // Attached after the range and the value are set, so the recording starts empty at
        // position 33.
        bar.OnChange = [this] {
            // The two lists grow together. Tests that clear positions leave byUser alone, so it
            // keeps the whole run.
            positions.push_back(bar.position());
            byUser.push_back(bar.changedByUser());
        };
        bar.show();
    }
    // Fills in the style option by hand from the bar's state and asks the style for the handle's
    // rectangle. A press has to land on the handle to begin a drag, and its place depends on the
    // style.
    QPoint HandleCentre() {
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.orientation = Qt::Horizontal;
        opt.minimum = bar.minimum();
        opt.maximum = bar.maximum();
        opt.sliderPosition = bar.value();
        opt.sliderValue = bar.value();
        opt.tickPosition = bar.tickPosition();
        opt.tickInterval = bar.tickInterval();
        opt.subControls = QStyle::SC_SliderHandle;
        return bar.style()
            ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &bar)
            .center();
    }

    TrackBar bar;
    std::vector<int> positions;
    std::vector<bool> byUser;
};

TEST_F(TrackBarTest, KeyStepNotifiesOnPressAndAgainWhenTheKeyIsReleased) {
    Key(&bar, QEvent::KeyPress, Qt::Key_Right);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Right);
    // From 33 the key steps to 34, and its release reports 34 once more.
    EXPECT_EQ(positions, (std::vector<int>{34, 34}));
    positions.clear();
    Key(&bar, QEvent::KeyPress, Qt::Key_PageDown);
    // Page Down goes forward by 2, from 34 to 36; its release is not sent, so there is one entry.
    EXPECT_EQ(positions, (std::vector<int>{36}));
    // At the end of the range the notifications still come.
    bar.setPosition(100);
    positions.clear();
    Key(&bar, QEvent::KeyPress, Qt::Key_Right);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(positions, (std::vector<int>{100, 100}));
    // In order: Right pressed and released, Page Down, the program's setPosition(100), then Right
    // pressed and released at the end of the range.
    EXPECT_EQ(byUser, (std::vector<bool>{true, true, true, false, true, true}));
}

TEST_F(TrackBarTest, OnlyTheReleaseOfAKeyThatSteppedItNotifies) {
    // The Return that closed a box, Tab that brought the focus here.
    Key(&bar, QEvent::KeyRelease, Qt::Key_Return);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Tab);
    // Even a stepping key is ignored when its press went elsewhere.
    Key(&bar, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_TRUE(positions.empty());
    // Space is pressed here but moves nothing, so its release is silent as well.
    Key(&bar, QEvent::KeyPress, Qt::Key_Space);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(positions.empty());
    Key(&bar, QEvent::KeyPress, Qt::Key_Left);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Left);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Left);
    // The press steps from 33 to 32 and the first release repeats it; the second release has no
    // step left to report.
    EXPECT_EQ(positions, (std::vector<int>{32, 32}));
}

TEST_F(TrackBarTest, DragNotifiesEveryStepAndOnceMoreAtTheEnd) {
    const QPoint start = HandleCentre();
    Mouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    // Confirms that the press hit the handle; otherwise the moves below would drag nothing.
    ASSERT_TRUE(bar.isSliderDown());
    for (int dx : {5, 10, 15})
        Mouse(&bar, QEvent::MouseMove, Qt::NoButton, start + QPoint(dx, 0), Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(15, 0));
    // Three moves and the release.
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_EQ(positions[3], positions[2]);  // the end of the drag, unchanged
    EXPECT_EQ(bar.position(), positions[2]);
}

TEST_F(TrackBarTest, ProgramChangesNotifyOnlyWhenThePositionMoves) {
    // The bar already stands at 33, and raising the maximum leaves the position where it is, so
    // neither call notifies.
    bar.setPosition(33);
    bar.setMax(200);
    EXPECT_TRUE(positions.empty());
    bar.setMax(-200);  // below the minimum: ignored
    EXPECT_EQ(bar.max(), 200);
    EXPECT_TRUE(positions.empty());
    bar.setMax(20);  // below the position: the position follows
    EXPECT_EQ(bar.max(), 20);
    EXPECT_EQ(positions, (std::vector<int>{20}));
    bar.setPosition(-5);
    EXPECT_EQ(positions, (std::vector<int>{20, -5}));
    EXPECT_EQ(byUser, (std::vector<bool>{false, false}));
}

// A picture control in a window, with the regions it paints.
class PictureControlTest : public testing::Test, public QObject {
protected:
    void SetUp() override {
        window.resize(200, 120);
        control = new PictureControl(&window);
        control->setGeometry(10, 10, 100, 80);
        // Centring puts the 60 by 40 picture (100 - 60) / 2 = 20 from the left and (80 - 40) / 2 =
        // 20 from the top, so picture pixel (5, 6) is painted at (25, 26).
        control->setCenter(true);
        control->assign(Bitmap(60, 40));  // shown at (20, 20)
        control->OnChange = [this] { ++changes; };
        window.show();
        // Until the window is exposed its first paint is still to come and would be counted in a
        // test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        control->installEventFilter(this);
        Settle();
        // What showing the window painted is thrown away, so tests count from zero.
        painted = QRegion();
        changes = 0;
    }
    // Returning false passes the event on, so the control still paints itself.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    // Repaints are queued, and handling one event may queue another, hence several rounds.
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Draws into the picture behind the control's back; the control learns of it through
    // changed().
    void Fill(QRect rect, TColor colour) {
        control->picture().canvas().setBrushColor(colour);
        control->picture().canvas().FillRect(rect);
    }

    QWidget window;
    PictureControl* control;
    QRegion painted;
    int changes = 0;
};

TEST_F(PictureControlTest, AChangeRepaintsOnlyThePixelsThatDiffer) {
    Fill(QRect(5, 6, 3, 2), clBlack);
    control->changed();
    Settle();
    EXPECT_EQ(painted, QRegion(25, 26, 3, 2));
    EXPECT_EQ(changes, 1);
    // Far from each other, each change is bounded by itself.
    painted = QRegion();
    Fill(QRect(5, 6, 3, 2), clWhite);
    Fill(QRect(40, 36, 2, 2), clBlack);
    control->changed();
    Settle();
    // Two separate rectangles: one box around both would also contain the pixels between them and
    // fail.
    EXPECT_EQ(painted, QRegion(25, 26, 3, 2) + QRegion(60, 56, 2, 2));
}

TEST_F(PictureControlTest, AChangeThatAltersNothingRepaintsNothing) {
    Fill(QRect(0, 0, 60, 40), clWhite);  // white over white
    control->changed();
    Settle();
    EXPECT_TRUE(painted.isEmpty());
    // OnChange stays silent too when no pixel differs.
    EXPECT_EQ(changes, 0);
}

TEST_F(PictureControlTest, APictureOfAnotherSizeRepaintsTheWholeControl) {
    control->assign(Bitmap(100, 80));
    Settle();
    EXPECT_EQ(painted, QRegion(control->rect()));
    EXPECT_EQ(changes, 1);
}

TEST_F(PictureControlTest, PixelsDrawnWithoutAChangeAndPaintedAreComparedAsShown) {
    Fill(QRect(1, 1, 4, 4), clBlack);
    // repaint() paints at once, so black is on the screen although changed() was not called.
    control->repaint();  // as when a window above goes away
    painted = QRegion();
    Fill(QRect(1, 1, 4, 4), clWhite);  // what changed() last saw
    control->changed();
    Settle();
    // Compared with the white it last saw, changed() would find no difference and leave the black
    // on screen; compared with what was painted, it finds the 4 by 4 square.
    EXPECT_EQ(painted, QRegion(21, 21, 4, 4));
}

TEST_F(PictureControlTest, OnlyACoveringOpaquePictureHidesWhatIsUnderIt) {
    // The attribute tells Qt that the widget fills its whole area, so nothing is drawn beneath it.
    // With a margin or a transparent picture that does not hold.
    EXPECT_FALSE(control->testAttribute(Qt::WA_OpaquePaintEvent));  // a margin shows
    control->assign(Bitmap(100, 80));
    EXPECT_TRUE(control->testAttribute(Qt::WA_OpaquePaintEvent));
    control->assign(Bitmap(130, 90));
    EXPECT_TRUE(control->testAttribute(Qt::WA_OpaquePaintEvent));
    control->setTransparent(true);
    EXPECT_FALSE(control->testAttribute(Qt::WA_OpaquePaintEvent));
}

// The last character is compared with '.' by its code: 't' is above it and gets a full stop, while
// '.', '!' and ')' are not and stay as they are. An empty text has no last character and stays
// empty.
TEST(ErrorBox, AddsAFullStopAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorBoxText("Bitmap image is not valid"), "Bitmap image is not valid.");
    EXPECT_EQ(ErrorBoxText("done."), "done.");
    EXPECT_EQ(ErrorBoxText("what!"), "what!");  // '!' sorts before '.'
    EXPECT_EQ(ErrorBoxText("(#3)"), "(#3)");    // so does ')'
    EXPECT_EQ(ErrorBoxText("Файл"), "Файл.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(ErrorBox, GuardShowsTheErrorAndEndsTheHandler) {
    QString caption, text;
    // The sink replaces the box on the screen, and the earlier one is put back before the checks.
    const ErrorSink previous = SetErrorSink([&](const QString& c, const QString& t) {
        caption = c;
        text = t;
    });
    bool after = false;
    Guarded([&] {
        throw PlatformError("JPEG error #42");
        // Stays false only if the throw left the handler at once.
        after = true;
    });
    SetErrorSink(previous);
    EXPECT_FALSE(after);
    EXPECT_EQ(caption, "Rovedaru");
    // The text reaches the sink with its full stop already added.
    EXPECT_EQ(text, "JPEG error #42.");
}

TEST(ErrorBox, TheMessageCanBeSelectedAndCopied) {
    const auto box = MakeErrorBox("Rovedaru", "Cannot open file \"/x.bmp\".", nullptr);
    EXPECT_EQ(box->windowTitle(), "Rovedaru");
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->show();
    // Cleared first, so text left over from before cannot satisfy the check below.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Cannot open file \"/x.bmp\".");
    EXPECT_TRUE(box->isVisible());  // copying does not close the box
}

}  // namespace
}  // namespace rovedaru

#include "ErrorBox.h"
#include "SpeedButton.h"
#include "TrackBar.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Key(QWidget* w, QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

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
        for (SpeedButton* s : {a, b}) {
            s->setGroupIndex(8);
            s->setAllowAllUp(true);
        }
        new QLineEdit(&parent);  // a sibling of another kind
        rec.attach(a, "a");
        rec.attach(b, "b");
    }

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
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=0", "a click, down=1"}));
    rec.events.clear();
    Click(a);  // all up is allowed: the next click raises it
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a up, down=1", "a click, down=0"}));
}

TEST_F(SpeedButtonTest, ReleaseOutsideFlipsNothingAndRunsNoClick) {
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
    QWidget elsewhere;
    SpeedButton stranger(&elsewhere);
    stranger.setGroupIndex(8);
    stranger.setDown(true);
    Click(a);
    EXPECT_TRUE(other.down());
    EXPECT_TRUE(stranger.down());
    EXPECT_FALSE(b->down());
}

TEST_F(SpeedButtonTest, PushButtonNeverStaysDown) {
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
        bar.OnChange = [this] { positions.push_back(bar.position()); };
        bar.show();
    }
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
};

TEST_F(TrackBarTest, KeyStepNotifiesOnPressAndAgainWhenTheKeyIsReleased) {
    Key(&bar, QEvent::KeyPress, Qt::Key_Right);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(positions, (std::vector<int>{34, 34}));
    positions.clear();
    Key(&bar, QEvent::KeyPress, Qt::Key_PageDown);
    EXPECT_EQ(positions, (std::vector<int>{36}));
    // At the end of the range the notifications still come.
    bar.setPosition(100);
    positions.clear();
    Key(&bar, QEvent::KeyPress, Qt::Key_Right);
    Key(&bar, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(positions, (std::vector<int>{100, 100}));
}

TEST_F(TrackBarTest, DragNotifiesEveryStepAndOnceMoreAtTheEnd) {
    const QPoint start = HandleCentre();
    Mouse(&bar, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    ASSERT_TRUE(bar.isSliderDown());
    for (int dx : {5, 10, 15})
        Mouse(&bar, QEvent::MouseMove, Qt::NoButton, start + QPoint(dx, 0), Qt::LeftButton);
    Mouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(15, 0));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_LT(positions[0], positions[1]);
    EXPECT_LT(positions[1], positions[2]);
    EXPECT_EQ(positions[3], positions[2]);  // the end of the drag, unchanged
    EXPECT_EQ(bar.position(), positions[2]);
}

TEST_F(TrackBarTest, ProgramChangesNotifyOnlyWhenThePositionMoves) {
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
}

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
    const ErrorSink previous = SetErrorSink([&](const QString& c, const QString& t) {
        caption = c;
        text = t;
    });
    bool after = false;
    Guarded([&] {
        throw PlatformError("JPEG error #42");
        after = true;
    });
    SetErrorSink(previous);
    EXPECT_FALSE(after);
    EXPECT_EQ(caption, "Rovedaru");
    EXPECT_EQ(text, "JPEG error #42.");
}

TEST(ErrorBox, TheMessageCanBeSelectedAndCopied) {
    const auto box = MakeErrorBox("Rovedaru", "Cannot open file \"/x.bmp\".", nullptr);
    EXPECT_EQ(box->windowTitle(), "Rovedaru");
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->show();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Cannot open file \"/x.bmp\".");
    EXPECT_TRUE(box->isVisible());  // copying does not close the box
}

}  // namespace
}  // namespace rovedaru

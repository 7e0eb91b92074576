// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/CallWindow.h"
#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace rovedaru {
namespace {

using test::Click;
using test::CountColour;
using MainWindowTest = test::StartedWindow;

// These tests work a started main window through its widgets and check its layout, its state, the
// font left in the picture's canvas and the pixels of the last pass. Whether a pass has run is
// read from the image's cacheKey, which changes when the image is altered. Values set from code
// are drawn at once, while key steps and typing wait for the event loop, so processEvents comes
// before their result is checked. The last tests cover the call window: what returning from it
// keeps, and how it loads and paints its bitmap.
TEST_F(MainWindowTest, StartStateAfterTheFirstActivation) {
    EXPECT_EQ(state.direction, 1);
    // The range is the area's width less the width of the text. An empty text takes nothing off,
    // so the whole width is left.
    EXPECT_EQ(part<TrackBar>("shiftXSlider")->max(),
              part<QFrame>("pictureArea")->width());  // the text was still empty
    EXPECT_EQ(part<SpeedButton>("editorButton")->y(), 34);
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the first column
    // after the button, and 5 more is the gap to the panel.
    EXPECT_EQ(part<SpeedButton>("editorButton")->geometry().right() + 1 + 5,
              part<QFrame>("colourPanel")->x());
    EXPECT_EQ(window->focusWidget(), part<TrackBar>("widthSlider"));
    // The list shows the face the lettering is drawn in, not a placeholder.
    EXPECT_EQ(part<QComboBox>("faceList")->currentText(), "Arial");
    EXPECT_EQ(part<QComboBox>("faceList")->currentIndex(), 0);
    EXPECT_EQ(
        part<PictureControl>("pictureView")->picture().canvas().font()->description().faceName(),
        "Arial");
    EXPECT_EQ(state.carry.halfLayer, 17);  // the second of two passes
    EXPECT_EQ(state.shadowColour, clGray);
    EXPECT_EQ(window->session.pictureFileName, "Zivi.bmp");
    EXPECT_EQ(window->session.strip.left, 294);
    ASSERT_TRUE(state.backdrop);
    EXPECT_EQ(state.backdrop->size(), view().size());
    EXPECT_EQ(part<QLabel>("shadowCaption")->text(),
              "Выберите цвет тени: R=0,G=0, B=0, Height= 33");
    EXPECT_GT(CountColour(view().picture(), clBlack), 500);
    EXPECT_TRUE(part<ShapeControl>("selectionFrame")->isHidden());
    // Bands and right-aligned groups.
    EXPECT_EQ(part<QFrame>("topPanel")->height(), 81);
    EXPECT_EQ(part<QFrame>("bottomPanel")->height(), 136);
    // With right() inclusive, width - 1 would touch the panel's edge; width - 2 leaves one free
    // column, and the width - 3 below leaves two.
    EXPECT_EQ(part<QGroupBox>("shadowGroup")->geometry().right(),
              part<QFrame>("topPanel")->width() - 2);
    EXPECT_EQ(part<QFrame>("colourPanel")->geometry().right(),
              part<QFrame>("bottomPanel")->width() - 3);
    EXPECT_EQ(part<TrackBar>("intensitySlider")->toolTip(), "Такси");
}

TEST_F(MainWindowTest, TheFirstPictureFollowsASizeThatArrivesLate) {
    // A window manager that maximizes only after the first picture.
    const QSize before = view().size();
    window->resize(window->size() + QSize(120, 90));
    const QSize after = view().size();
    ASSERT_EQ(after, before + QSize(120, 90));
    EXPECT_EQ(state.backdrop->size(), after);
    EXPECT_EQ(view().picture().size(), after);
    // The face, black, sits in the middle of the new picture.
    QRect face;
    const Bitmap& picture = view().picture();
    // Uniting one-pixel rectangles gives the bounding box of the black pixels: (3, 4) and (7, 9)
    // alone would give a box 5 wide and 6 high at (3, 4).
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == clBlack) face |= QRect(x, y, 1, 1);
    // The distance is the sum of both offsets. In a 600 by 400 picture a face centred at (310,
    // 215) is 10 + 15 = 25 away from the middle and passes.
    EXPECT_LE((face.center() - QPoint(after.width(), after.height()) / 2).manhattanLength(), 30)
        << face.center().x() << "," << face.center().y();
    EXPECT_EQ(part<SpeedButton>("editorButton")->geometry().right() + 1 + 5,
              part<QFrame>("colourPanel")->x());

    // After the first input the backdrop is the user's: a new size keeps it.
    QTest::keyClick(part<QLineEdit>("textEdit"), Qt::Key_A);
    window->resize(window->size() - QSize(60, 40));
    EXPECT_EQ(state.backdrop->size(), after);
}

TEST_F(MainWindowTest, DirectionButtonsFollowTheirTable) {
    // Returns the direction after each click, so a sequence shows its intermediate steps as well
    // as its end.
    auto clicks = [&](std::initializer_list<SpeedButton*> buttons) {
        std::vector<int> seen;
        for (SpeedButton* b : buttons) {
            Click(b);
            seen.push_back(state.direction);
        }
        return seen;
    };
    // The sequences share one window, and each starts where the last one ended. The first goes
    // from 1 to -1 and back to 1, the second from 1 through 0 to -1, and the third from -1 through
    // 0 to 1. So trailDownButton at 0 gives 1, even when the direction was -1 before.
    EXPECT_EQ(clicks({part<SpeedButton>("flipTrailButton"), part<SpeedButton>("flipTrailButton")}),
              (std::vector<int>{-1, 1}));
    EXPECT_EQ(clicks({part<SpeedButton>("trailDownButton"), part<SpeedButton>("flipTrailButton")}),
              (std::vector<int>{0, -1}));
    EXPECT_EQ(clicks({part<SpeedButton>("trailDownButton"), part<SpeedButton>("trailDownButton")}),
              (std::vector<int>{0, 1}));
    EXPECT_FALSE(part<SpeedButton>("flipTrailButton")->down());
}

TEST_F(MainWindowTest, SlopeSliderSetsBothShifts) {
    // In these rows dy is three times the position and dx is the same without its sign: -90 gives
    // 270 and -270, 45 gives 135 twice.
    const std::tuple<int, int, int> cases[] = {{-90, 270, -270}, {45, 135, 135}, {0, 0, 0}};
    for (auto [position, dx, dy] : cases) {
        part<TrackBar>("slopeSlider")->setPosition(position);
        EXPECT_EQ(SlopeDX(window->settings().slope), dx) << position;
        EXPECT_EQ(SlopeDY(window->settings().slope), dy) << position;
        // The font's escapement is in tenths of a degree, so a position of 45 is drawn as 450.
        EXPECT_EQ(escapement(), position * 10) << position;
    }
    part<TrackBar>("slopeSlider")->setPosition(30);
    EXPECT_EQ(
        part<PictureControl>("pictureView")->picture().canvas().font()->description().lfEscapement,
        300);
}

// Key steps that arrive while a pass runs are queued: the window takes them
// all, then draws the latest state once. A handler that comes next sees it.
TEST_F(MainWindowTest, StepsByTheUserAreDrawnOnceAsTheirLatestState) {
    TrackBar* slope = part<TrackBar>("slopeSlider");
    auto version = [&] { return picture().image().cacheKey(); };
    const qint64 before = version();
    for (int i = 0; i < 5; ++i) QTest::keyClick(slope, Qt::Key_Right);
    // The slider has taken five steps, but the picture and its font are still those of the last
    // pass until the event loop runs.
    EXPECT_EQ(version(), before);
    EXPECT_EQ(escapement(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(escapement(), 50);
    const QImage latest = picture().image().copy();
    // Moving from code draws at once. Position 5 reached this way must give the same pixels as the
    // five queued key steps.
    slope->setPosition(0);
    slope->setPosition(5);
    EXPECT_EQ(picture().image(), latest);

    // This step is still queued when the click's handler runs. The pass made by the click must
    // already use position 6, hence 60, and the event loop must not change that afterwards.
    QTest::keyClick(slope, Qt::Key_Right);
    Click(part<SpeedButton>("flipTrailButton"));
    EXPECT_EQ(escapement(), 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(escapement(), 60);
}

// Typing is taken as key steps are; a text the program sets is drawn at once.
TEST_F(MainWindowTest, TypingIsDrawnOnceAsItsLatestState) {
    auto version = [&] { return picture().image().cacheKey(); };
    QLineEdit* text = part<QLineEdit>("textEdit");
    // The third element is a function because the setting has to be read after the typing, not
    // when the table is built.
    const std::tuple<QLineEdit*, QString, std::function<QString()>> fields[] = {
        {text, "Hi", [&] { return window->settings().text; }},
        {part<QComboBox>("faceList")->lineEdit(), "Courier New",
         [&] { return window->settings().face; }}};
    for (const auto& [field, typed, setting] : fields) {
        const qint64 before = version();
        field->setFocus();
        // With everything selected, the first typed character replaces the old content, so the
        // setting can be compared with the typed text alone.
        field->selectAll();
        QTest::keyClicks(field, typed);
        EXPECT_EQ(version(), before) << typed.toStdString();
        QCoreApplication::processEvents();
        EXPECT_NE(version(), before) << typed.toStdString();
        EXPECT_EQ(setting(), typed);
    }
    const qint64 typed = version();
    // No processEvents here: the new picture must be there as soon as setText returns.
    text->setText("Other");
    EXPECT_NE(version(), typed);
}

// A text longer than a pass can draw, pasted or typed past the limit, is cut
// to the limit and told once per cut; the picture shows the cut text.
TEST_F(MainWindowTest, ATooLongTextIsCutAndTold) {
    QStringList told;
    const ErrorSink previous = SetErrorSink([&](const QString&, const QString& t) { told << t; });
    QLineEdit* text = part<QLineEdit>("textEdit");
    text->setFocus();
    text->selectAll();
    // 1 << 20 is 1048576 characters, far beyond the 4096 named in the message.
    QApplication::clipboard()->setText(QString(1 << 20, u'x'));
    QTest::keySequence(text, QKeySequence::Paste);
    // The field is already cut before the event loop runs; the picture's text is checked only
    // after it.
    EXPECT_EQ(text->text().size(), kMaxTextLength);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->shownText(), QString(kMaxTextLength, u'x'));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].toStdString(),
              "Текст слишком длинный: в поле остаются его первые 4096 знаков.");
    // End drops any selection and puts the cursor last, so the y lands just past the limit. It is
    // the character cut off, which leaves only x and brings the second message.
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Y);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->text(), QString(kMaxTextLength, u'x'));
    EXPECT_EQ(told.size(), 2);
    // A text within the limit must not add a message, so the count stays at 2.
    text->setText("Hi");
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 2);
    SetErrorSink(previous);
}

TEST_F(MainWindowTest, StyleTogglesSetTheirValuesAndRedraw) {
    // What the last pass drew with.
    auto drawn = [&] { return view().picture().canvas().font()->description(); };
    Click(part<SpeedButton>("italicButton"));
    EXPECT_EQ(drawn().lfItalic, 1);
    Click(part<SpeedButton>("italicButton"));
    EXPECT_EQ(drawn().lfItalic, 0);
    Click(part<SpeedButton>("underlineButton"));
    EXPECT_EQ(drawn().lfUnderline, 1);
    Click(part<SpeedButton>("boldButton"));
    // Bold is asked for as weight 1000. Switching it off goes back to 0, which leaves the weight
    // to the font mapper.
    EXPECT_EQ(drawn().lfWeight, 1000);
    Click(part<SpeedButton>("boldButton"));
    EXPECT_EQ(drawn().lfWeight, 0);  // not 400

    Click(part<SpeedButton>("faceOffButton"));  // face off: only the greys of the trail
    EXPECT_TRUE(part<SpeedButton>("faceOffButton")->down());
    EXPECT_EQ(CountColour(view().picture(), clBlack), 0);
    Click(part<SpeedButton>("faceOffButton"));
    EXPECT_GT(CountColour(view().picture(), clBlack), 500);
}

TEST_F(MainWindowTest, TextAndFaceControlsRedraw) {
    part<QLineEdit>("textEdit")->setText("");
    // With no text nothing is drawn over the backdrop, so the white pixels must number the whole
    // area of the picture.
    EXPECT_EQ(CountColour(view().picture(), clWhite), view().width() * view().height());
    part<QLineEdit>("textEdit")->setText("Hi");
    EXPECT_EQ(window->shownText(), "Hi");
    part<QComboBox>("faceList")->setCurrentIndex(8);
    // setCurrentIndex does not emit activated, so the signal of a user's choice is sent by hand.
    emit part<QComboBox>("faceList")->activated(8);
    EXPECT_EQ(state.fontIndex, 8);
    EXPECT_EQ(
        part<PictureControl>("pictureView")->picture().canvas().font()->description().faceName(),
        "Courier New");
    QTest::keyClicks(part<QComboBox>("faceList")->lineEdit(),
                     "x");  // "Courier Newx" names no entry
    // The index drops to -1 as soon as the name matches no entry, but the drawn font follows only
    // after the event loop has run. It then has an empty face name.
    EXPECT_EQ(state.fontIndex, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(
        part<PictureControl>("pictureView")->picture().canvas().font()->description().faceName(),
        "");
}

TEST_F(MainWindowTest, APassThatWouldChangeNothingIsNotRunAgain) {
    auto version = [&] { return picture().image().cacheKey(); };
    window->redraw();
    window->redraw();  // the layer counter has settled
    const QImage drawn = picture().image().copy();
    const qint64 settled = version();
    // The handler is called with the slider unmoved, so there is nothing new to draw and the key
    // must stay the same.
    part<TrackBar>("trailSlider")->OnChange();  // the end of a key press
    EXPECT_EQ(version(), settled);
    // Drawing on the picture or on the backdrop brings the pass back.
    part<PictureControl>("pictureView")->picture().canvas().setBrushColor(RGB(1, 2, 3));
    // Painting on the picture from outside spoils the last result. The next redraw has to notice
    // this and restore the same pixels, although no setting has changed.
    part<PictureControl>("pictureView")->picture().canvas().FillRect(QRect(0, 0, 30, 30));
    window->redraw();
    EXPECT_EQ(picture().image(), drawn);
    state.backdrop->canvas().setBrushColor(RGB(1, 2, 3));
    state.backdrop->canvas().FillRect(QRect(0, 0, 30, 30));
    window->redraw();
    // The corner is clear of the lettering, so the colour painted on the backdrop shows through
    // once the pass has run.
    EXPECT_EQ(picture().pixel(0, 0), RGB(1, 2, 3));
    // So do a control and the state.
    const qint64 filled = version();
    window->redraw();
    EXPECT_EQ(version(), filled);
    part<TrackBar>("trailSlider")->setPosition(40);
    EXPECT_NE(version(), filled);
    window->redraw();  // the layer counter follows the new trail
    window->redraw();
    const qint64 stepped = version();
    window->redraw();
    EXPECT_EQ(version(), stepped);
    // No control reports this change, so redraw itself has to find that the colour differs from
    // the one last drawn.
    state.shadowColour = RGB(200, 0, 0);
    window->redraw();
    EXPECT_NE(version(), stepped);
}

TEST_F(MainWindowTest, ReturningFromACallWindowKeepsTheWork) {
    auto* loaded = new Bitmap(50, 40);
    // The backdrop's owner takes the bitmap over here. The raw pointer is kept only to check later
    // that the same object is still in place.
    state.backdrop.reset(loaded);
    state.shadowColour = RGB(10, 20, 30);
    window->session.pictureFileName = "mine.bmp";
    // Marks the next activation as a return from the call window. It must come before the event,
    // which sendEvent delivers synchronously.
    window->noteCallWindowActive();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(window->activationCount(), 2);
    EXPECT_EQ(state.backdrop.get(), loaded);
    EXPECT_EQ(state.shadowColour, RGB(10, 20, 30));
    EXPECT_EQ(window->session.pictureFileName, "mine.bmp");
    EXPECT_EQ(window->session.strip.left, 294);  // the palette is not painted again
    // The X range follows the drawn text now.
    EXPECT_EQ(part<TrackBar>("shiftXSlider")->max(),
              part<QFrame>("pictureArea")->width() - part<PictureControl>("pictureView")
                                                         ->picture()
                                                         .canvas()
                                                         .TextExtent(window->shownText())
                                                         .width());
    // A plain activation (a dialog closing, another program) does nothing.
    QApplication::sendEvent(window.get(), &activate);
    // The return above used up the mark, so an activation without a new one leaves the count at 2.
    EXPECT_EQ(window->activationCount(), 2);
}

TEST_F(MainWindowTest, CallWindowWithoutItsPictureShowsTheErrorAndStaysOpen) {
    // The window looks for its bitmap at this fixed path, so the error can only be provoked where
    // the file is absent.
    if (QFile::exists("/2276.bmp")) GTEST_SKIP() << "the machine has /2276.bmp";
    QString shown;
    const ErrorSink previous = SetErrorSink([&](const QString&, const QString& t) { shown = t; });
    part<QAction>("callAction")->trigger();
    // Put back before the checks, since the sink refers to the local variable and the ASSERT below
    // can leave the test early.
    SetErrorSink(previous);
    // Only the start and the final full stop are compared, because the text between them is not
    // fixed by this test.
    EXPECT_TRUE(shown.startsWith("Cannot open file \"/2276.bmp\". ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith('.'));
    CallWindow* call = nullptr;
    // The action creates the window itself and hands out no pointer, so it is looked up among the
    // visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = dynamic_cast<CallWindow*>(w); c && c->isVisible()) call = c;
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->size(), QSize(380, 510));
    EXPECT_EQ(call->toolTip(), "Говорите! Я,Вас,слушаю");
    call->close();  // released on close
    // Runs the event loop for a moment, so that a deferred deletion is carried out within this
    // test.
    QTest::qWait(10);
}

TEST_F(MainWindowTest, CallWindowPaintsItsPicture) {
    QTemporaryDir dir;
    const QString file = dir.filePath("2276.bmp");
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "BMP"));
    // Lives on the stack and is destroyed at the end of the test, before its parent, which the
    // fixture holds.
    CallWindow call(window.get());
    call.load(file);
    call.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&call));
    const QImage shown = call.grab().toImage();
    // The point (5, 5) lies inside the 20 by 10 bitmap, so its colour comes from the file and not
    // from the window's background.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_THROW(call.load(dir.filePath("missing.bmp")), PlatformError);
    QFile bad(dir.filePath("bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap");
    // Closing writes out the buffered bytes, so the load below reads the whole content.
    bad.close();
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE covers
    // the case in which nothing is thrown.
    try {
        call.load(bad.fileName());
        ADD_FAILURE() << "an invalid bitmap loaded";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(), "Bitmap image is not valid");
    }
}

}  // namespace
}  // namespace rovedaru

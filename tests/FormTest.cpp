// SPDX-License-Identifier: GPL-3.0-or-later
#include "CallWindow.h"
#include "ErrorBox.h"
#include "Form1.h"
#include "StartedForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

using test::Click;
using test::CountColour;
using FormTest = test::StartedForm;

// The fixture hands over a form that has been activated once. Other tests start from these values,
// so a change here shifts what they expect.
TEST_F(FormTest, StartStateAfterTheFirstActivation) {
    EXPECT_EQ(state.Direction, 1);
    EXPECT_EQ(form->TrackBar6->max(), form->ScrollBox1->width());  // the text was still empty
    EXPECT_EQ(form->SpeedButton2->y(), 34);
    // QRect::right() is the last pixel inside, so + 1 gives the outer edge, and 5 pixels stay free
    // before Panel3.
    EXPECT_EQ(form->SpeedButton2->geometry().right() + 1 + 5, form->Panel3->x());
    EXPECT_EQ(form->focusWidget(), form->TrackBar1);
    EXPECT_EQ(form->ComboBox1->currentText(), "ComboBox1");
    EXPECT_EQ(form->ComboBox1->currentIndex(), -1);
    EXPECT_EQ(form->Image1->picture().canvas().font()->description().faceName(), "Arial");
    EXPECT_EQ(state.HalfLayer, 17);  // the second of two passes
    EXPECT_EQ(state.ShadowColor, clGray);
    EXPECT_EQ(form->formState.PictureFileName, "Zivi.bmp");
    EXPECT_EQ(form->formState.Strip.left, 294);
    ASSERT_TRUE(state.Backdrop);
    EXPECT_EQ(state.Backdrop->size(), form->Image1->size());
    EXPECT_EQ(form->Label2->text(), "Выберите цвет тени: R=0,G=0, B=0, Height= 33");
    EXPECT_GT(CountColour(form->Image1->picture(), clBlack), 500);
    EXPECT_TRUE(form->Shape1->isHidden());
    // Bands and right-aligned groups.
    EXPECT_EQ(form->Panel2->height(), 81);
    EXPECT_EQ(form->Panel1->height(), 136);
    // right() is the last pixel inside: in a panel of width 100 the group ends at pixel 98 and
    // leaves pixel 99 free, a margin of 1. Panel3 below leaves 2.
    EXPECT_EQ(form->GroupBox1->geometry().right(), form->Panel2->width() - 2);
    EXPECT_EQ(form->Panel3->geometry().right(), form->Panel1->width() - 3);
    EXPECT_EQ(form->TrackBar3->toolTip(), "Такси");
}

// The moment of the first input decides: before it, a resize makes the backdrop and the picture
// anew at the new size; after it, the backdrop keeps its size.
TEST_F(FormTest, TheFirstPictureFollowsASizeThatArrivesLate) {
    // A window manager that maximizes only after the first picture.
    const QSize before = form->Image1->size();
    form->resize(form->size() + QSize(120, 90));
    const QSize after = form->Image1->size();
    ASSERT_EQ(after, before + QSize(120, 90));
    EXPECT_EQ(state.Backdrop->size(), after);
    EXPECT_EQ(form->Image1->picture().size(), after);
    // The face, black, sits in the middle of the new picture.
    QRect face;
    // The union of one-pixel rectangles grows into the bounding box of the black pixels; starting
    // from a null rectangle, it stays null if there are none.
    const Bitmap& picture = form->Image1->picture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == clBlack) face |= QRect(x, y, 1, 1);
    EXPECT_LE((face.center() - QPoint(after.width(), after.height()) / 2).manhattanLength(), 30)
        << face.center().x() << "," << face.center().y();
    EXPECT_EQ(form->SpeedButton2->geometry().right() + 1 + 5, form->Panel3->x());

    // After the first input the backdrop is the user's: a new size keeps it.
    QTest::keyClick(form->Edit1, Qt::Key_A);
    form->resize(form->size() - QSize(60, 40));
    EXPECT_EQ(state.Backdrop->size(), after);
}

// Each list goes on from the direction the previous one left. From the start value 1, button 7
// gives -1 and then 1 again; button 8 gives 0, from which 7 leads to -1 and a second press of 8 to
// 1.
TEST_F(FormTest, DirectionButtonsFollowTheirTable) {
    auto clicks = [&](std::initializer_list<SpeedButton*> buttons) {
        std::vector<int> seen;
        for (SpeedButton* b : buttons) {
            Click(b);
            seen.push_back(state.Direction);
        }
        return seen;
    };
    EXPECT_EQ(clicks({form->SpeedButton7, form->SpeedButton7}), (std::vector<int>{-1, 1}));
    EXPECT_EQ(clicks({form->SpeedButton8, form->SpeedButton7}), (std::vector<int>{0, -1}));
    EXPECT_EQ(clicks({form->SpeedButton8, form->SpeedButton8}), (std::vector<int>{0, 1}));
    EXPECT_FALSE(form->SpeedButton7->down());
}

// Both shifts are three times the slider position, but the horizontal one without its sign: -90
// gives 270 and -270, 45 gives 135 and 135.
TEST_F(FormTest, SlopeSliderSetsBothShifts) {
    const std::tuple<int, int, int> cases[] = {{-90, 270, -270}, {45, 135, 135}, {0, 0, 0}};
    for (auto [position, dx, dy] : cases) {
        form->TrackBar5->setPosition(position);
        EXPECT_EQ(state.SlopeDX, dx) << position;
        EXPECT_EQ(state.SlopeDY, dy) << position;
    }
    form->TrackBar5->setPosition(30);
    // lfEscapement counts tenths of a degree, so 30 on the slider becomes 300.
    EXPECT_EQ(form->Image1->picture().canvas().font()->description().lfEscapement, 300);
}

TEST_F(FormTest, StyleTogglesSetTheirValuesAndRedraw) {
    Click(form->SpeedButton9);
    EXPECT_EQ(state.ItalicFlag, 1);
    EXPECT_EQ(form->Image1->picture().canvas().font()->description().lfItalic, 1);
    Click(form->SpeedButton9);
    EXPECT_EQ(state.ItalicFlag, 0);
    Click(form->SpeedButton10);
    EXPECT_EQ(state.UnderlineFlag, 1);
    Click(form->SpeedButton11);
    EXPECT_EQ(state.FontWeight, 1000);
    Click(form->SpeedButton11);
    EXPECT_EQ(state.FontWeight, 0);  // not 400

    Click(form->SpeedButton12);  // face off: only the greys of the trail
    EXPECT_TRUE(form->SpeedButton12->down());
    EXPECT_EQ(CountColour(form->Image1->picture(), clBlack), 0);
    Click(form->SpeedButton12);
    EXPECT_GT(CountColour(form->Image1->picture(), clBlack), 500);
}

TEST_F(FormTest, TextAndFaceControlsRedraw) {
    form->Edit1->setText("");
    EXPECT_EQ(CountColour(form->Image1->picture(), clWhite),
              form->Image1->width() * form->Image1->height());
    form->Edit1->setText("Hi");
    EXPECT_EQ(state.ShownText, "Hi");
    form->ComboBox1->setCurrentIndex(8);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the test emits it itself.
    emit form->ComboBox1->activated(8);
    EXPECT_EQ(state.FontIndex, 8);
    EXPECT_EQ(form->Image1->picture().canvas().font()->description().faceName(), "Courier New");
    QTest::keyClicks(form->ComboBox1->lineEdit(), "x");  // "Courier Newx" names no entry
    EXPECT_EQ(state.FontIndex, -1);
    EXPECT_EQ(form->Image1->picture().canvas().font()->description().faceName(), "");
}

// A render pass is skipped when its inputs and its result are as the last pass left them. The
// image's cacheKey() shows which happened: it changes when the pixels are altered and stays put
// when the pass is skipped.
TEST_F(FormTest, APassThatWouldChangeNothingIsNotRunAgain) {
    auto version = [&] { return picture().image().cacheKey(); };
    // One pass can change the layer counter, which is itself an input of the next, so it takes two
    // passes before a further one has nothing to do.
    form->SpeedButton5Click();
    form->SpeedButton5Click();  // the layer counter has settled
    // A deep copy, so that later drawing on the picture leaves the reference pixels alone.
    const QImage drawn = picture().image().copy();
    const qint64 settled = version();
    form->TrackBar2->OnChange();  // the end of a key press
    EXPECT_EQ(version(), settled);
    // Drawing on the picture or on the backdrop brings the pass back.
    form->Image1->picture().canvas().setBrushColor(RGB(1, 2, 3));
    form->Image1->picture().canvas().FillRect(QRect(0, 0, 30, 30));
    form->SpeedButton5Click();
    EXPECT_EQ(picture().image(), drawn);
    state.Backdrop->canvas().setBrushColor(RGB(1, 2, 3));
    state.Backdrop->canvas().FillRect(QRect(0, 0, 30, 30));
    form->SpeedButton5Click();
    EXPECT_EQ(picture().pixel(0, 0), RGB(1, 2, 3));
    // So do a control and the state.
    const qint64 filled = version();
    form->SpeedButton5Click();
    EXPECT_EQ(version(), filled);
    form->TrackBar2->setPosition(40);
    EXPECT_NE(version(), filled);
    form->SpeedButton5Click();  // the layer counter follows the new trail
    form->SpeedButton5Click();
    const qint64 stepped = version();
    form->SpeedButton5Click();
    EXPECT_EQ(version(), stepped);
    // The field is written directly, with no control or call to announce it, so the pass has to
    // find the change by looking at the state.
    state.ShadowColor = RGB(200, 0, 0);
    form->SpeedButton5Click();
    EXPECT_NE(version(), stepped);
}

TEST_F(FormTest, ReturningFromACallWindowKeepsTheWork) {
    // reset() takes ownership; the raw pointer is kept only to compare identity afterwards, which
    // shows the bitmap was neither replaced nor copied.
    auto* loaded = new Bitmap(50, 40);
    state.Backdrop.reset(loaded);
    state.ShadowColor = RGB(10, 20, 30);
    form->formState.PictureFileName = "mine.bmp";
    // Marks the next activation as the return from a call window. The mark is used up by it: the
    // second event below no longer raises the count.
    form->noteCallWindowActive();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(form->activationCount(), 2);
    EXPECT_EQ(state.Backdrop.get(), loaded);
    EXPECT_EQ(state.ShadowColor, RGB(10, 20, 30));
    EXPECT_EQ(form->formState.PictureFileName, "mine.bmp");
    EXPECT_EQ(form->formState.Strip.left, 294);  // the palette is not painted again
    // The X range follows the drawn text now.
    EXPECT_EQ(form->TrackBar6->max(),
              form->ScrollBox1->width() -
                  form->Image1->picture().canvas().TextExtent(state.ShownText).width());
    // A plain activation (a dialog closing, another program) does nothing.
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(form->activationCount(), 2);
}

TEST_F(FormTest, CallWindowWithoutItsPictureShowsTheErrorAndStaysOpen) {
    if (QFile::exists("/2276.bmp")) GTEST_SKIP() << "the machine has /2276.bmp";
    QString shown;
    // The sink refers to the local string, so the previous one is put back before the first check
    // that could leave the test.
    const ErrorSink previous = SetErrorSink([&](const QString&, const QString& t) { shown = t; });
    form->N3->trigger();
    SetErrorSink(previous);
    // Only the fixed start and the final full stop are compared; the reason between them is left
    // open.
    EXPECT_TRUE(shown.startsWith("Cannot open file \"/2276.bmp\". ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith('.'));
    CallWindow* call = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = dynamic_cast<CallWindow*>(w); c && c->isVisible()) call = c;
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->size(), QSize(380, 510));
    EXPECT_EQ(call->toolTip(), "Говорите! Я,Вас,слушаю");
    call->close();  // released on close
    // Runs the event loop for a moment, so that a deletion posted by close() can be carried out
    // inside this test.
    QTest::qWait(10);
}

TEST_F(FormTest, CallWindowPaintsItsPicture) {
    QTemporaryDir dir;
    const QString file = dir.filePath("2276.bmp");
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "BMP"));
    CallWindow call(form.get());
    call.load(file);
    call.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&call));
    const QImage shown = call.grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_THROW(call.load(dir.filePath("missing.bmp")), PlatformError);
    QFile bad(dir.filePath("bad.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap");
    // Closing writes the buffered bytes out, so load() finds the full text.
    bad.close();
    try {
        call.load(bad.fileName());
        ADD_FAILURE() << "an invalid bitmap loaded";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(), "Bitmap image is not valid");
    }
}

}  // namespace
}  // namespace rovedaru

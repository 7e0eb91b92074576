// SPDX-License-Identifier: GPL-3.0-or-later
// A text of several lines in the window: Shift+Enter in the one-line text
// field, a pasted text and the editor of the field's popup menu put line
// feeds in the lettering's text, the field shows each as the line-break mark,
// and undo takes them back as it takes typing back.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/LineBreakMark.h"
#include "app/LinesDialog.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

TEST(LineBreakMark, EachLineBreakIsOneMarkAndEachMarkALineFeed) {
    const struct {
        const char16_t* text;
        const char16_t* shown;
        const char16_t* lines;  // the shown text as the lettering's
        int cursor, shownCursor;
    } cases[] = {
        {u"one", u"one", u"one", 2, 2},
        {u"a\nb", u"a↵b", u"a\nb", 3, 3},
        {u"a\r\nb\r\n", u"a↵b↵", u"a\nb\n", 6, 4},
        {u"a\r\nb", u"a↵b", u"a\nb", 3, 2},
        {u"a\rb\n\r", u"a↵b↵↵", u"a\nb\n\n", 1, 1},
        {u"", u"", u"", 0, 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        int cursor = c.cursor;
        EXPECT_EQ(MarkedLineBreaks(text, &cursor), QString::fromUtf16(c.shown))
            << text.toStdString();
        EXPECT_EQ(cursor, c.shownCursor) << text.toStdString();
        EXPECT_EQ(UnmarkedLineBreaks(QString::fromUtf16(c.shown)), QString::fromUtf16(c.lines));
    }
}

class TextLines : public test::StartedWindow {
protected:
    void SetUp() override {
        StartedWindow::SetUp();
        // The first input ends the window's setting itself up.
        QTest::keyClick(part<TrackBar>("widthSlider"), Qt::Key_Right);
        QCoreApplication::processEvents();
        field()->setText(QStringLiteral("Две"));
    }
    QLineEdit* field() const { return part<QLineEdit>("textEdit"); }
    QString text() const { return window->settings().text; }
    void undo() { part<QAction>("undoAction")->trigger(); }
    QDialog* editor() const { return window->findChild<QDialog*>("linesDialog"); }
    void answer(QDialogButtonBox::StandardButton button) {
        editor()->findChild<QDialogButtonBox*>()->button(button)->click();
        QCoreApplication::processEvents();
    }
};

TEST_F(TextLines, ShiftEnterInTheFieldBeginsALineThatUndoTakesBackWithTheTyping) {
    QLineEdit* f = field();
    f->setFocus();
    f->end(false);
    QTest::keyClick(f, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(f, "lines");
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("Две\nlines"));
    EXPECT_EQ(f->text(), QStringLiteral("Две↵lines"));
    EXPECT_EQ(window->shownText(), text()) << "the pass drew the text of two lines";

    // Enter alone stays the field's; the keypad's Enter with Shift is a line break.
    QTest::keyClick(f, Qt::Key_Return);
    QTest::keyClick(f, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("Две\nlines\n"));
    QTest::keyClick(f, Qt::Key_Backspace);  // a mark goes as one character
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), QStringLiteral("Две\nlines"));

    undo();
    EXPECT_EQ(text(), QStringLiteral("Две"));
    EXPECT_EQ(f->text(), QStringLiteral("Две"));
}

TEST_F(TextLines, APastedTextOfSeveralLinesShowsItsBreaksAsMarks) {
    QGuiApplication::clipboard()->setText(QStringLiteral("Первая\r\nвторая\nтретья"));
    QLineEdit* f = field();
    f->setFocus();
    f->selectAll();
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->text(), QStringLiteral("Первая↵вторая↵третья"));
    EXPECT_EQ(text(), QStringLiteral("Первая\nвторая\nтретья"));
}

TEST_F(TextLines, TheFieldsMenuEndsWithAnEditorOfTheWholeText) {
    QLineEdit* f = field();
    emit f->customContextMenuRequested(QPoint(5, 5));
    auto* menu = f->findChild<QMenu*>("textMenu");
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().back(), part<QAction>("linesAction"));
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Несколько строк…"));
    menu->close();

    part<QAction>("linesAction")->trigger();
    ASSERT_TRUE(editor());
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->windowTitle(), QStringLiteral("Несколько строк"));
    auto* lines = editor()->findChild<QPlainTextEdit*>("linesEdit");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->toPlainText(), QStringLiteral("Две"));
    // Enter in the editor begins a line; a no-break space stays one.
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "lines");
    lines->insertPlainText(QStringLiteral("\u00a0вместе"));
    answer(QDialogButtonBox::Ok);
    EXPECT_EQ(text(), QStringLiteral("Две\nlines\u00a0вместе"));
    EXPECT_EQ(f->text(), QStringLiteral("Две↵lines\u00a0вместе"));
    EXPECT_EQ(window->shownText(), text());
    QTRY_VERIFY(!editor());  // gone once closed

    // Cancel keeps the text; the editor starts from the lines as they are.
    part<QAction>("linesAction")->trigger();
    auto* again = dynamic_cast<LinesDialog*>(editor());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), QStringLiteral("Две\nlines\u00a0вместе"));
    again->findChild<QPlainTextEdit*>("linesEdit")->setPlainText(QStringLiteral("другое"));
    answer(QDialogButtonBox::Cancel);
    EXPECT_EQ(text(), QStringLiteral("Две\nlines\u00a0вместе"));

    // The editor's change is one step.
    undo();
    EXPECT_EQ(text(), QStringLiteral("Две"));
}

TEST_F(TextLines, APresetsLinesShowInTheFieldAndComeBackWhole) {
    LetteringSettings s = window->settings();
    s.text = QStringLiteral("Раз\nДва\n\nТри");
    window->applySettings(s);
    EXPECT_EQ(field()->text(), QStringLiteral("Раз↵Два↵↵Три"));
    EXPECT_EQ(window->settings(), s);
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// A main window created, shown maximized and activated, for widget tests.
#pragma once

#include "WindowParts.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace rovedaru::test {

// `at` is in the widget's own coordinates; the global position is derived from it. sendEvent
// delivers straight to `w` before returning, without the event queue, so a test can check the
// result on its next line.
inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    // Qt counts the button being pressed among the held ones, so `b` is passed twice; Release
    // passes NoButton because the button is already up by then.
    SendMouse(w, QEvent::MouseButtonPress, b, at, b);
}
inline void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // A move is caused by no button. The default `held` makes it a left-button drag; pass
    // Qt::NoButton for plain hovering.
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, at, held);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, b, at, Qt::NoButton);
}
inline void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
    // Integer halves: a 25 x 24 widget is clicked at (12, 12).
    const QPoint at(w->width() / 2, w->height() / 2);
    Press(w, at, b);
    Release(w, at, b);
}

inline int CountColour(const Bitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.pixel(x, y) == c;
    return n;
}

// Answers the dialogs from a script: each entry is the colour confirmed, or
// nothing for a cancel.
class ScriptedDialogs : public Dialogs {
public:
    // Answers are used up front first, one per call. Once the queue is empty each further call is
    // a cancel, the same as a queued nothing.
    std::deque<std::optional<TColor>> colors;
    std::vector<TColor> openedOn;
    std::optional<TColor> chooseColor(TColor current) override {
        openedOn.push_back(current);
        // `auto` makes a copy of the front entry, so the answer outlives the pop_front below.
        auto answer = colors.empty() ? std::nullopt : colors.front();
        if (!colors.empty()) colors.pop_front();
        return answer;
    }

    // Works as `colors` does, with each request recorded even when the answer is a cancel.
    std::deque<std::optional<SaveAnswer>> saves;
    std::vector<SaveRequest> saveRequests;
    std::optional<SaveAnswer> savePicture(const SaveRequest& request) override {
        saveRequests.push_back(request);
        auto answer = saves.empty() ? std::nullopt : saves.front();
        if (!saves.empty()) saves.pop_front();
        return answer;
    }

    std::deque<std::optional<SaveAnswer>> opens;
    std::vector<OpenRequest> openRequests;
    std::optional<SaveAnswer> openPicture(const OpenRequest& request) override {
        openRequests.push_back(request);
        auto answer = opens.empty() ? std::nullopt : opens.front();
        if (!opens.empty()) opens.pop_front();
        return answer;
    }

    // Restore when true; each start that finds a dead window's copy asks.
    bool restoreAnswer = false;
    int restoreAsked = 0;
    bool restoreWork() override {
        ++restoreAsked;
        return restoreAnswer;
    }

    // One standing answer for every call, not a queue: replacing is confirmed unless a test sets
    // this to false.
    bool replaceAnswer = true;
    std::vector<QString> replaceAsked;
    bool confirmReplace(const QString& path) override {
        replaceAsked.push_back(path);
        return replaceAnswer;
    }
};

class StartedWindow : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(state);
        // Set before the window is shown, so that a dialog asked for from then on gets a scripted
        // answer.
        window->setDialogs(&dialogs);
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Exposure and activation are separate events, so both are awaited; qWaitFor runs the
        // event loop until the count rises or 5000 ms pass.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->activationCount() > 0; }, 5000));
    }

    // The window's part named `name`, and the most used one, the picture.
    template <class T>
    T* part(const char* name) const {
        return test::Part<T>(*window, name);
    }
    PictureControl& view() const { return *part<PictureControl>("pictureView"); }
    const Bitmap& picture() { return view().picture(); }
    // The slope the last pass drew with, in tenths of a degree.
    int escapement() { return view().picture().canvas().font()->description().lfEscapement; }

    // Members are destroyed in reverse order, so `window` must stay last: it goes while the state
    // and dialogs it was given still exist.
    RenderState state;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

}  // namespace rovedaru::test

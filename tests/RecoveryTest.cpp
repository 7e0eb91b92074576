// SPDX-License-Identifier: GPL-3.0-or-later
// The window's recovery copy: written once its passes settle, offered back
// by the next window after a crash, which then draws the same picture.
#include "StartedWindow.h"
#include "app/RecoveryCopy.h"
#include "app/RecoveryFolders.h"
#include "app/UserSettings.h"
#include "picture/Backdrop.h"
#include "platform/TextMask.h"
#include "platform/widgets/ErrorBox.h"
#include "render/Preset.h"
#include "render/RenderPass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rovedaru::test {
namespace {

class Recovery : public testing::Test {
protected:
    Recovery() { QDir(RecoveryRoot()).removeRecursively(); }
    ~Recovery() override {
        SetErrorSink(previous);
        QDir(RecoveryRoot()).removeRecursively();
    }

    // A window started as the program starts it, answering from `dialogs`.
    std::unique_ptr<MainWindow> Start(RenderState& state, bool off = false) {
        auto window = std::make_unique<MainWindow>(state);
        window->setDialogs(&dialogs);
        if (off) window->turnOffRecovery();
        window->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->activationCount() > 0; }, 5000));
        return window;
    }

    // Works in a window as a person would: a photo loaded, the lettering
    // stamped into it, settings changed, a face picked with the eyedropper;
    // then waits for the copy of it all.
    void Work(MainWindow& window) {
        window.loadPicture(QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/testorig.jpg"));
        window.copySelection();
        Part<TrackBar>(window, "trailSlider")->setPosition(25);
        Part<QLineEdit>(window, "textEdit")->setText(QStringLiteral("Спасено"));
        auto* view = Part<PictureControl>(window, "pictureView");
        Press(view, {30, 30});
        Release(view, {30, 30});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (window.recoveryFolder().isEmpty()) return false;
                try {
                    const RecoveredWork work = ReadRecoveryCopy(window.recoveryFolder());
                    return work.state.faces.size() == 1 &&
                           work.state.settings.text == QStringLiteral("Спасено");
                } catch (const RecoveryError&) {
                    return false;
                }
            },
            10000));
    }

    // What a window that died leaves: its copy, with nobody holding its lock.
    QString LeaveDead(const QString& folder, const QString& name = QStringLiteral("dead")) {
        const QString dead = RecoveryRoot() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(dead));
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(folder + u'/' + name, dead + u'/' + name));
        return dead;
    }

    ScriptedDialogs dialogs;
    QStringList errors;
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
};

TEST_F(Recovery, RestoreBringsBackTheSamePictureAndDiscardRemovesTheCopy) {
    RenderState firstState;
    auto first = Start(firstState);
    Work(*first);
    const QString folder = first->recoveryFolder();
    const QImage drawn = first->picture().picture().image().copy();
    const LetteringSettings settings = first->settings();
    const QString dead = LeaveDead(folder);
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "a clean exit leaves its copy";
    EXPECT_EQ(dialogs.restoreAsked, 0);

    dialogs.restoreAnswer = true;
    RenderState secondState;
    auto second = Start(secondState);
    EXPECT_EQ(dialogs.restoreAsked, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(second->picture().picture().image(), drawn);
    EXPECT_EQ(second->settings(), settings);
    EXPECT_FALSE(second->history().canUndo());
    // The copy is the new window's own from now on.
    EXPECT_EQ(second->recoveryFolder(), dead);
    const QString deadAgain = LeaveDead(dead, QStringLiteral("dead-again"));
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(dead));

    dialogs.restoreAnswer = false;
    RenderState thirdState;
    auto third = Start(thirdState);
    EXPECT_EQ(dialogs.restoreAsked, 2);
    EXPECT_NE(third->picture().picture().image(), drawn);
    EXPECT_FALSE(QFileInfo::exists(deadAgain)) << "Discard leaves the copy";
    third.reset();

    // Nothing is left to ask about.
    RenderState fourthState;
    auto fourth = Start(fourthState);
    EXPECT_EQ(dialogs.restoreAsked, 2);
}

TEST_F(Recovery, TheKeyThatAnsweredTheQuestionDrawsNothingAgain) {
    RenderState firstState;
    auto first = Start(firstState);
    Work(*first);
    const QImage drawn = first->picture().picture().image().copy();
    LeaveDead(first->recoveryFolder());
    first.reset();

    // Return pressed on the question: its release comes to the window's
    // focused slider, which never saw the press. A pass drawn for it would
    // lay the face in the eyedropper's colour over the old one's edges.
    dialogs.restoreAnswer = true;
    RenderState secondState;
    auto second = Start(secondState);
    ASSERT_EQ(dialogs.restoreAsked, 1);
    QWidget* focused = second->focusWidget();
    ASSERT_NE(dynamic_cast<TrackBar*>(focused), nullptr);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focused, &release);
    QApplication::processEvents();
    EXPECT_EQ(second->picture().picture().image(), drawn);
}

TEST_F(Recovery, FacesDrawnInARunAreNotTakenUntilTheyRest) {
    RenderState s;
    auto window = Start(s);
    Work(*window);
    // The eyedropper picked again and again, a little faster than the
    // picture counts as settled: across two of the copy's looks, none takes
    // a face of the run.
    auto* view = Part<PictureControl>(*window, "pictureView");
    auto faces = [&] { return ReadRecoveryCopy(window->recoveryFolder()).state.faces.size(); };
    for (int i = 0; i < 10; ++i) {
        Press(view, {40 + i * 10, 40});
        Release(view, {40 + i * 10, 40});
        QTest::qWait(500);
        ASSERT_EQ(faces(), 1u) << "after face " << i + 2;
    }
    // At rest the copy follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return faces() == 11u; }, 5000));
}

// A restored window draws its pass with the text masks' canvas as a new
// program has it; the window that died had drawn other texts on it first.
TEST(RecoveredPass, APassAfterOthersDrawsWhatAFreshProgramDraws) {
    // Texts with a glyph in colour, ringed and bent around: what a
    // silhouette painted on the canvas must be taken off it again.
    LetteringSettings s =
        ParsePreset(QByteArrayLiteral("# Rovedaru lettering settings\n"
                                      "face = \"\"\n"
                                      "size = 25\n"
                                      "trail-colour = #787878\n"
                                      "face-colour = #ffa5a8\n"
                                      "outline = 18\n"
                                      "outline-around = face\n"
                                      "shadow-opacity = 58\n"
                                      "shadow-x = -198\n"
                                      "shadow-y = 7\n"
                                      "arc = 360\n"
                                      "line-spacing = 104\n"));
    const PassCarry carry{34, 17, 33, 5, 255, 165, 168, 13290186};
    const PassTarget target{QSize(1276, 784), 1.0, true};
    const std::unique_ptr<Bitmap> backdrop = MakeBlankBackdrop(target.picture);
    auto pass = [&](const LetteringSettings& settings) {
        PassCarry c = carry;
        Bitmap picture;
        (void)RenderPass(settings, c, target, backdrop.get(), picture);
        return picture.image().copy();
    };
    const LetteringSettings last = [&] {
        LetteringSettings l = s;
        l.width = 399;
        l.text = QStringLiteral("abc שלו vedaru 123\nनमस्ते 😀न");
        return l;
    }();
    TextMask::ReleaseCanvas();
    const QImage fresh = pass(last);
    for (const int width : {100, 150, 200})
        for (const char* text : {"Привет", "Rovedaru", "Длинная строка текста", "ЁЖЗ ёжз", "x",
                                 "Title 2027", "✓ mixed текст", "مرحبا بالعالم", "abc שלום 123",
                                 "नमस्ते 😀", "abc שלו vedaru 123\nनमस्ते 😀", "abc שלו v 123"}) {
            s.width = width;
            s.text = QString::fromUtf8(text);
            (void)pass(s);
        }
    EXPECT_TRUE(pass(last) == fresh) << "the canvas kept a silhouette of an earlier text";
}

TEST_F(Recovery, ABandWhoseReleaseWentElsewhereIsNotLeftInThePicture) {
    RenderState s;
    auto window = Start(s);
    Work(*window);
    const QImage drawn = window->picture().picture().image().copy();
    // A band dragged over the picture, its release taken by a box that
    // opened meanwhile: the window sees the pointer move on, no button held.
    // The copy has no band to give back, so the picture keeps none either.
    Part<SpeedButton>(*window, "selectButton")->setDown(true);
    auto* view = Part<PictureControl>(*window, "pictureView");
    Press(view, {40, 40});
    Move(view, {120, 90});
    Move(view, {160, 120});
    ASSERT_NE(window->picture().picture().image(), drawn);
    Move(view, {200, 150}, Qt::NoButton);
    Move(view, {240, 180}, Qt::NoButton);
    EXPECT_EQ(window->picture().picture().image(), drawn);
    EXPECT_FALSE(window->session.mouseHeld);
}

TEST_F(Recovery, ALiveWindowsCopyIsNotOffered) {
    RenderState firstState;
    auto first = Start(firstState);
    Work(*first);
    RenderState secondState;
    auto second = Start(secondState);
    EXPECT_EQ(dialogs.restoreAsked, 0);
    EXPECT_TRUE(QFileInfo::exists(first->recoveryFolder() + QStringLiteral("/state")));
}

TEST_F(Recovery, ADamagedCopyIsSetAsideWithAWord) {
    const QString dead = RecoveryRoot() + QStringLiteral("/dead");
    ASSERT_TRUE(QDir().mkpath(dead));
    QFile state(dead + QStringLiteral("/state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("rovedaru-recovery 1\nblack-and-wh");
    state.close();
    RenderState s;
    auto window = Start(s);
    EXPECT_EQ(dialogs.restoreAsked, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              "Работа, не сохранённая при прошлом закрытии, не восстанавливается: копия "
              "повреждена: она обрывается. Её копия отложена в " +
                  dead + ".damaged.");
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(dead + ".damaged/state"));
    // A copy set aside is not looked at again.
    window.reset();
    errors.clear();
    RenderState again;
    window = Start(again);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Recovery, TurnedOffNothingIsWrittenNorAsked) {
    RenderState firstState;
    auto first = Start(firstState);
    Work(*first);
    const QString dead = LeaveDead(first->recoveryFolder());
    first.reset();
    // By the command line's switch, and by the user's settings.
    RenderState offState;
    auto off = Start(offState, true);
    UserSettings().setValue("recovery", false);
    RenderState keyState;
    auto byKey = Start(keyState);
    for (MainWindow* w : {off.get(), byKey.get()}) {
        w->loadPicture(QStringLiteral(ROVEDARU_TEST_DATA "/jpeg/testorig.jpg"));
        Part<TrackBar>(*w, "trailSlider")->setPosition(25);
    }
    QTest::qWait(4500);
    UserSettings().remove("recovery");
    EXPECT_EQ(dialogs.restoreAsked, 0);
    EXPECT_TRUE(off->recoveryFolder().isEmpty());
    EXPECT_TRUE(byKey->recoveryFolder().isEmpty());
    EXPECT_EQ(QDir(RecoveryRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"dead"}));
}

}  // namespace
}  // namespace rovedaru::test

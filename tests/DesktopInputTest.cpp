// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartedWindow.h"
#include "WindowParts.h"
#include "app/PastedPicture.h"
#include "formats/BmpWriter.h"
#include "formats/PngWriter.h"
#include "platform/widgets/ErrorBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace rovedaru {
namespace {

using test::ScriptedDialogs;

// Tests how pictures reach the window from the desktop: dropped, pasted, loaded through the menu
// or by shortcut. The fixture sends drag events to the picture view, answers file dialogs from a
// script and collects error messages in a list instead of showing them. Successful routes are
// compared with an ordinary load of the same picture, failed ones with a snapshot taken before.
// Other tests start two windows in turn to see which dialog settings last, and the final two check
// the clipboard reader and the real dialogs without the fixture.
QString Data(const QString& name) { return QStringLiteral(ROVEDARU_TEST_DATA "/") + name; }

// Left half red, right half blue.
Bitmap Halves(QSize size) {
    Bitmap b(size.width(), size.height());
    b.canvas().setBrushColor(RGB(255, 0, 0));
    b.canvas().FillRect(QRect(0, 0, size.width() / 2, size.height()));
    b.canvas().setBrushColor(RGB(0, 0, 255));
    // This rectangle starts at the middle and reaches past the right edge, so an odd last column
    // turns blue as well. In a 40 wide picture columns 0 to 19 are red and 20 to 39 blue.
    b.canvas().FillRect(QRect(size.width() / 2, 0, size.width(), size.height()));
    return b;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file is closed as f goes out of scope, so the bytes are on disk before the caller opens
    // the path.
    return f.fileName();
}

// Limits instead of exact values, since stretching a picture may blend its pixels.
bool Reddish(TColor c) { return GetRValue(c) > 200 && GetBValue(c) < 60; }
bool Bluish(TColor c) { return GetBValue(c) > 200 && GetRValue(c) < 60; }

// The platform's own spelling of the keys, which is what the button tips are compared with.
QString Keys(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); }

// Settings go to a folder of the test's own while it lives.
class SettingsIn {
public:
    explicit SettingsIn(const QString& folder) {
        const QString file =
            QSettings(QSettings::IniFormat, QSettings::UserScope, "rovedaru", "rovedaru")
                .fileName();
        // QSettings has no call that tells its current path, so it is worked out from a file name:
        // cfg/rovedaru/rovedaru.ini loses the file, then the folder, and leaves cfg, the form
        // setPath takes.
        previous_ = QFileInfo(QFileInfo(file).path()).path();  // above rovedaru/rovedaru.ini
        // setPath affects QSettings objects made from now on, so this has to come before the
        // window under test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
    // Runs on an early return from a failed ASSERT too, so later tests get the former folder back.
    ~SettingsIn() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, previous_); }

private:
    QString previous_;
};

class DesktopInput : public test::StartedWindow {
protected:
    void SetUp() override {
        StartedWindow::SetUp();
        // A fatal failure in the base SetUp leaves that function alone, so without this check the
        // code below could use a window that was not made.
        if (HasFatalFailure()) return;
        // Window shortcuts work in the active window only.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The tip belongs to the whole application; one left on the screen would spoil the next
        // test's check that none is visible.
        QToolTip::hideText();  // it lingers a moment
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    }
    // The sink points into this object, so it is taken out before errors is destroyed.
    ~DesktopInput() override { SetErrorSink(previous); }

    // Drags the URLs over the picture and drops them when the drag is taken;
    // returns whether it was.
    bool Drop(const QList<QUrl>& urls) {
        // Lives until the function returns, as both events hold a pointer to it.
        QMimeData data;
        data.setUrls(urls);
        // Text always comes along, so taking a drag has to depend on the URLs.
        data.setText(QStringLiteral("dragged"));
        const QPointF at(view().width() / 2, view().height() / 2);
        const auto actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(part<PictureControl>("pictureView"), &enter);
        // A refused drag gets no drop, as on a real desktop.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(part<PictureControl>("pictureView"), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the source keeps its file
        QApplication::processEvents();                 // the handler runs after the drop
        return true;
    }
    void Load(const QString& file) {
        // Replaces any answers still waiting, so the action below gets this file.
        dialogs.opens = {Dialogs::SaveAnswer{file, 1}};
        part<QAction>("loadAction")->trigger();
    }
    // The focus is set first because the focused widget may claim a key before the window's
    // shortcut does; the assertion makes sure that it arrived.
    void PressOn(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, key, modifiers);
    }

    // Everything a failed load or paste must leave alone.
    struct Snapshot {
        // The address shows a backdrop that was replaced, even by one with equal pixels; the
        // pixels show one that was painted over in place.
        const Bitmap* backdrop;
        QImage backdropPixels, picture;
    };
    Snapshot Take() {
        // copy() duplicates the pixels, so later drawing cannot reach the snapshot.
        return {state.backdrop.get(), state.backdrop->image().copy(), picture().image().copy()};
    }
    void ExpectUnchanged(const Snapshot& s) {
        EXPECT_EQ(state.backdrop.get(), s.backdrop);
        EXPECT_EQ(state.backdrop->image(), s.backdropPixels);
        EXPECT_EQ(picture().image(), s.picture);
    }

    QStringList errors;
    // Runs while the fixture is being built, so errors raised during SetUp are collected as well.
    // errors is declared above it and therefore already exists.
    ErrorSink previous = SetErrorSink([this](const QString&, const QString& t) { errors << t; });
    QTemporaryDir dir;
};

TEST_F(DesktopInput, ADroppedFileBecomesTheBackdropAsALoadedOneDoes) {
    const QString file = WriteFile(dir, "halves.png", EncodePng(Halves({40, 20})));
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(file)}));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const QSize area = view().size();
    ASSERT_EQ(state.backdrop->size(), area);  // stretched over the area
    EXPECT_TRUE(Reddish(state.backdrop->pixel(5, 5)));
    EXPECT_TRUE(Bluish(state.backdrop->pixel(area.width() - 5, area.height() - 5)));
    // Loading also puts the picture on the clipboard, at the size of the view and not of the file.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), area);
    EXPECT_EQ(window->session.pictureFileName, file);
    EXPECT_FALSE(QToolTip::isVisible());  // one file needs no word
    const QImage dropped = state.backdrop->image().copy();

    Load(file);
    // The same file through the menu must give exactly the pixels the drop gave.
    EXPECT_EQ(state.backdrop->image(), dropped);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DesktopInput, ABadDroppedFileShowsItsErrorAndChangesNothing) {
    const QString bad = WriteFile(dir, "broken.png", "not a picture at all");
    const Snapshot before = Take();
    // The drag is taken because it carries a local file; what the file holds is found out after
    // the drop.
    ASSERT_TRUE(Drop({QUrl::fromLocalFile(bad)}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("PNG image is not valid")) << errors[0].toStdString();
    ExpectUnchanged(before);
}

TEST_F(DesktopInput, ADragWithoutALocalFileIsNotTaken) {
    const Snapshot before = Take();
    EXPECT_FALSE(Drop({QUrl("https://example.org/picture.png")}));
    // No URLs at all, just the text that Drop adds.
    EXPECT_FALSE(Drop({}));
    // Lets a handler that was queued by mistake run before the checks that nothing happened.
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    ExpectUnchanged(before);
}

TEST_F(DesktopInput, SeveralDroppedFilesLoadTheFirstAndSaySo) {
    const QString first = WriteFile(dir, "first.png", EncodePng(Halves({40, 20})));
    const QString second = WriteFile(dir, "second.png", "not read");
    // The web address is not counted, which leaves 3 files. The second is no picture and the third
    // is never written here, yet no error comes, so neither was opened.
    ASSERT_TRUE(Drop({QUrl("https://example.org/a.png"), QUrl::fromLocalFile(first),
                      QUrl::fromLocalFile(second), QUrl::fromLocalFile(Data("missing.png"))}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(Reddish(state.backdrop->pixel(5, 5)));
    EXPECT_EQ(window->session.pictureFileName, first);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Загружен первый файл из 3: first.png");
}

TEST_F(DesktopInput, APastedPictureBecomesTheBackdropAsALoadedOneDoes) {
    const QByteArray png = EncodePng(Halves({40, 20}));
    Load(WriteFile(dir, "halves.png", png));
    const QImage loaded = state.backdrop->image().copy();
    // Takes the loaded picture away again, so the paste has to bring it back.
    part<QAction>("clearAction")->trigger();  // Clear
    ASSERT_NE(state.backdrop->image(), loaded);

    auto* data = new QMimeData;
    data->setData("image/png", png);
    // Mirrored, it has blue on the left; taking it instead of the PNG would fail the comparison.
    data->setImageData(Halves({40, 20}).image().mirrored(true, false));  // not the one taken
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    part<QAction>("pasteAction")->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(state.backdrop->image(), loaded);
    // As after a load, the picture went on to the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), view().size());
}

TEST_F(DesktopInput, PastingWithoutAPictureIsAnErrorThatChangesNothing) {
    QGuiApplication::clipboard()->setText("only text");
    const Snapshot before = Take();
    part<QAction>("pasteAction")->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "There is no picture on the clipboard.");
    ExpectUnchanged(before);
    // A failed paste must not put the window's picture on the clipboard either.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "only text");
}

TEST_F(DesktopInput, ShortcutsReachTheirCommandsAndLeaveTextFieldsTheirOwnKeys) {
    PressOn(part<TrackBar>("widthSlider"), Qt::Key_O, Qt::ControlModifier);
    // No answer is queued; the recorded request is enough to show that the shortcut arrived.
    EXPECT_EQ(dialogs.openRequests.size(), 1u);
    PressOn(part<TrackBar>("widthSlider"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    // With text on the clipboard first, the image found below must come from the copy.
    QGuiApplication::clipboard()->setText("before");
    PressOn(part<TrackBar>("widthSlider"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), view().size());
    QGuiApplication::clipboard()->setImage(Halves({40, 20}).image());
    PressOn(part<TrackBar>("widthSlider"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Reddish(state.backdrop->pixel(5, 5)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    // In a text field Ctrl+V pastes text; the window's other keys still work.
    auto* data = new QMimeData;
    data->setText("Pasted");
    // The clipboard offers text and a picture together, so the focused field decides which one is
    // used.
    data->setImageData(Halves({40, 20}).image().mirrored(true, false));
    QGuiApplication::clipboard()->setMimeData(data);
    const Snapshot before = Take();
    part<QLineEdit>("textEdit")->clear();
    PressOn(part<QLineEdit>("textEdit"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(part<QLineEdit>("textEdit")->text(), "Pasted");
    // The editable list of faces has to keep Ctrl+V for itself just as the text field does.
    part<QComboBox>("faceList")->setEditText("");
    PressOn(part<QComboBox>("faceList"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(part<QComboBox>("faceList")->currentText(), "Pasted");
    EXPECT_EQ(state.backdrop.get(), before.backdrop);
    EXPECT_EQ(state.backdrop->image(), before.backdropPixels);
    // Ctrl+O means nothing to a text field and goes through to the window, making the second
    // request.
    PressOn(part<QLineEdit>("textEdit"), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    // Ctrl+Q is the exit button's: the window closes, and the program's
    // message loop ends with status 0.
    ASSERT_TRUE(window->isVisible());
    // Comes last because it closes the window that the other keys need.
    PressOn(part<TrackBar>("widthSlider"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopInput, TheMenuAndTheButtonTipsShowTheShortcuts) {
    const auto menu = part<QMenu>("pictureMenu")->actions();
    ASSERT_GE(menu.size(), 8);
    EXPECT_EQ(menu[6], part<QAction>("pasteAction"));
    EXPECT_EQ(menu[7], part<QAction>("effectsAction"));
    EXPECT_EQ(part<QAction>("pasteAction")->text(), "Вставить картинку");
    EXPECT_EQ(part<QAction>("effectsAction")->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_EQ(part<QAction>("loadAction")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(part<QAction>("exitAction")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(part<QAction>("pasteAction")->shortcut(), QKeySequence("Ctrl+V"));

    SpeedButton* copy = part<SpeedButton>("copyButton");
    EXPECT_EQ(copy->toolTip(), "Копирование выделенного фрагмента");  // the hint as it was
    const QString shown = copy->toolTip() + '\n' + Keys(QKeySequence("Ctrl+Shift+C"));
    // The shortcut goes on a line of its own below the hint, and toolTip() itself stays unchanged.
    EXPECT_EQ(copy->shownToolTip(), shown);
    EXPECT_EQ(part<SpeedButton>("saveButton")->toolTip(), "");
    // With an empty hint the shortcut stands alone, without a line break before it.
    EXPECT_EQ(part<SpeedButton>("saveButton")->shownToolTip(), Keys(QKeySequence("Ctrl+S")));
    EXPECT_EQ(part<SpeedButton>("exitButton")->shownToolTip(), Keys(QKeySequence("Ctrl+Q")));
    // This button has no shortcut to add, so both texts are equal.
    EXPECT_EQ(part<SpeedButton>("italicButton")->shownToolTip(),
              part<SpeedButton>("italicButton")->toolTip());

    // Sending the help event shows the tip at once, without waiting for the mouse to rest.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), copy->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(copy, &hover);
    EXPECT_EQ(QToolTip::text(), shown);
}

TEST_F(DesktopInput, TheDialogFoldersAndTheOpenFilterAreKeptForTheNextRun) {
    QTemporaryDir config, pictures, saves;
    // Declared before both windows, so they are destroyed while the settings still go to the
    // test's folder.
    const SettingsIn settings(config.path());
    const QString picture = WriteFile(pictures, "p.png", EncodePng(Halves({40, 20})));
    auto start = [](RenderState& s, ScriptedDialogs& d) {
        auto window = std::make_unique<MainWindow>(s);
        window->setDialogs(&d);
        window->showMaximized();
        // EXPECT again, since this function returns the window; the wait gives the window time to
        // become active.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->activationCount() > 0; }, 5000));
        return window;
    };
    {
        // This scope ends the first run: its window, state and dialogs are gone before the second
        // starts, so what the second knows comes from the settings.
        RenderState s;
        ScriptedDialogs d;
        const auto first = start(s, d);
        d.opens = {Dialogs::SaveAnswer{picture, 3}};
        test::Part<QAction>(*first, "loadAction")->trigger();
        d.saves = {Dialogs::SaveAnswer{saves.filePath("out"), 2}};
        test::Part<QAction>(*first, "saveShortcut")->trigger();
        ASSERT_EQ(d.saveRequests.size(), 1u);
        EXPECT_EQ(d.saveRequests[0].folder, "");  // nothing kept yet
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(QFile::exists(config.filePath("rovedaru/rovedaru.ini")));

    RenderState s;
    ScriptedDialogs d;
    const auto second = start(s, d);
    // No answers are queued for the second run; the tests read what each dialog was asked to start
    // with.
    test::Part<QAction>(*second, "loadAction")->trigger();
    test::Part<QAction>(*second, "saveShortcut")->trigger();
    ASSERT_EQ(d.openRequests.size(), 1u);
    EXPECT_EQ(d.openRequests[0].folder, pictures.path());
    // The 3 chosen in the first run's open dialog comes back.
    EXPECT_EQ(d.openRequests[0].filterIndex, 3);
    EXPECT_EQ(d.openRequests[0].fileName, "dd.jpg");
    ASSERT_EQ(d.saveRequests.size(), 1u);
    EXPECT_EQ(d.saveRequests[0].folder, saves.path());
    EXPECT_EQ(d.saveRequests[0].fileName, "Virovira");
    // The save dialog keeps its folder but not its filter: the first run chose 2, and this one
    // starts at 1 again.
    EXPECT_EQ(d.saveRequests[0].filterIndex, 1);
}

// The platform's part: what it takes from the clipboard, and where its
// dialogs start.
TEST(ClipboardPicture, TakesPngThenBmpThenTheImageAndNothingElse) {
    QImage green(2, 2, QImage::Format_ARGB32);
    green.fill(Qt::transparent);
    green.setPixel(0, 0, qRgb(0, 255, 0));
    // Makes fresh clipboard data each time. An empty array leaves its format out, while the green
    // image is always offered.
    auto offer = [&](const QByteArray& png, const QByteArray& bmp) {
        auto* data = new QMimeData;
        if (!png.isEmpty()) data->setData("image/png", png);
        if (!bmp.isEmpty()) data->setData("image/bmp", bmp);
        data->setImageData(green);
        QGuiApplication::clipboard()->setMimeData(data);
        return PictureFromClipboard();
    };
    // Single pixels cut from the left and right columns. With a colour of its own for each source,
    // the result tells which one was taken.
    const Bitmap red(Halves({2, 2}).image().copy(0, 0, 1, 1));
    const Bitmap blue(Halves({2, 2}).image().copy(1, 0, 1, 1));
    EXPECT_EQ(offer(EncodePng(red), EncodeBmp(blue)).pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(offer({}, EncodeBmp(blue)).pixel(0, 0), RGB(0, 0, 255));
    const Bitmap image = offer({}, {});
    EXPECT_EQ(image.pixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(image.pixel(1, 1), clWhite);  // transparency laid over white

    QGuiApplication::clipboard()->setText("text");
    try {
        (void)PictureFromClipboard();
        // Reached only when the call above did not throw.
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.message(), "There is no picture on the clipboard.");
    }
}

TEST(QtDialogsStart, ARelativeNameStartsInTheGivenFolder) {
    QTemporaryDir folder;
    QWidget parent;
    QtDialogs dialogs(&parent);
    QStringList shown;
    QTimer look;
    // The dialog calls below block in a loop of their own. The timer runs inside that loop, notes
    // the folder and dismisses the dialog; without it the test would wait for a user.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Canonical on both sides, because the temporary folder may be reached through a
            // symbolic link.
            shown << dialog->directory().canonicalPath();
            dialog->reject();
        }
    });
    look.start(10);
    Dialogs::OpenRequest open;
    open.fileName = "dd.jpg";
    open.folder = folder.path();
    // A rejected dialog gives no answer.
    EXPECT_FALSE(dialogs.openPicture(open));
    Dialogs::SaveRequest save;
    save.fileName = "Virovira";
    save.folder = folder.path();
    EXPECT_FALSE(dialogs.savePicture(save));
    const QString expected = QDir(folder.path()).canonicalPath();
    // Two entries: one for the open dialog, one for the save dialog.
    EXPECT_EQ(shown, QStringList({expected, expected}));
}

}  // namespace
}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control, its layout and the event handlers.
#pragma once

#include "app/PassCache.h"
#include "app/SessionState.h"
#include "app/UndoHistory.h"
#include "picture/Selection.h"
#include "platform/VectorScene.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/PictureControl.h"
#include "platform/widgets/ShapeControl.h"
#include "platform/widgets/SpeedButton.h"
#include "platform/widgets/TrackBar.h"
#include "render/LetteringSettings.h"
#include "render/RenderPass.h"
#include "render/SettingsTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace rovedaru {

class AnimationDialog;
class EffectsPanel;

class MainWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    explicit MainWindow(RenderState& state, QWidget* parent = nullptr);
    ~MainWindow() override;  // a clean exit: the recovery copy goes

    // Handlers, named after what they do.
    void activated();
    // The render pass; the style toggles and the selection button run it
    // directly, the text fields and the sliders through redrawSoon() when the
    // user types in or moves them.
    void redraw();
    void redrawSoon();
    // Runs the pass a user's step still waits for, if any.
    void settle();
    void faceChosen();
    void flipTrail();
    void toggleTrailDown();
    void startEditor();
    void exit();  // closes the window as a close request does
    void call();
    void quitAtOnce();  // ends the program before any queued event runs
    // Colour choice
    void paletteMouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void paletteMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void paletteMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void colourFieldMouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void colourFieldMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void colourFieldMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The picture: the eyedropper, the selection band and frame, and output
    void pictureMouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void pictureMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void pictureMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void selectButtonMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void frameMouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void frameMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void frameMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void copySelection();
    void save();
    void copyLettering();  // the lettering alone to the clipboard
    // Picture import, Clear and black-and-white mode
    void load();
    // Reads and decodes the file and makes it the backdrop as Load does;
    // an error raised on the way leaves everything as it was.
    void loadPicture(const QString& path);
    // The same for a file chosen in the open dialog or handed to the
    // program: the open dialog starts there next time.
    void openPicture(const QString& path);
    // Drops, paste and the window's shortcuts
    void dropFiles(const QStringList& paths, QPoint at);
    void pastePicture();  // the clipboard's picture as the backdrop
    void clear();
    void toggleBlackAndWhite();
    void trackBand(int x, int y);
    // The effects panel shown beside the window, or brought to the front.
    void showEffects();
    void showAnimation();
    // Presets: the settings saved to a .rovedaru file and loaded back; a
    // loaded preset sets every control and draws once.
    void saveSettings();
    void loadSettings();
    // A preset file the person picks, where the settings dialogs last were;
    // nothing when cancelled.
    [[nodiscard]] std::optional<QString> choosePresetFile();
    void applySettings(const LetteringSettings& settings);
    // The preset file's settings applied as loading settings does, the
    // preset dialogs starting at it next time.
    void openPreset(const QString& path);
    // The shell command that draws the picture as Save writes it (the
    // settings that differ from the defaults, the size and the backdrop),
    // and the same put on the clipboard.
    [[nodiscard]] QString commandLine() const;
    void copyCommandLine();
    // The text in an editor of several lines; OK puts the edited text in the
    // text field, whose lines it shows with the line-break mark.
    void editLines();
    // Steps back and forward over the settings and the backdrop.
    void undo();
    void redo();
    [[nodiscard]] const UndoHistory& history() const { return history_; }
    // The picture at the screen's device pixel ratio, for showing only: the
    // logical picture is what is picked from, copied and saved.
    // After a pass: the same pass at the ratio, from the carry before it.
    // The text that pass drew; none before the first pass.
    [[nodiscard]] QString shownText() const {
        return shownPass_.any ? shownPass_.settings.text : QString();
    }
    void showPassAtRatio(const LetteringSettings& settings, const PassCarry& before,
                         const PassTarget& target);
    // The face drawn over the picture and over what is shown of it.
    void drawFaceShown();
    // A rubber band inverted on the picture and on what is shown of it.
    void drawBandShown(QPoint a, QPoint b);
    // Everything drawn at the ratio drawn again, for a screen of another ratio.
    void followScreenRatio();
    // The frame's bounds as stored, in the picture control's coordinates.
    [[nodiscard]] const FrameBounds& frameBounds() const { return frameBounds_; }
    void setFrameBounds(const FrameBounds& bounds);

    // The shadow caption, and the next file of the series with its toggle down.
    void showShade();
    void saveSeriesFrame();

    // The recovery copy of the work, kept while the window lives and offered
    // back at the next start after a crash; none with --no-recovery, nor
    // with recovery=false in the user's settings. Turned off before the
    // first activation, it is neither asked about nor written.
    void turnOffRecovery() { recoveryOff_ = true; }
    // This window's copy's folder; empty while it has none.
    [[nodiscard]] QString recoveryFolder() const;
    // A clean exit's end of the copy, for a way out that skips destructors.
    void finishRecovery();

    // Tests answer the dialogs through their own implementation.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    // A call window of this program became active; the next activation of
    // this window is a return to it.
    void noteCallWindowActive() { returningFromCallWindow_ = true; }
    [[nodiscard]] int activationCount() const { return activations_; }
    // Runs `work` in the first activation, once it has laid the start's
    // backdrop and colours and before its passes, which then draw what the
    // work set; at once after it.
    void startWith(std::function<void()> work);

    RenderState& state;
    SessionState session;

    // The lettering's settings as the controls and the state hold them.
    [[nodiscard]] LetteringSettings settings() const;

    // The picture as the window holds it, for whoever draws it elsewhere.
    [[nodiscard]] PictureControl& picture() const { return *pictureView; }

    TColorDialog colourDialog;
    struct SaveDialogState {
        QString title;  // set with the window, in its language
        QString fileName;
        int filterIndex = 1;
        QString initialDir;  // kept between runs
    } saveDialog;
    struct OpenDialogState {
        QString fileName = QStringLiteral("dd.jpg");
        int filterIndex = 1;  // kept between runs, as is the folder
        QString initialDir;
    } openDialog;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    Qt::MouseButtons moveButtons_;  // those the last mouse move had held
    void paintEvent(QPaintEvent* e) override;

private:
    // Top band
    QFrame* topPanel;
    QLineEdit* textEdit;
    QComboBox* faceList;
    QGroupBox* shadowGroup;
    QLabel* shadowCaption;
    PictureControl* shadowPalette;
    SpeedButton* italicButton;
    SpeedButton* underlineButton;
    SpeedButton* boldButton;
    SpeedButton* faceOffButton;
    SpeedButton* blackAndWhiteButton;
    SpeedButton* ownScaleButton;
    SpeedButton* seriesButton;
    SpeedButton* flipTrailButton;
    SpeedButton* trailDownButton;

    // Picture area
    QFrame* pictureArea;
    PictureControl* pictureView;
    ShapeControl* selectionFrame;
    QMenu* pictureMenu;
    QAction* loadAction;
    QAction* clearAction;
    QAction* callAction;
    QAction* reportAction;
    QAction* exitAction;
    QAction* copyLetteringAction;
    QAction* pasteAction;
    QAction* effectsAction;  // opens the effects panel; Ctrl+E
    QAction* saveSettingsAction;
    QAction* loadSettingsAction;
    QAction* copyCommandAction;
    QAction* undoAction;  // Ctrl+Z
    QAction* redoAction;  // Ctrl+Shift+Z, Ctrl+Y
    QAction* animationAction;
    QAction* linesAction;  // the text field's popup menu: editLines()
    EffectsPanel* effectsPanel;
    AnimationDialog* animationDialog = nullptr;  // made when first asked for
    // Window shortcuts of the buttons; loadAction and pasteAction serve as their own.
    QAction* saveShortcut;
    QAction* copyShortcut;
    QAction* exitShortcut;

    // Bottom band
    QFrame* bottomPanel;
    TrackBar* widthSlider;
    TrackBar* trailSlider;
    TrackBar* intensitySlider;
    TrackBar* shiftYSlider;
    TrackBar* slopeSlider;
    TrackBar* shiftXSlider;
    TrackBar* heightSlider;
    TrackBar* sizeSlider;
    QLabel* widthLabel;
    QLabel* trailLabel;
    QLabel* intensityLabel;
    QLabel* shiftXLabel;
    QLabel* slopeLabel;
    QLabel* shiftYLabel;
    QLabel* heightLabel;
    QLabel* sizeLabel;
    SpeedButton* saveButton;
    SpeedButton* selectButton;
    SpeedButton* copyButton;
    SpeedButton* exitButton;
    SpeedButton* editorButton;
    QFrame* colourPanel;
    QLabel* faceColourLabel;
    PictureControl* colourField;
    QLabel* colourFieldLabel;

    void createTopBand();
    void createPictureArea();
    void createBottomBand();
    void wire();
    void wireDesktopInput();
    void wireTextLines();
    // Shift+Enter in the text field puts a line break in the text.
    [[nodiscard]] bool takeTextFieldKey(const QKeyEvent& e);
    // The dialogs' folders and the open filter, from and to the user's settings.
    void restoreDialogFolders();
    void rememberOpenDialog() const;
    void rememberSaveDialog() const;
    // A new picture as the backdrop: stretched to the picture area, or at its
    // own scale with the proportional toggle down; then copied and drawn over.
    void takeBackdrop(const Bitmap& picture);
    void layOut();
    void placeEditorButton();
    void setShiftRange();
    void followStartSize();
    // What the window's pass draws on: the picture control, and whether the
    // window's size test lets the caption take the sliders.
    [[nodiscard]] PassTarget passTarget() const;

    // The frame as a rectangle of picture pixels; raises an error for an
    // empty frame.
    [[nodiscard]] QRect selectedRect() const;
    // The frame while selecting is on; nothing means the whole picture.
    [[nodiscard]] std::optional<QRect> selection() const;
    // The lettering alone (RenderLettering), and the part of it that is
    // written or copied: the frame while selecting, else its ink box and
    // margin.
    [[nodiscard]] Bitmap letteringAlone() const;
    [[nodiscard]] QRect letteringCut(const Bitmap& lettering) const;
    // The same lettering as shapes, cut to `cut`.
    [[nodiscard]] VectorScene letteringShapes(QRect cut) const;
    void drawPassAtRatio(double ratio);
    void showColoursAtRatio();
    void setButtonGlyphs();
    // How the shown picture came about since the last pass: the pass's
    // inputs and the faces drawn over it since, and the picture it matches.
    struct ShownPass {
        LetteringSettings settings;
        PassCarry before;
        PassTarget target;
        std::vector<TColor> faces;
        qint64 pictureKey = 0;
        bool any = false;
        QElapsedTimer drawn;  // since the pass, or the last face over it, was drawn
    } shownPass_;
    // The backdrop scaled for the display pass, made again when it changes.
    Bitmap scaledBackdrop_;
    const Bitmap* scaledBackdropOf_ = nullptr;
    qint64 scaledBackdropKey_ = 0;
    double scaledBackdropRatio_ = 0;
    double glyphRatio_ = 0;
    Qt::CursorShape frameCursor_ = Qt::PointingHandCursor;
    FrameBounds frameBounds_;
    QtDialogs qtDialogs_{this};
    Dialogs* dialogs_ = &qtDialogs_;
    bool returningFromCallWindow_ = false;
    bool firstActivationQueued_ = false;
    int activations_ = 0;
    std::vector<std::function<void()>> startWork_;
    // The sliders that hold a lettering setting, each with its row.
    std::vector<std::pair<TrackBar*, const Setting*>> settingSliders_;
    PassCache passCache_;
    bool redrawWaiting_ = false;
    bool textTyped_ = false;  // the text's next change is the user's own edit
    // The face list's names: the window's forty, then the installed families.
    QStringList faceNames_;
    // The steps, and the state the last change left (what the next change
    // records to go back to).
    UndoHistory history_;
    WindowStep lastStep_;
    bool stepsStarted_ = false;
    bool restoring_ = false;
    const void* stepControl_ = nullptr;  // the control whose change the next pass draws
    [[nodiscard]] WindowStep currentStep(const LetteringSettings& settings) const;
    void noteStep(const LetteringSettings& settings);
    void restoreStep(const WindowStep& step);
    void showUndoState();
    // While the controls take a preset's values, their changes draw nothing.
    bool redrawHeld_ = false;
    // Where the preset dialogs start: the last preset's name and folder.
    struct {
        QString fileName = QStringLiteral("lettering.rovedaru");
        QString folder;
    } presetDialog_;
    // Gives the text masks' canvas back once the passes have paused.
    QTimer canvasRelease_;
    // On a screen of another ratio a step shows the screen's pass first; the
    // picture's own pass is put off until the steps pause or the picture is
    // read, and then drawn from the carry the step began with.
    QTimer putOffPass_;
    void drawPutOffPass(const LetteringSettings& chosen, PassCarry carry, const PassTarget& target,
                        const Bitmap* backdrop, const QString& caption);

    // The recovery copy (MainWindowRecovery.cpp): a dead window's offered at
    // the first activation, then this window's kept once its passes settle.
    struct Recovery;
    struct RecoveryEnd {  // defined where Recovery is
        void operator()(Recovery* recovery) const;
    };
    std::unique_ptr<Recovery, RecoveryEnd> recovery_;
    bool recoveryOff_ = false;
    void startRecovery();
    void offerRecovery();
    void keepRecoveryCopy();
};

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: every control, its layout and the event handlers.
#pragma once

#include "Dialogs.h"
#include "FormState.h"
#include "LetteringSettings.h"
#include "PictureControl.h"
#include "RenderPass.h"
#include "Selection.h"
#include "ShapeControl.h"
#include "SpeedButton.h"
#include "TrackBar.h"

#include <QCoreApplication>
#include <QWidget>

#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;

namespace rovedaru {

class TForm1 : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    explicit TForm1(RenderState& state, QWidget* parent = nullptr);

    // Handlers, named after the control and event they serve.
    void FormCreate();
    void FormActivate();
    void SpeedButton5Click();  // the render pass
    void Edit1Change();
    void ComboBox1Change();
    void TrackBar5Change();
    void TrackBar9Change();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void N3Click();
    void N5Click();
    // Colour choice
    void Image2MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image2MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Image2MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image3MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image3MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Image3MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The picture: the eyedropper, the selection band and frame, and output
    void Image1MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Image1MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void SeparatMouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Shape1MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Shape1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Shape1MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void SpeedButton1Click();
    void SpeedButton6Click();
    void N6Click();  // the lettering alone to the clipboard
    // Picture import, Clear and black-and-white mode
    void N1Click();
    // Reads and decodes the file and makes it the backdrop as Load does;
    // an error raised on the way leaves everything as it was.
    void loadPicture(const QString& path);
    // Drops, paste and the window's shortcuts
    void Image1DropFiles(const QStringList& paths, QPoint at);
    void N7Click();  // the clipboard's picture as the backdrop
    void N2Click();
    void SpeedButton13Click();
    void TrackRubberBand(int x, int y);
    // The picture at the screen's device pixel ratio, for showing only: the
    // logical picture is what is picked from, copied and saved.
    // After a pass: the same pass at the ratio, from the values before it.
    void showPassAtRatio(const RenderValues& before, const PassControls& controls);
    // The face drawn over the picture and over what is shown of it.
    void drawFaceShown();
    // A rubber band inverted on the picture and on what is shown of it.
    void drawBandShown(QPoint a, QPoint b);
    // Everything drawn at the ratio drawn again, for a screen of another ratio.
    void followScreenRatio();
    // The frame's bounds as stored, in the picture control's coordinates.
    [[nodiscard]] const FrameBounds& shapeBounds() const { return shapeBounds_; }
    void setShapeBounds(const FrameBounds& bounds);

    // Unit routines that reach the controls.
    void ShowShade();
    void SaveSequenceFrame();

    // Tests answer the dialogs through their own implementation.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    // A call window of this program became active; the next activation of
    // this window is a return to it.
    void noteCallWindowActive() { returningFromCallWindow_ = true; }
    [[nodiscard]] int activationCount() const { return activations_; }

    RenderState& state;
    FormState formState;

    // The lettering's settings as the controls and the state hold them.
    [[nodiscard]] LetteringSettings settings() const;

    // Top band
    QFrame* Panel2;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    PictureControl* Image2;
    SpeedButton* SpeedButton9;
    SpeedButton* SpeedButton10;
    SpeedButton* SpeedButton11;
    SpeedButton* SpeedButton12;
    SpeedButton* SpeedButton13;
    SpeedButton* SpeedButton14;
    SpeedButton* SpeedButton15;
    SpeedButton* SpeedButton7;
    SpeedButton* SpeedButton8;

    // Picture area
    QFrame* ScrollBox1;
    PictureControl* Image1;
    ShapeControl* Shape1;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QAction* N7;
    // Window shortcuts of the buttons; N1 and N7 serve as their own.
    QAction* SaveShortcut;
    QAction* CopyShortcut;
    QAction* ExitShortcut;

    // Bottom band
    QFrame* Panel1;
    TrackBar* TrackBar1;
    TrackBar* TrackBar2;
    TrackBar* TrackBar3;
    TrackBar* TrackBar4;
    TrackBar* TrackBar5;
    TrackBar* TrackBar6;
    TrackBar* TrackBar8;
    TrackBar* TrackBar9;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label13;
    SpeedButton* SpeedButton6;
    SpeedButton* Separat;
    SpeedButton* SpeedButton1;
    SpeedButton* SpeedButton4;
    SpeedButton* SpeedButton2;
    QFrame* Panel3;
    QLabel* Label3;
    PictureControl* Image3;
    QLabel* Label6;

    TColorDialog ColorDialog1;
    struct TSavePictureDialog {
        QString Title;  // set with the window, in its language
        QString FileName;
        int FilterIndex = 1;
        QString InitialDir;  // kept between runs
    } SavePictureDialog1;
    struct TOpenPictureDialog {
        QString FileName = QStringLiteral("dd.jpg");
        int FilterIndex = 1;  // kept between runs, as is the folder
        QString InitialDir;
    } OpenPictureDialog1;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void createTopBand();
    void createPictureArea();
    void createBottomBand();
    void wire();
    void wireDesktopInput();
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
    [[nodiscard]] PassControls readControls() const;

    // The frame as a rectangle of picture pixels; raises an error for an
    // empty frame.
    [[nodiscard]] QRect selectedRect() const;
    // The frame while selecting is on; nothing means the whole picture.
    [[nodiscard]] std::optional<QRect> selection() const;
    // The lettering as shown, alone on a transparent background, cut to the
    // frame while selecting is on, else to its ink and a margin.
    [[nodiscard]] Bitmap letteringOnly() const;
    void drawPassAtRatio(double ratio);
    void showColoursAtRatio();
    void setButtonGlyphs();
    // How the shown picture came about since the last pass: the pass's
    // inputs and the faces drawn over it since, and the picture it matches.
    struct ShownPass {
        RenderValues before;
        PassControls controls;
        std::vector<TColor> faces;
        qint64 pictureKey = 0;
        bool any = false;
    } shownPass_;
    // The backdrop scaled for the display pass, made again when it changes.
    Bitmap scaledBackdrop_;
    const Bitmap* scaledBackdropOf_ = nullptr;
    qint64 scaledBackdropKey_ = 0;
    double scaledBackdropRatio_ = 0;
    double glyphRatio_ = 0;
    Qt::CursorShape shapeCursor_ = Qt::PointingHandCursor;
    FrameBounds shapeBounds_;
    QtDialogs qtDialogs_{this};
    Dialogs* dialogs_ = &qtDialogs_;
    bool returningFromCallWindow_ = false;
    bool firstActivationQueued_ = false;
    int activations_ = 0;
};

}  // namespace rovedaru

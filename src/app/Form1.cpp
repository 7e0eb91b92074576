// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and layout of the main window's controls.
#include "Form1.h"

#include "ColourField.h"
#include "FaceNames.h"
#include "Glyphs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>

namespace rovedaru {

namespace {

// Design sizes at 96 dpi.
constexpr int kTopBandHeight = 81;
// layOut keeps both bands at these heights and gives the rest to the picture area: a window height
// of 570 leaves 570 - 81 - 136 = 353.
constexpr int kBottomBandHeight = 136;
constexpr int kGroupBoxWidth = 301;
constexpr int kPanel3Width = 113;

// A design font: a negative height is the character height in pixels.
QFont DesignFont(const QString& family, int height, bool bold = false) {
    QFont font(family);
    // setPixelSize accepts only sizes above zero, so -11 has to become 11; a positive height
    // passed in would be refused by Qt.
    font.setPixelSize(-height);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect bounds, const QFont& font,
                  Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    label->setFont(font);
    label->setAlignment(align);
    return label;
}

// Turns a design rectangle into a slider: {68, 61, 249, 14} is placed at y 59 with height 18, so
// the inner 14 rows stay where the design has them.
TrackBar* MakeTrackBar(QWidget* parent, QRect bounds, SettingRange range, int selStart,
                       int selEnd) {
    auto* bar = new TrackBar(parent);
    // The design height is 14 with a border of 2 on each side.
    bar->setGeometry(bounds.adjusted(0, -2, 0, 2));
    bar->setRange(range.min, range.max);
    bar->setValue(range.start);
    bar->setSelection(selStart, selEnd);
    return bar;
}

SpeedButton* MakeButton(QWidget* parent, QRect bounds, int group, const QString& hint,
                        std::vector<QPixmap> glyphs) {
    auto* button = new SpeedButton(parent);
    button->setGeometry(bounds);
    button->setGroupIndex(group);
    button->setAllowAllUp(true);
    button->setToolTip(hint);
    button->setGlyphs(glyphs);
    return button;
}

}  // namespace

// The order matters: the create calls fill the control pointers, which have no value before, so
// the tab order and the wiring come after them. The first picture is not made here; paintEvent
// queues FormActivate for that. The render state is held by reference and must outlive the form.
TForm1::TForm1(RenderState& s, QWidget* parent) : QWidget(parent), state(s) {
    setWindowTitle(QStringLiteral("Rovedaru"));
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), -11));
    setAutoFillBackground(true);
    createTopBand();
    createPictureArea();
    createBottomBand();
    // Sized once the controls exist, since resizeEvent runs layOut over all three bands.
    setGeometry(188, 111, 825, 570);  // client area of the 833 x 600 window

    // Tab order: bottom band, top band, picture area.
    QWidget* order[] = {TrackBar1, TrackBar2, TrackBar3, TrackBar5, TrackBar4,
                        TrackBar6, TrackBar8, TrackBar9, Edit1,     ComboBox1};
    // Ten controls make nine links; the bound i + 1 keeps order[i + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    wire();
    wireDesktopInput();
    // Input anywhere in the program ends the start backdrop's following of
    // the window's size.
    qApp->installEventFilter(this);
    SavePictureDialog1.Title = tr("Сохранить как... все люди");
    restoreDialogFolders();
    FormCreate();
}

void TForm1::createTopBand() {
    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setLineWidth(1);

    Edit1 = new QLineEdit(QStringLiteral("Введите текст"), Panel2);
    Edit1->setGeometry(8, 8, 505, 32);
    Edit1->setFont(DesignFont(QStringLiteral("MS Sans Serif"), -19));

    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setGeometry(8, 52, 181, 24);
    ComboBox1->setFont(DesignFont(QStringLiteral("Arial"), -13, true));
    ComboBox1->setEditable(true);
    // Text typed into the box is free input; NoInsert keeps Enter from adding it to the list of
    // faces.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(FaceNames());
    // Filling an empty combo box selects its first item, so the selection is cleared here. That
    // also empties the edit field, which is why setEditText has to come afterwards.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("ComboBox1"));

    // No geometry is given here: the box hangs on the right edge, so layOut places it for each
    // window width.
    GroupBox1 = new QGroupBox(Panel2);
    Label2 = MakeLabel(GroupBox1, tr("Выберите цвет тени"), QRect(4, 7, 114, 14),
                       DesignFont(QStringLiteral("Arial"), -11, true));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // the caption outgrows its design width
    // Overrides the width of 114 given above. ShowShade later puts other text into this label,
    // which has to fit as well.
    Label2->setMinimumWidth(290);
    Image2 = new PictureControl(GroupBox1);
    Image2->setGeometry(2, 24, 297, 53);

    const Glyphs& g = TheGlyphs();
    SpeedButton9 = MakeButton(Panel2, {192, 52, 21, 21}, 3, tr("Наклонный шрифт"), g.italic);
    SpeedButton10 = MakeButton(Panel2, {216, 52, 21, 21}, 4, tr("Подчеркивание"), g.underline);
    SpeedButton11 = MakeButton(Panel2, {240, 52, 21, 21}, 5, tr("Жирный"), g.bold);
    SpeedButton12 =
        MakeButton(Panel2, {264, 52, 21, 21}, 6, tr("Отключить лицевой цвет"), g.faceOff);
    SpeedButton13 = MakeButton(Panel2, {292, 48, 25, 25}, 7, tr("Чёрно белый режим"), g.blackWhite);
    SpeedButton14 =
        MakeButton(Panel2, {320, 48, 25, 25}, 8, tr("Пропорциональная загрузка"), g.proportional);
    // Shares group 8 with SpeedButton14, while SpeedButton9 to SpeedButton13 each have a group of
    // their own.
    SpeedButton15 = MakeButton(Panel2, {348, 48, 25, 25}, 8, tr("Запись последовательности файлов"),
                               g.sequence);
    SpeedButton7 =
        MakeButton(Panel2, {428, 50, 41, 21}, 0, tr("Изменить направление тени"), g.leftRight);
    SpeedButton8 =
        MakeButton(Panel2, {472, 44, 21, 33}, 0, tr("Изменить направление тени"), g.upDown);
}

// Builds the controls without sizing the frame or the picture; layOut stretches Image1 over the
// inside of ScrollBox1.
void TForm1::createPictureArea() {
    ScrollBox1 = new QFrame(this);
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(2);

    Image1 = new PictureControl(ScrollBox1);
    Image1->setCenter(true);

    // The selection frame is a control of its own above the picture.
    Shape1 = new ShapeControl(Image1);
    Shape1->setCursor(Qt::PointingHandCursor);
    Shape1->setToolTip(QStringLiteral("Shape1"));
    setShapeBounds(FrameBounds{});
    Shape1->hide();

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(tr("Загрузить"));
    N2 = PopupMenu1->addAction(tr("Очистить"));
    N3 = PopupMenu1->addAction(tr("Позвонить"));
    N4 = PopupMenu1->addAction(tr("Сообщить"));
    N5 = PopupMenu1->addAction(tr("Выход"));
    N6 = PopupMenu1->addAction(tr("Копировать только надпись"));
    N7 = PopupMenu1->addAction(tr("Вставить картинку"));
}

// Most controls keep their design coordinates at any window width. Panel3 follows the right edge
// through layOut, and SpeedButton2 follows Panel3 through placeEditorButton.
void TForm1::createBottomBand() {
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    const QFont labelFont = DesignFont(QStringLiteral("Arial"), -15, true);
    Label7 = MakeLabel(Panel1, tr("Интенсивность"), {8, 18, 111, 18}, labelFont);
    Label9 = MakeLabel(Panel1, tr("Наклон"), {8, 38, 55, 18}, labelFont);
    Label4 = MakeLabel(Panel1, tr("Ширина"), {8, 60, 58, 18}, labelFont);
    Label5 = MakeLabel(Panel1, tr("Шлейф"), {8, 84, 56, 18}, labelFont);
    Label13 = MakeLabel(Panel1, tr("Размер"), {320, 18, 54, 18}, labelFont);
    Label12 = MakeLabel(Panel1, tr("Высота"), {320, 42, 55, 18}, labelFont);
    Label8 = MakeLabel(Panel1, QStringLiteral("X"), {352, 64, 10, 18}, labelFont);
    Label10 = MakeLabel(Panel1, QStringLiteral("Y"), {576, 82, 10, 18}, labelFont);

    // Created in tab order.
    TrackBar1 = MakeTrackBar(Panel1, {68, 61, 249, 14}, kWidthRange, 10, 200);
    TrackBar2 = MakeTrackBar(Panel1, {68, 85, 249, 14}, kTrailRange, -50, 50);
    TrackBar3 = MakeTrackBar(Panel1, {120, 19, 197, 14}, kIntensityRange, 1, 40);
    TrackBar5 = MakeTrackBar(Panel1, {68, 39, 249, 14}, kSlopeRange, -45, 45);
    TrackBar4 = MakeTrackBar(Panel1, {380, 84, 189, 14}, kShiftYRange, -100, 100);
    // This range is only the start: setShiftRange later sets the maximum to the picture area's
    // width less the text's width, so 825 and 300 give 525.
    TrackBar6 = MakeTrackBar(Panel1, {380, 64, 189, 14}, kShiftXRange, -200, 200);
    TrackBar8 = MakeTrackBar(Panel1, {380, 41, 189, 14}, kHeightRange, 10, 300);
    TrackBar9 = MakeTrackBar(Panel1, {376, 17, 193, 14}, kSizeRange, 0, 100);

    const Glyphs& g = TheGlyphs();
    SpeedButton6 = MakeButton(Panel1, {64, 104, 117, 30}, 0, QString(), g.save);
    Separat = MakeButton(Panel1, {264, 104, 117, 30}, 1, tr("Выделение"), g.selection);
    SpeedButton1 =
        MakeButton(Panel1, {384, 104, 137, 30}, 0, tr("Копирование выделенного фрагмента"), g.copy);
    SpeedButton4 = MakeButton(Panel1, {524, 104, 69, 30}, 0, QString(), g.exit);
    // The position is provisional. With a window width of 825, Panel3 stands at x 710, and
    // placeEditorButton moves this button to x 710 - 65 - 5 = 640 and y 66 - 32 = 34.
    SpeedButton2 = MakeButton(Panel1, {614, 26, 65, 65}, 0,
                              tr("Редактор I_View. Должен находится в каталоге с "
                                 "программой \\view\\i_view32.exe"),
                              g.editor);
    SpeedButton2->setCursor(Qt::PointingHandCursor);

    Panel3 = new QFrame(Panel1);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setLineWidth(1);
    // Created before the panel's other children, so Label3, Image3 and Label6 lie above it. Its
    // height of 132 is the band's 136 less the 4 that layOut takes off for the panel.
    auto* caption = new QLabel(QStringLiteral("Panel3"), Panel3);
    caption->setGeometry(0, 0, kPanel3Width, 132);
    caption->setAlignment(Qt::AlignCenter);
    Label3 = MakeLabel(Panel3, tr("Лицевой цвет"), {4, 1, 102, 18}, labelFont,
                       Qt::AlignLeft | Qt::AlignTop);
    Image3 = new PictureControl(Panel3);
    Image3->setGeometry(1, 21, 111, 90);
    // The mouse handlers of Image3 pick their colours from this very picture, so replacing it
    // changes what can be chosen.
    Image3->assign(MakeColourField());
    Image3->setTransparent(true);
    Label6 = MakeLabel(Panel3, tr("лицо / фон"), {21, 115, 73, 13},
                       DesignFont(QStringLiteral("MS Sans Serif"), -11, true));
    Label6->setWordWrap(false);
    Label6->adjustSize();
    // The real width is known only after adjustSize, so the x of 21 above is dropped: a caption 73
    // wide goes to (113 - 73) / 2 = 20. A translated caption is centred the same way.
    Label6->move((kPanel3Width - Label6->width()) / 2, 115);
}

// Works from the current size and the constants alone, so it can run on any resize and in any
// number.
void TForm1::layOut() {
    const int w = width(), h = height();
    Panel2->setGeometry(0, 0, w, kTopBandHeight);
    Panel1->setGeometry(0, h - kBottomBandHeight, w, kBottomBandHeight);
    // Below 81 + 136 = 217 pixels of window height the difference turns negative; max holds the
    // picture area at height 0.
    ScrollBox1->setGeometry(0, kTopBandHeight, w,
                            std::max(0, h - kTopBandHeight - kBottomBandHeight));
    // Read after ScrollBox1 has its new size, as it is that size less the 2 pixel frame on each
    // side. The resulting size of Image1 is what the blank backdrop takes in FormActivate and
    // followStartSize.
    const QRect client = ScrollBox1->contentsRect();
    Image1->setGeometry(client);
    // Right-aligned groups: inside the bevels of their bands.
    GroupBox1->setGeometry(w - 1 - kGroupBoxWidth, 1, kGroupBoxWidth, kTopBandHeight - 2);
    // The offsets equal the bands' line widths, 1 for Panel2 and 2 for Panel1. At a width of 825
    // the group box starts at 825 - 1 - 301 = 523 and this panel at 825 - 2 - 113 = 710.
    Panel3->setGeometry(w - 2 - kPanel3Width, 2, kPanel3Width, kBottomBandHeight - 4);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Has to precede followStartSize, which compares the backdrop with Image1's new size and, if
    // they differ while the start backdrop is in use, makes a new one and renders.
    layOut();
    followStartSize();
}

}  // namespace rovedaru

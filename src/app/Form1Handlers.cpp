// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass as the window runs it, the text and style controls, and
// the wiring of every control to its handler.
#include "ErrorBox.h"
#include "FaceNames.h"
#include "Form1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <tuple>
#include <utility>

namespace rovedaru {

namespace {

// What a pass reads of the state, the backdrop by its identity and version
// (an image's cache key changes with every write access). The bindings name
// every member, so that a new member breaks the build until it is listed.
auto StateKeyOf(const RenderState& s) {
    static_assert(sizeof(RenderState) == sizeof(RenderValues) + sizeof(s.Backdrop),
                  "a new member of RenderState belongs in the key");
    const auto& [shadowColor, faceColor, layerColor, shadeR, shadeG, shadeB, shiftX, shiftY,
                 slopeDY, slopeDX, direction, trailLength, intensity, layer, halfLayer, fontIndex,
                 italicFlag, underlineFlag, fontWeight, shownText] =
        static_cast<const RenderValues&>(s);
    const Bitmap* b = s.Backdrop.get();
    return std::make_tuple(shadowColor, faceColor, layerColor, shadeR, shadeG, shadeB, shiftX,
                           shiftY, slopeDY, slopeDX, direction, trailLength, intensity, layer,
                           halfLayer, fontIndex, italicFlag, underlineFlag, fontWeight, shownText,
                           b, b ? std::as_const(*b).image().cacheKey() : 0);
}
using StateKey = decltype(StateKeyOf(std::declval<const RenderState&>()));

auto ControlsKeyOf(const PassControls& c) {
    const auto& [shiftX, shiftY, text, faceOff, imageClient, shade, font, scale] = c;
    const auto& [trailPosition, intensityPosition, imageOuter, formOuter] = shade;
    const auto& [size, height, width, slope, faceList] = font;
    return std::make_tuple(shiftX, shiftY, text, faceOff, imageClient, trailPosition,
                           intensityPosition, imageOuter, formOuter, size, height, width, slope,
                           faceList, scale);
}
using ControlsKey = decltype(ControlsKeyOf(std::declval<const PassControls&>()));

// The picture as the pass left it: its pixels by version, and its canvas.
auto PictureKeyOf(Bitmap& picture) {
    const Canvas& canvas = picture.canvas();
    return std::make_tuple(std::as_const(picture).image().cacheKey(), canvas.brushStyle(),
                           canvas.brushColor(), canvas.fontColor(), canvas.font().get());
}
using PictureKey = decltype(PictureKeyOf(std::declval<Bitmap&>()));

// The last pass. One that left the state as it found it gives the same
// state, picture and caption again from the same controls, backdrop and
// picture, so it is not run again: a key's release repeats the pass of its
// press, and every move over the colour field asks for one.
class LastPass : public QObject {
public:
    using QObject::QObject;

    [[nodiscard]] bool repeats(const RenderState& s, const PassControls& c, Bitmap& picture) const {
        return fixedPoint && state == StateKeyOf(s) && controls == ControlsKeyOf(c) &&
               this->picture == PictureKeyOf(picture);
    }
    void note(const StateKey& before, const RenderState& s, const PassControls& c, Bitmap& p,
              const QString& text) {
        state = StateKeyOf(s);
        fixedPoint = state == before;
        controls = ControlsKeyOf(c);
        picture = PictureKeyOf(p);
        caption = text;
    }

    bool fixedPoint = false;
    StateKey state;
    ControlsKey controls;
    PictureKey picture;
    QString caption;
};

LastPass& LastPassOf(TForm1* form) {
    for (QObject* child : form->children())
        if (auto* last = dynamic_cast<LastPass*>(child)) return *last;
    return *new LastPass(form);
}

}  // namespace

LetteringSettings TForm1::settings() const {
    LetteringSettings s;
    s.text = Edit1->text();
    s.face = FaceNameAt(state.FontIndex);
    s.size = TrackBar9->position();
    s.height = TrackBar8->position();
    s.width = TrackBar1->position();
    s.slope = TrackBar5->position();
    s.trail = TrackBar2->position();
    s.intensity = TrackBar3->position();
    s.shiftX = TrackBar6->position();
    s.shiftY = TrackBar4->position();
    s.direction = TrailDirection(state.Direction);
    s.bold = SpeedButton11->down();
    s.italic = SpeedButton9->down();
    s.underline = SpeedButton10->down();
    s.faceOff = SpeedButton12->down();
    s.trailColour = state.ShadowColor;
    s.faceColour = state.FaceColor;
    return s;
}

PassControls TForm1::readControls() const {
    // The face goes by the state's index into the standard list.
    PassControls c = ControlsOf(settings(), Image1->size());
    c.shade.imageOuter = Image1->size();
    c.shade.formOuter = frameGeometry().size();
    return c;
}

void TForm1::SpeedButton5Click() {
    const PassControls controls = readControls();
    LastPass& last = LastPassOf(this);
    Bitmap& picture = Image1->picture();
    if (last.repeats(state, controls, picture)) {
        Label2->setText(last.caption);
        return;
    }
    last.fixedPoint = false;  // until this pass ends
    const StateKey before = StateKeyOf(state);
    const RenderValues valuesBefore = state;
    const QString caption = RenderPass(state, controls, picture);
    showPassAtRatio(valuesBefore, controls);
    Label2->setText(caption);
    Image1->changed();
    last.note(before, state, controls, picture, caption);
}

void TForm1::Edit1Change() { SpeedButton5Click(); }

void TForm1::ComboBox1Change() {
    state.FontIndex = ComboBox1->currentIndex();
    SpeedButton5Click();
}

void TForm1::TrackBar5Change() {
    const int p = TrackBar5->position();
    state.SlopeDX = SlopeDX(p);
    state.SlopeDY = SlopeDY(p);
    SpeedButton5Click();
}

void TForm1::TrackBar9Change() { SpeedButton5Click(); }

void TForm1::SpeedButton7Click() {
    state.Direction = state.Direction == -1 ? 1 : -1;
    SpeedButton5Click();
}

void TForm1::SpeedButton8Click() {
    state.Direction = state.Direction == 0 ? 1 : 0;
    SpeedButton5Click();
}

void TForm1::SpeedButton9Click() {
    state.ItalicFlag = SpeedButton9->down() ? 1 : 0;
    SpeedButton5Click();
}

void TForm1::SpeedButton10Click() {
    state.UnderlineFlag = SpeedButton10->down() ? 1 : 0;
    SpeedButton5Click();
}

void TForm1::SpeedButton11Click() {
    state.FontWeight = FontWeightOf(SpeedButton11->down());
    SpeedButton5Click();
}

void TForm1::wire() {
    (void)LastPassOf(this);  // made with the window, lives as long as it
    // Every handler runs guarded: an error ends it and shows the error box.
    auto on = [this](void (TForm1::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };

    connect(Edit1, &QLineEdit::textChanged, this, on(&TForm1::Edit1Change));
    // A pick from the list, or typing: the box then reports the entry the
    // text names, or none.
    connect(ComboBox1, &QComboBox::activated, this, on(&TForm1::ComboBox1Change));
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = ComboBox1->lineEdit()->cursorPosition();
        {
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setCurrentIndex(ComboBox1->findText(text, Qt::MatchExactly));
            ComboBox1->setEditText(text);
        }
        ComboBox1->lineEdit()->setCursorPosition(cursor);
        Guarded([this] { ComboBox1Change(); });
    });

    SpeedButton7->OnClick = on(&TForm1::SpeedButton7Click);
    SpeedButton8->OnClick = on(&TForm1::SpeedButton8Click);
    SpeedButton9->OnClick = on(&TForm1::SpeedButton9Click);
    SpeedButton10->OnClick = on(&TForm1::SpeedButton10Click);
    SpeedButton11->OnClick = on(&TForm1::SpeedButton11Click);
    SpeedButton12->OnClick = on(&TForm1::SpeedButton5Click);
    SpeedButton13->OnClick = on(&TForm1::SpeedButton13Click);
    Separat->OnClick = on(&TForm1::SpeedButton5Click);
    SpeedButton4->OnClick = on(&TForm1::SpeedButton4Click);
    SpeedButton2->OnClick = on(&TForm1::SpeedButton2Click);

    for (TrackBar* bar : {TrackBar1, TrackBar2, TrackBar3, TrackBar4, TrackBar6, TrackBar8})
        bar->OnChange = on(&TForm1::SpeedButton5Click);
    TrackBar5->OnChange = on(&TForm1::TrackBar5Change);
    TrackBar9->OnChange = on(&TForm1::TrackBar9Change);

    auto mouse = [this](auto handler) {
        return [this, handler](auto... args) { Guarded([&] { (this->*handler)(args...); }); };
    };
    Image2->OnMouseDown = mouse(&TForm1::Image2MouseDown);
    Image2->OnMouseMove = mouse(&TForm1::Image2MouseMove);
    Image2->OnMouseUp = mouse(&TForm1::Image2MouseUp);
    Image3->OnMouseDown = mouse(&TForm1::Image3MouseDown);
    Image3->OnMouseMove = mouse(&TForm1::Image3MouseMove);
    Image3->OnMouseUp = mouse(&TForm1::Image3MouseUp);
    Image1->OnMouseDown = mouse(&TForm1::Image1MouseDown);
    Image1->OnMouseUp = mouse(&TForm1::Image1MouseUp);
    Image1->OnMouseMove = mouse(&TForm1::Image1MouseMove);
    Image1->OnRatioChange = [this] { followScreenRatio(); };
    Shape1->OnMouseDown = mouse(&TForm1::Shape1MouseDown);
    Shape1->OnMouseMove = mouse(&TForm1::Shape1MouseMove);
    Shape1->OnMouseUp = mouse(&TForm1::Shape1MouseUp);
    Separat->OnMouseUp = mouse(&TForm1::SeparatMouseUp);
    SpeedButton1->OnClick = on(&TForm1::SpeedButton1Click);
    SpeedButton6->OnClick = on(&TForm1::SpeedButton6Click);

    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });
    connect(N1, &QAction::triggered, this, on(&TForm1::N1Click));
    connect(N2, &QAction::triggered, this, on(&TForm1::N2Click));
    connect(N3, &QAction::triggered, this, on(&TForm1::N3Click));
    connect(N5, &QAction::triggered, this, on(&TForm1::N5Click));
    connect(N6, &QAction::triggered, this, on(&TForm1::N6Click));
}

}  // namespace rovedaru

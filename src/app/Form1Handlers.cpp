// The render pass as the window runs it, the text and style controls, and
// the wiring of every control to its handler.
#include "ErrorBox.h"
#include "FaceNames.h"
#include "Form1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace rovedaru {

PassControls TForm1::readControls() const {
    PassControls c;
    c.shiftX = TrackBar6->position();
    c.shiftY = TrackBar4->position();
    c.text = Edit1->text();
    c.faceOff = SpeedButton12->down();
    c.imageClient = Image1->size();
    c.shade = {TrackBar2->position(), TrackBar3->position(), Image1->size(),
               frameGeometry().size()};
    c.font = {TrackBar9->position(), TrackBar8->position(), TrackBar1->position(),
              TrackBar5->position(), nullptr};
    return c;
}

void TForm1::SpeedButton5Click() {
    Label2->setText(RenderPass(state, readControls(), Image1->picture()));
    Image1->changed();
}

void TForm1::Edit1Change() { SpeedButton5Click(); }

void TForm1::ComboBox1Change() {
    state.FontIndex = ComboBox1->currentIndex();
    SpeedButton5Click();
}

void TForm1::TrackBar5Change() {
    const int p = TrackBar5->position();
    state.SlopeDX = std::abs(3 * p);
    state.SlopeDY = 3 * p;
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
    state.FontWeight = SpeedButton11->down() ? 1000 : 0;
    SpeedButton5Click();
}

void TForm1::wire() {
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

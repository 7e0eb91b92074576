// Program entry: for now a window that shows the lettering of the start state.
#include "RenderPass.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

using namespace rovedaru;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel view;
    view.setWindowTitle(QStringLiteral("Rovedaru"));
    view.setAlignment(Qt::AlignCenter);
    view.resize(1024, 600);

    RenderState& s = State();
    s.Direction = 1;
    s.ShadowColor = clGray;
    s.Backdrop = std::make_unique<Bitmap>(view.width(), view.height());

    PassControls controls;
    controls.text = QStringLiteral("Введите текст");
    controls.imageClient = view.size();
    controls.shade.imageOuter = view.size();
    controls.shade.formOuter = view.size() + QSize(0, 217);
    Bitmap picture;
    for (int pass = 0; pass < 2; ++pass) (void)RenderPass(s, controls, picture);
    view.setPixmap(QPixmap::fromImage(picture.image()));
    view.show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CallWindow.h"

#include "app/MainWindow.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/WindowTitle.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace rovedaru {

CallWindow::CallWindow(MainWindow* form) : QWidget(nullptr, Qt::Window), form_(form) {
    // No parent owns the window, so closing it has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setToolTip(QCoreApplication::translate("rovedaru::CallWindow", "Говорите! Я,Вас,слушаю"));
    setGeometry(0, 0, 380, 510);
    ShowNoTitle(this);
}

void CallWindow::load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw PlatformError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
    QImageReader reader(&f, "bmp");
    QImage image = reader.read();
    // Thrown before picture_ is assigned, so a failed load keeps the earlier picture.
    if (image.isNull()) throw PlatformError(QStringLiteral("Bitmap image is not valid"));
    picture_ = image;
    update();
}

bool CallWindow::event(QEvent* e) {
    // form_ is called unchecked and must outlive this window; the event still goes on to QWidget.
    if (e->type() == QEvent::WindowActivate) form_->noteCallWindowActive();
    return QWidget::event(e);
}

void CallWindow::paintEvent(QPaintEvent*) {
    // Nothing is drawn until a load has succeeded.
    if (picture_.isNull()) return;
    QPainter p(this);
    // Drawn unscaled from the top-left corner; parts beyond the edges are clipped.
    p.drawImage(QPoint(0, 0), picture_);
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
// The small window that "Позвонить" opens: a fixed picture.
#pragma once

#include <QImage>
#include <QWidget>

namespace rovedaru {

class MainWindow;

// Modeless, 380 x 510 at the top-left corner of the screen; it paints its
// picture whenever it is repainted and is released when closed.
class CallWindow : public QWidget {
public:
    explicit CallWindow(MainWindow* form);
    // Reads the picture; raises PlatformError when the file is missing or invalid.
    void load(const QString& file);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    MainWindow* form_;
    QImage picture_;
};

}  // namespace rovedaru

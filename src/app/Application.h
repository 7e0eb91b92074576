// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: an error that escapes a handler is shown in the
// error box and the message loop goes on.
#pragma once

#include <QApplication>

namespace rovedaru {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace rovedaru

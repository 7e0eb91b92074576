// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/FrameStats.h"
#include "platform/widgets/ErrorBox.h"

namespace rovedaru {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to the title of every dialog.
    setApplicationName(QStringLiteral("Rovedaru"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    const FrameEventScope timed(receiver, event);
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/FrameStats.h"
#include "platform/widgets/ErrorBox.h"

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace rovedaru {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to the title of every dialog.
    setApplicationName(QStringLiteral("Rovedaru"));
    // Qt takes the system's texts as UTF-8 and hands window titles to Xlib
    // so, and Xlib writes them into WM_NAME in the C library's character set:
    // outside a UTF-8 locale (none set, on a minimal system) a Russian title
    // reached the window manager as UTF-8 bytes marked as Latin-1. With the
    // character set UTF-8 too, it goes there as compound text.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool Application::notify(QObject* receiver, QEvent* event) {
    const FrameEventScope timed(receiver, event);
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace rovedaru

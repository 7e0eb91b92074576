#include "Application.h"

#include "ErrorBox.h"

namespace rovedaru {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to the title of every dialog.
    setApplicationName(QStringLiteral("Rovedaru"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace rovedaru

#include "Application.h"

#include "ErrorBox.h"

namespace rovedaru {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Rovedaru"));
    setApplicationDisplayName(QStringLiteral("Rovedaru"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace rovedaru

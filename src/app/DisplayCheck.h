// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the window can reach a display, asked before Qt is: Qt's own
// failure aborts the program with advice to reinstall it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rovedaru {

// What the choice of Qt's platform, and the displays, depend on.
struct DisplayEnvironment {
    QByteArray platform;        // QT_QPA_PLATFORM
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray waylandSocket;   // WAYLAND_SOCKET, a connection handed down
    QByteArray runtimeDir;      // XDG_RUNTIME_DIR
    QByteArray sessionType;     // XDG_SESSION_TYPE

    [[nodiscard]] static DisplayEnvironment OfProcess();
};

// The message for standard error when the platform the window would start on
// needs a display that cannot be reached; nothing when one can, or when the
// platform needs none (offscreen, minimal, vnc and the like). The platform is
// a -platform argument among `qtArguments` (as Qt reads them), else
// QT_QPA_PLATFORM, else X11 or Wayland as the session offers them.
[[nodiscard]] std::optional<QString> MissingDisplayMessage(const QStringList& qtArguments,
                                                           const DisplayEnvironment& environment);

}  // namespace rovedaru

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace rovedaru {

namespace {

// The platforms Qt would try, in turn: a list such as "wayland;xcb" whose
// entries may carry options after a colon.
struct Platforms {
    QString named;  // how the user chose them, for the message; empty by default
    bool x11 = false;
    bool wayland = false;
    bool other = false;  // one that needs no display, or that Qt is left to judge
};

Platforms Named(const QString& how, const QByteArray& list) {
    Platforms p{how};
    for (const QByteArray& entry : list.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (name == "xcb")
            p.x11 = true;
        else if (name.startsWith("wayland"))
            p.wayland = true;
        else if (!name.isEmpty())
            p.other = true;
    }
    return p;
}

Platforms Chosen(const QStringList& arguments, const DisplayEnvironment& e) {
    // Qt takes the last -platform argument, with one dash or two, over the
    // environment.
    std::optional<QString> argument;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-platform") ||
            arguments[i] == QLatin1String("--platform"))
            argument = arguments[++i];
    if (argument) return Named(QStringLiteral("-platform ") + *argument, argument->toLocal8Bit());
    if (!e.platform.isEmpty())
        return Named(QStringLiteral("QT_QPA_PLATFORM=") + QString::fromLocal8Bit(e.platform),
                     e.platform);
    // By default X11, and Wayland first in a Wayland session.
    return {{}, true, !e.waylandDisplay.isEmpty() || e.sessionType == "wayland", false};
}

// A full connection, authorisation included, as Qt's would be.
bool XAnswers(const QByteArray& display) {
    if (display.isEmpty()) return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket takes a connection; Wayland asks nothing more at
// the start.
bool WaylandAnswers(const DisplayEnvironment& e) {
    if (!e.waylandSocket.isEmpty()) return true;  // a connection handed down
    const QByteArray name = e.waylandDisplay.isEmpty() ? "wayland-0" : e.waylandDisplay;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        if (e.runtimeDir.isEmpty()) return false;
        path = e.runtimeDir + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

QString Unreached(const char* variable, const QByteArray& value) {
    if (value.isEmpty()) return QStringLiteral("%1 is not set").arg(QLatin1String(variable));
    return QStringLiteral("nothing answers at %1=%2")
        .arg(QLatin1String(variable), QString::fromLocal8Bit(value));
}

}  // namespace

DisplayEnvironment DisplayEnvironment::OfProcess() {
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),         qgetenv("WAYLAND_DISPLAY"),
            qgetenv("WAYLAND_SOCKET"),  qgetenv("XDG_RUNTIME_DIR"), qgetenv("XDG_SESSION_TYPE")};
}

std::optional<QString> MissingDisplayMessage(const QStringList& qtArguments,
                                             const DisplayEnvironment& e) {
    const Platforms p = Chosen(qtArguments, e);
    if (p.other || (p.x11 && XAnswers(e.display)) || (p.wayland && WaylandAnswers(e)))
        return std::nullopt;
    // By default both are told, so that either can be set.
    const bool x11 = p.x11 || p.named.isEmpty(), wayland = p.wayland || p.named.isEmpty();
    QStringList why;
    if (x11) why << Unreached("DISPLAY", e.display);
    if (wayland) why << Unreached("WAYLAND_DISPLAY", e.waylandDisplay);
    const QString which = x11 && wayland
                              ? QStringLiteral("DISPLAY (X11) or WAYLAND_DISPLAY (Wayland)")
                          : x11 ? QStringLiteral("DISPLAY")
                                : QStringLiteral("WAYLAND_DISPLAY");
    return QStringLiteral(
               "rovedaru: the window needs a graphical display, and none can be reached (%1%2).\n"
               "Start it in a desktop session, or set %3 to a running display.\n"
               "Without a display, rovedaru render draws pictures from the command line; see "
               "rovedaru --help.\n")
        .arg(p.named.isEmpty() ? QString() : p.named + QStringLiteral(": "),
             why.join(QStringLiteral("; ")), which);
}

}  // namespace rovedaru

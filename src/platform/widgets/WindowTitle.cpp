// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/WindowTitle.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rovedaru {

namespace {

// Blanks a window's title on X11 by emptying its title properties over Qt's own xcb connection.
// Atom waits for the server's reply, frees it, since xcb hands it to the caller, and gives
// XCB_ATOM_NONE when none comes. ShowNoTitle needs the native window before it can write to it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace

void ShowNoTitle(QWidget* window) {
    // Null when Qt is not running on X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        window->setWindowTitle(QStringLiteral(" "));
        return;
    }
    // Clearing comes first, so that the writes below replace what Qt stored.
    window->setWindowTitle(QString());
    const auto id = xcb_window_t(window->winId());  // creates the window
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, name), utf8, 8,
                            0, nullptr);
    for (xcb_atom_t atom : {XCB_ATOM_WM_NAME, XCB_ATOM_WM_ICON_NAME})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
    // xcb buffers requests; the flush sends them now.
    xcb_flush(connection);
}

}  // namespace rovedaru

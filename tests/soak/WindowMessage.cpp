// SPDX-License-Identifier: GPL-3.0-or-later
// The window manager's messages to a window, sent as a window manager sends
// them.
//   window_message ping WINDOW_ID TIMEOUT_MS
// asks whether the window's program still answers and waits for the reply,
// which a program gives from its event loop, so a program busy or stuck does
// not give it. Exit 0: answered (the time it took, in milliseconds, on
// standard output), 1: no answer, 2: error.
//   window_message close WINDOW_ID
// asks the window to close, as its title bar's close button does: the
// program decides what that means (a dialog is cancelled). Destroying the
// window instead leaves the program waiting on a dialog that is gone.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// One of the WM_PROTOCOLS messages, sent to the window itself.
void Send(xcb_connection_t* c, xcb_window_t window, xcb_atom_t what) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = what;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

int Ping(xcb_connection_t* c, xcb_window_t window, int timeoutMs) {
    // The reply goes to the root window: to those who watch it or its
    // children (programs differ in which they name).
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
    Send(c, window, ping);

    const auto sent = std::chrono::steady_clock::now();
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool answer =
                (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[0] == ping &&
                reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[2] == window;
            std::free(e);
            if (answer) {
                std::printf("%lld\n", static_cast<long long>(
                                          std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - sent)
                                              .count()));
                return 0;
            }
        }
        if (xcb_connection_has_error(c)) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ping = argc == 4 && !std::strcmp(argv[1], "ping");
    if (!ping && !(argc == 3 && !std::strcmp(argv[1], "close"))) {
        std::fprintf(stderr,
                     "usage: window_message ping WINDOW_ID TIMEOUT_MS\n"
                     "       window_message close WINDOW_ID\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    int status = 0;
    if (ping) {
        status = Ping(c, window, std::atoi(argv[3]));
    } else {
        Send(c, window, Atom(c, "WM_DELETE_WINDOW"));
        // A round trip: the server has passed the message on before the
        // connection ends.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        status = xcb_connection_has_error(c) ? 2 : 0;
    }
    xcb_disconnect(c);
    return status;
}

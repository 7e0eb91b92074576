// SPDX-License-Identifier: GPL-3.0-or-later
// Asks a window whether its program still answers: sends it the window
// manager's ping and waits for the reply, which a program gives from its
// event loop, so a program busy or stuck does not give it.
//   window_ping WINDOW_ID TIMEOUT_MS   exit 0: answered (the time it took, in
//   milliseconds, on standard output), 1: no answer, 2: error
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_ping WINDOW_ID TIMEOUT_MS\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const int timeoutMs = std::atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");

    // The reply goes to the root window: to those who watch it or its
    // children (programs differ in which they name).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);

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
                xcb_disconnect(c);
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
    xcb_disconnect(c);
    return 1;
}

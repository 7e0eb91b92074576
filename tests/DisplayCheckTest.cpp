// SPDX-License-Identifier: GPL-3.0-or-later
// The window's check for a display before Qt starts: the platform as Qt
// would choose it, and the X server or Wayland compositor asked for real.
#include "TestNames.h"
#include "app/DisplayCheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace rovedaru {
namespace {

// A Unix socket at `path`, listening, or (stale) left behind by a listener
// that has gone, as a compositor that crashed leaves it.
class Socket {
public:
    // Binding creates a file at `path`, and closing the descriptor does not remove it. The stale
    // case relies on this: "wayland-gone" stays in the folder with nobody listening behind it.
    Socket(const QByteArray& path, bool listening) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address ends the path with a null byte, since the copy below takes only the
        // path's own bytes. The path must be shorter than `sun_path`.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // Runs `listen` only if `bind` worked, so `bound_` is true only when both did. For the
        // stale socket it records the state before the close.
        bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 4) == 0;
        // Leaves -1 in `fd_`, so the destructor does not close the same descriptor again.
        if (!listening) close(std::exchange(fd_, -1));
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    // The object owns its descriptor; a copy would close it a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

struct DisplayCase {
    const char* what;
    // The command line handed to the check; a `-platform` or `--platform` here wins over the
    // environment's platform.
    QStringList arguments;
    // Given the runtime folder, which holds "wayland-live" (listening),
    // "wayland-gone" (stale) and "wayland-0" (listening).
    std::function<DisplayEnvironment(const QByteArray& runtime)> environment;
    // The whole text between the parentheses, so an explicit platform's prefix and the "; "
    // between two reasons belong to it.
    const char* reasons;  // in the message's parentheses; null: no message
};

// GoogleTest finds this by argument lookup and prints the case's description when a test fails.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.what; }

// The parameters are ordered so that the rarely set ones can be left out, and `socket` comes last.
// The structure takes it fourth, so the return statement reorders them: the "5" given last in the
// handed-down case lands before the runtime folder.
DisplayEnvironment Env(QByteArray platform, QByteArray display = {}, QByteArray wayland = {},
                       QByteArray runtime = {}, QByteArray session = {}, QByteArray socket = {}) {
    return {platform, display, wayland, socket, runtime, session};
}

// clang-format off
const DisplayCase kCases[] = {
    {"nothing set", {}, [](auto) { return Env({}); },
     "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
    {"an X display nowhere", {}, [](auto) { return Env({}, ":99999"); },
     "nothing answers at DISPLAY=:99999; WAYLAND_DISPLAY is not set"},
    {"a Wayland display that answers", {}, [](auto r) { return Env({}, {}, "wayland-live", r); },
     nullptr},
    {"a Wayland display by its path", {},
     [](auto r) { return Env({}, {}, r + "/wayland-live"); }, nullptr},
    {"a Wayland display gone, and an X one nowhere", {},
     [](auto r) { return Env({}, ":99999", "wayland-gone", r); },
     "nothing answers at DISPLAY=:99999; nothing answers at WAYLAND_DISPLAY=wayland-gone"},
    {"a Wayland session's default display", {},
     [](auto r) { return Env({}, {}, {}, r, "wayland"); }, nullptr},
    {"a Wayland socket outside a Wayland session", {},
     [](auto r) { return Env({}, {}, {}, r); }, "DISPLAY is not set; WAYLAND_DISPLAY is not set"},
    {"offscreen", {}, [](auto) { return Env("offscreen"); }, nullptr},
    {"offscreen with options", {},
     [](auto) { return Env("offscreen:configfile=screens.json"); }, nullptr},
    {"minimal", {}, [](auto) { return Env("minimal"); }, nullptr},
    {"vnc", {}, [](auto) { return Env("vnc"); }, nullptr},
    {"X11 chosen, a Wayland display there", {},
     [](auto r) { return Env("xcb", {}, "wayland-live", r); },
     "QT_QPA_PLATFORM=xcb: DISPLAY is not set"},
    {"Wayland chosen, gone", {}, [](auto r) { return Env("wayland", {}, "wayland-gone", r); },
     "QT_QPA_PLATFORM=wayland: nothing answers at WAYLAND_DISPLAY=wayland-gone"},
    {"Wayland chosen, a connection handed down", {},
     [](auto) { return Env("wayland", {}, {}, {}, {}, "5"); }, nullptr},
    {"a list whose last needs none", {}, [](auto) { return Env("wayland;offscreen"); }, nullptr},
    {"a list of two, neither there", {}, [](auto) { return Env("wayland;xcb"); },
     "QT_QPA_PLATFORM=wayland;xcb: DISPLAY is not set; WAYLAND_DISPLAY is not set"},
    {"-platform over QT_QPA_PLATFORM", {"-platform", "offscreen"},
     [](auto) { return Env("xcb"); }, nullptr},
    {"--platform, with two dashes", {"--platform", "minimal"}, [](auto) { return Env({}); },
     nullptr},
    {"-platform xcb over offscreen", {"-platform", "xcb"}, [](auto) { return Env("offscreen"); },
     "-platform xcb: DISPLAY is not set"},
};
// clang-format on

class DisplayCheck : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheck, TellsWhenNoDisplayCanBeReached) {
    // Declared before the sockets, so it is destroyed after them and takes their files with it.
    const QTemporaryDir dir;
    const QByteArray runtime = QFile::encodeName(dir.path());
    const Socket live(runtime + "/wayland-live", true), gone(runtime + "/wayland-gone", false),
        standard(runtime + "/wayland-0", true);
    // Without this check a socket that failed to bind would look like a display that does not
    // answer, and the cases would fail for the wrong reason.
    ASSERT_TRUE(live.bound() && gone.bound() && standard.bound());

    const DisplayCase& c = GetParam();
    // The environment is built only now because the folder's path differs on each run.
    const std::optional<QString> message =
        MissingDisplayMessage(c.arguments, c.environment(runtime));
    // The message is streamed only when the expectation fails, which is just when there is one to
    // dereference.
    if (!c.reasons) {
        EXPECT_FALSE(message) << message->toStdString();
        return;
    }
    // Stops the test here if there is no message, as the lines below dereference it.
    ASSERT_TRUE(message);
    // For "offscreen" overridden by `-platform xcb`, `%1` becomes "-platform xcb: DISPLAY is not
    // set". Only the start and the end of the message are fixed; text between them may vary.
    EXPECT_TRUE(message->startsWith(
        QStringLiteral("rovedaru: the window needs a graphical display, and none can be "
                       "reached (%1).\n")
            .arg(QLatin1String(c.reasons))))
        << message->toStdString();
    EXPECT_TRUE(message->endsWith(QStringLiteral(
        "\nWithout a display, rovedaru render draws pictures from the command line; see "
        "rovedaru --help.\n")))
        << message->toStdString();
}

// GoogleTest accepts only letters, digits and underscores in these names, while the descriptions
// hold spaces and commas, so they pass through `TestName`.
INSTANTIATE_TEST_SUITE_P(Environments, DisplayCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DisplayCase>& info) {
                             return test::TestName(info.param.what);
                         });

}  // namespace
}  // namespace rovedaru

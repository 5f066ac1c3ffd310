// Connections of our own to an X server that goes away: the work on them ends, the process does
// not, even when the toolkit set its own handler of broken connections after ours, as it does
// when the application connects after the display was first checked, nor when the server goes
// while the input extension is being looked up.
#include "platform/linux/X11Display.h"
#include "support/OwnXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

std::atomic_int toolkitHeard = 0;

int connectTo(const std::string& path, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + abstract);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
    ::close(fd);
    return -1;
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

// Stands between one client and the X server as a display of its own, passing everything on
// until the client sends its `cutAt`-th request of one extension (from 1): then it drops both
// connections, as a server that goes away at that very moment.
class CuttingProxy {
public:
    CuttingProxy(const QString& display, int extension, int cutAt)
        : m_server("/tmp/.X11-unix/X" + display.mid(1).toStdString())
        , m_extension(extension)
        , m_cutAt(cutAt) {
        // The abstract names, which Xlib tries first, are free of files left behind.
        for (int n = 700; n < 800 && m_name.empty(); ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                ::listen(m_listen, 1) == 0) {
                m_name = ":" + std::to_string(n);
            } else {
                ::close(m_listen);
                m_listen = -1;
            }
        }
        if (::pipe2(m_stop, O_CLOEXEC) != 0 || m_name.empty()) return;
        m_thread = std::thread([this] { serve(); });
    }
    ~CuttingProxy() {
        if (m_thread.joinable()) {
            writeAll(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1]})
            if (fd >= 0) ::close(fd);
    }
    const std::string& name() const { return m_name; }

private:
    void serve() {
        pollfd waiting[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) <= 0 || !(waiting[0].revents & POLLIN)) return;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = connectTo(m_server, false);
        std::string pending;
        bool setUp = false;
        bool little = true; // the client's byte order, its first byte says which
        int seen = 0;
        bool cut = client < 0 || server < 0;
        while (!cut) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) <= 0 || fds[2].revents) break;
            char buffer[65536];
            if (fds[1].revents) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0) break;
                writeAll(client, buffer, size_t(n));
            }
            if (!fds[0].revents) continue;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, size_t(n));
            // Whole requests only, each looked at before it goes on.
            for (;;) {
                const auto byte = [&](size_t i) { return unsigned(uint8_t(pending[i])); };
                const auto u16 = [&](size_t i) {
                    return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
                };
                size_t size = 0;
                if (!setUp) {
                    if (pending.size() < 12) break;
                    little = pending[0] == 'l';
                    size = 12 + (u16(6) + 3) / 4 * 4 + (u16(8) + 3) / 4 * 4;
                } else {
                    if (pending.size() < 4) break;
                    size = size_t(u16(2)) * 4;
                    if (size == 0) {
                        if (pending.size() < 8) break;
                        size = size_t(u16(4) | u16(6) << 16) * 4;
                    }
                }
                if (pending.size() < size) break;
                if (setUp && int(byte(0)) == m_extension && ++seen == m_cutAt) {
                    cut = true;
                    break;
                }
                writeAll(server, pending.data(), size);
                pending.erase(0, size);
                setUp = true;
            }
        }
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }

    std::string m_server;
    int m_extension;
    int m_cutAt;
    std::string m_name;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

// As the toolkit's would, but it lets the test go on to say what happened.
int toolkitHandler(Display*) {
    ++toolkitHeard;
    return 0;
}

TEST(X11Display, ABrokenConnectionOfOursNeverReachesTheToolkitsHandler) {
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
    // The display checked first, the toolkit connecting after it.
    auto first = X11Display::open(server.name());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<X11Display>>(first));
    const XIOErrorHandler before = XSetIOErrorHandler(toolkitHandler);
    toolkitHeard = 0;

    auto opened = X11Display::open(server.name());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<X11Display>>(opened));
    const std::unique_ptr<X11Display> display =
        std::move(std::get<std::unique_ptr<X11Display>>(opened));
    server.end();
    // On a thread of its own, as the key and pointer readers do.
    std::thread([&] { XSync(display->get(), False); }).join();
    EXPECT_TRUE(display->isBroken());
    EXPECT_EQ(toolkitHeard, 0) << "the toolkit's handler would have ended the process";
    XSetIOErrorHandler(before);
}

TEST(X11Display, TheInputExtensionIsFoundWhereTheServerOffersTheVersion) {
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty()) << "Xvfb did not start";
    auto opened = X11Display::open(server.name());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<X11Display>>(opened));
    X11Display& display = *std::get<std::unique_ptr<X11Display>>(opened);
    int opcode = 0, event = 0, error = 0;
    ASSERT_TRUE(XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error));
    EXPECT_EQ(display.xinput2Opcode(1), opcode);
    EXPECT_EQ(display.xinput2Opcode(99), std::nullopt) << "a version the server has not";
    EXPECT_FALSE(display.isBroken());
}

// Xlib goes on after a broken connection's handler; an extension being set up then registers
// event numbers from a reply it never got and corrupts the memory. There the process ends as
// Xlib's default would, at each of the requests that set the extension up.
TEST(X11DisplayDeathTest, AServerGoneWhileTheInputExtensionIsSetUpEndsTheProcessCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The session's display, which each run of the statement finds as it is: only the proxy's
    // connection goes.
    const QByteArray server = qgetenv("DISPLAY");
    int opcode = 0;
    {
        auto opened = X11Display::open(server);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<X11Display>>(opened));
        int event = 0, error = 0;
        ASSERT_TRUE(XQueryExtension(std::get<std::unique_ptr<X11Display>>(opened)->get(),
                                    "XInputExtension", &opcode, &event, &error));
    }
    for (int cutAt = 1; cutAt <= 3; ++cutAt) {
        SCOPED_TRACE(cutAt);
        EXPECT_EXIT(
            {
                CuttingProxy proxy(QString::fromLatin1(server), opcode, cutAt);
                if (proxy.name().empty()) std::exit(3);
                auto opened = X11Display::open(QByteArray::fromStdString(proxy.name()));
                if (!std::holds_alternative<std::unique_ptr<X11Display>>(opened)) std::exit(4);
                X11Display& display = *std::get<std::unique_ptr<X11Display>>(opened);
                // On a thread of its own, as the key and pointer readers do.
                std::thread([&] { (void)display.xinput2Opcode(1); }).join();
                std::exit(display.isBroken() ? 5 : 6);
            },
            ::testing::ExitedWithCode(1), "");
    }
}

} // namespace

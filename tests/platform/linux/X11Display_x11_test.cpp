// Connections of our own to an X server that goes away: the work on them ends, the process does
// not, even when the toolkit set its own handler of broken connections after ours, as it does
// when the application connects after the display was first checked.
#include "platform/linux/X11Display.h"
#include "support/OwnXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <thread>
#include <variant>

using namespace nolvea;
using namespace nolvea::test;

namespace {

std::atomic_int toolkitHeard = 0;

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

} // namespace

// Starting without a usable display: a Portuguese message and status 1 instead of Qt's abort.
// Under Wayland the windows stand on XWayland; without it the program says so and ends.
#include "app/DevRun.h"
#include "app/DisplaySession.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace nolvea;
using namespace nolvea::test;
using Env = DisplaySession::Environment;

namespace {

// Each case feeds DisplaySession::judge one Environment and checks all three parts of its verdict.
// An empty platform means no platform is forced, and an empty message means the program may start.
// In the cases, the fifth field is true exactly where an X server at the given DISPLAY answers.
TEST(DisplaySession, Verdicts) {
    const QString noDisplay = DisplaySession::noDisplayMessage();
    const QString noXWayland = DisplaySession::noXWaylandMessage();
    struct Case {
        const char* what;
        Env env;
        bool canStart;
        QString message;
        QByteArray platform;
    };
    // Every case that starts under a Wayland session forces "xcb", even when the person asked for
    // "wayland". A plain X11 session forces "xcb" as well. "xcb" asked for explicitly, or
    // "offscreen", leaves the platform empty and is taken as it stands.
    const Case cases[] = {
        {"X11 session", {":0", "", "x11", "", true, false}, true, "", "xcb"},
        {"nothing at all", {"", "", "", "", false, true}, false, noDisplay, ""},
        {"a tty session", {"", "", "tty", "", false, false}, false, noDisplay, ""},
        {"an X server that is gone",
         {":7", "", "x11", "", false, false},
         false,
         DisplaySession::unreachableMessage(":7"),
         ""},
        {"Wayland: the windows go to XWayland",
         {":0", "wayland-0", "wayland", "", true, true},
         true,
         "",
         "xcb"},
        {"Wayland without XWayland, though Qt could draw natively",
         {"", "wayland-0", "wayland", "", false, true},
         false,
         noXWayland,
         ""},
        {"Wayland whose XWayland does not answer",
         {":1", "wayland-0", "wayland", "", false, true},
         false,
         noXWayland,
         ""},
        {"a Wayland session type alone, nothing reachable",
         {"", "", "wayland", "", false, false},
         false,
         noXWayland,
         ""},
        {"xcb asked for under Wayland without XWayland",
         {"", "wayland-0", "wayland", "xcb", false, true},
         false,
         noXWayland,
         ""},
        {"native Wayland asked for by the person: XWayland all the same",
         {":0", "wayland-0", "wayland", "wayland", true, true},
         true,
         "",
         "xcb"},
        {"native Wayland asked for, without XWayland",
         {"", "wayland-0", "wayland", "wayland", false, true},
         false,
         noXWayland,
         ""},
        {"native Wayland asked for, without Qt's plugin: XWayland",
         {":0", "wayland-0", "wayland", "wayland-egl", true, false},
         true,
         "",
         "xcb"},
        {"xcb asked for and reachable", {":0", "", "", "xcb", true, false}, true, "", ""},
        {"a platform without a screen chosen on purpose",
         {"", "", "", "offscreen", false, false},
         true,
         "",
         ""},
    };
    // The case name is the failure text, so a broken row names itself.
    for (const Case& c : cases) {
        const auto v = DisplaySession::judge(c.env);
        EXPECT_EQ(v.canStart, c.canStart) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
        EXPECT_EQ(v.platform, c.platform) << c.what;
    }
}

// The real program runs with every display variable removed, so Qt would otherwise abort on its
// own. It must instead exit normally with status 1 and the Portuguese message.
TEST(DisplaySession, TheProgramSaysSoAndEndsWithStatusOne) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(name);
    const DevRun run = runNolvea({}, env);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(DisplaySession::noDisplayMessage()))
        << run.errors.toStdString();
    // That text belongs to Qt's platform-plugin abort, so its absence shows the check ran before
    // Qt tried to open a display.
    EXPECT_FALSE(run.errors.contains("Reinstalling")) << "Qt never got to abort";

    // env is mutated in place, so each run adds to the previous one. This run has only an
    // unreachable DISPLAY.
    env.insert("DISPLAY", ":999"); // no such server
    const DevRun gone = runNolvea({}, env);
    EXPECT_EQ(gone.status, 1);
    EXPECT_TRUE(gone.errors.contains(DisplaySession::unreachableMessage(":999")))
        << gone.errors.toStdString();

    // With DISPLAY ":999" still set, the session now counts as Wayland whose XWayland does not
    // answer. That matches the noXWayland row of the table.
    env.insert("WAYLAND_DISPLAY", "wayland-9"); // a compositor whose XWayland is gone
    const DevRun noXWayland = runNolvea({}, env);
    EXPECT_EQ(noXWayland.status, 1);
    EXPECT_TRUE(noXWayland.errors.contains(DisplaySession::noXWaylandMessage()))
        << noXWayland.errors.toStdString();
}

} // namespace

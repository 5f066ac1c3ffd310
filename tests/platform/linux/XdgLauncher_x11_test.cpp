// An application asked for while it runs is brought forward, not started a second time: real
// X clients under a real window manager.
#include "platform/linux/EwmhFrontWindowReader.h"
#include "platform/linux/XdgLauncher.h"
#include "support/Async.h"
#include "support/DesktopFixture.h"
#include "support/FrontApp.h"
#include "support/TestEnvironment.h"
#include "support/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

class OpenRunningApplication : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.isRunning()); }

    qint32 frontProcess() {
        const auto front = reader.frontWindow();
        return front ? front->processID : 0;
    }
    // Puts `app` in front, the way a person would have left it.
    void bringOther(FrontApp& app) {
        app.focus();
        ASSERT_TRUE(spinUntil([&] { return frontProcess() == app.pid(); }));
    }
    // A program of its own, with an entry that names no window class: its window is known only
    // by its process. The same program as the test windows', under another path.
    static QString addProgram(const QString& id, const QString& name) {
        const QString program = home() + "/programas/nolvea-janela";
        QDir().mkpath(home() + "/programas");
        QFile::remove(program);
        EXPECT_TRUE(QFile::copy(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_front_app", program));
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        QDir().mkpath(folder);
        QFile file(folder + "/" + id);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program +
                    " --rect 0,0,9,9\n")
                       .toUtf8());
        return program;
    }

    WindowManager manager;
    DesktopFixture desktop;
    EwmhFrontWindowReader reader;
    XdgLauncher launcher;
};

TEST_F(OpenRunningApplication, BringsItsWindowForwardAndStartsOnlyWhatDoesNotRun) {
    desktop.addApp("nolvea-primeira.desktop", "Primeira", "%1", {"StartupWMClass=NolveaPrimeira"});
    desktop.addApp("org.exemplo.NolveaPelaEntrada.desktop", "Pela entrada", "%1");
    desktop.addApp("nolvea-ausente.desktop", "Ausente", "%1 --nova",
                   {"StartupWMClass=NolveaAusente"});
    const QString program = addProgram("nolvea-programa.desktop", "Programa");
    FrontApp first({.windowClass = "NolveaPrimeira", .title = "Primeira"});
    FrontApp byId({.windowClass = "NolveaPelaEntrada",
                   .title = "Pela entrada",
                   .color = "#a0a020",
                   .geometry = {130, 130, 400, 200}});
    FrontApp other({.windowClass = "NolveaOutra",
                    .title = "Outra",
                    .color = "#a04020",
                    .geometry = {190, 190, 400, 200}});
    ASSERT_TRUE(first.isReady() && byId.isReady() && other.isReady());
    QProcess byProgram;
    byProgram.start(program, {"--app-class", "NolveaSemEntrada", "--rect", "160,160,400,200"});
    ASSERT_TRUE(spinUntil([&] { return byProgram.canReadLine(); }, 10000));
    const qint32 byProgramPid = byProgram.readLine().split(' ').value(2).trimmed().toInt();
    ASSERT_EQ(byProgramPid, qint32(byProgram.processId()));

    const struct {
        const char* name;
        qint32 pid;
    } cases[] = {
        {"Primeira", first.pid()},    // the class its entry names
        {"Pela entrada", byId.pid()}, // the class its entry's ID implies
        {"Programa", byProgramPid},   // the program its process runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bringOther(other);
        await(launcher.openApplication(c.name));
        EXPECT_EQ(frontProcess(), c.pid);
    }

    // Minimised, it is restored.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_TRUE(dpy);
    bringOther(other);
    XIconifyWindow(dpy, Window(first.windowId()), DefaultScreen(dpy));
    XSync(dpy, False);
    ASSERT_TRUE(spinUntil([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(dpy, Window(first.windowId()), &attributes) &&
               attributes.map_state != IsViewable;
    }));
    await(launcher.openApplication("Primeira"));
    EXPECT_EQ(frontProcess(), first.pid());
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, Window(first.windowId()), &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    XCloseDisplay(dpy);

    // Nothing of it runs: started.
    await(launcher.openApplication("Ausente"));
    EXPECT_EQ(desktop.waitForCall("nolvea-ausente.desktop"), QStringList{"--nova"});
    for (const char* id : {"nolvea-primeira.desktop", "org.exemplo.NolveaPelaEntrada.desktop"})
        EXPECT_FALSE(QFile::exists(desktop.callsOf(id))) << id << " started again";
    byProgram.write("quit\n");
    byProgram.waitForFinished(3000);
}

} // namespace

// Bringing an application back to the front, on a bare display and under a real window
// manager.
#include "platform/linux/EwmhFrontWindowReader.h"
#include "support/Async.h"
#include "support/DesktopFixture.h"
#include "support/FrontApp.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// A process that existed and is gone: no window can belong to it.
qint32 goneProcess() {
    QProcess p;
    p.start("true", {});
    p.waitForStarted();
    const qint32 pid = qint32(p.processId());
    p.waitForFinished();
    return pid;
}

// The task's result, with `*ended` set once it is there.
QCoro::Task<bool> noting(QCoro::Task<bool> task, bool* ended) {
    const bool result = co_await std::move(task);
    *ended = true;
    co_return result;
}

class BringToFront : public ::testing::TestWithParam<bool> {};

TEST_P(BringToFront, BringsAnApplicationBackWithTheFocus) {
    std::unique_ptr<WindowManager> manager;
    if (GetParam()) {
        manager = std::make_unique<WindowManager>();
        ASSERT_TRUE(manager->isRunning());
    }
    EwmhFrontWindowReader reader;
    FrontApp first({.windowClass = "NolveaPrimeira", .title = "Primeira"});
    FrontApp second({.windowClass = "NolveaSegunda",
                     .title = "Segunda",
                     .color = "#a04020",
                     .geometry = {150, 150, 400, 200}});
    ASSERT_TRUE(first.isReady() && second.isReady());
    const auto frontProcess = [&] {
        auto front = reader.frontWindow();
        return front ? front->processID : 0;
    };
    second.focus();
    ASSERT_TRUE(spinUntil([&] { return frontProcess() == second.pid(); }));

    // The window holds the keyboard focus as soon as the call returns: a key typed at once
    // reaches it.
    EXPECT_TRUE(await(reader.bringToFront(first.pid())));
    EXPECT_EQ(frontProcess(), first.pid());
    EXPECT_EQ(reader.frontWindow()->windowClass, "NolveaPrimeira");
    ASSERT_TRUE(X11Keys::tap("x"));
    EXPECT_TRUE(spinUntil([&] { return first.text() == "x"; })) << first.text().toStdString();
    EXPECT_EQ(second.text(), "");

    // Already in front: nothing to do.
    EXPECT_TRUE(await(reader.bringToFront(first.pid())));
    EXPECT_EQ(frontProcess(), first.pid());

    // No such application: the front stays as it is.
    for (qint32 pid : {0, -1, goneProcess()}) {
        EXPECT_FALSE(await(reader.bringToFront(pid))) << pid;
        EXPECT_EQ(frontProcess(), first.pid()) << pid;
    }
}

// A window manager that announces itself but never activates anything: the request is given
// up after a short while, and the event loop runs meanwhile.
TEST(EwmhFrontWindowReaderX11, AManagerThatNeverActsIsWaitedForWithoutBlocking) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_TRUE(dpy);
    const Window root = DefaultRootWindow(dpy);
    const Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window w : {root, check})
        XChangeProperty(dpy, w, supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(dpy, False);

    FrontApp app({.windowClass = "NolveaParada", .title = "Parada"});
    ASSERT_TRUE(app.isReady());
    EwmhFrontWindowReader reader;
    bool ended = false, ranWhilePending = false;
    QTimer::singleShot(0, [&] { ranWhilePending = !ended; });
    EXPECT_FALSE(await(noting(reader.bringToFront(app.pid()), &ended)));
    EXPECT_TRUE(ranWhilePending);

    XDeleteProperty(dpy, root, supporting);
    XDestroyWindow(dpy, check);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(EwmhFrontWindowReaderX11, BringToFront, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "UnderAWindowManager" : "OnABareDisplay";
                         });

} // namespace

namespace {

QString saveSquare(const QString& path, int side, const QColor& color) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path);
    return path;
}

// The icon of an application: the one its window shows, else that of its desktop entry, found
// by the window's class.
// One of our own windows (the island) is made active by the window manager, and hands the
// keyboard straight back to the application, as the island does, past the manager: the front is
// that application, not us, though the manager may still name our window active.
TEST(EwmhFrontWindowReaderX11, OurWindowGivingTheKeyboardBackLeavesTheApplicationInFront) {
    WindowManager manager;
    ASSERT_TRUE(manager.isRunning());
    EwmhFrontWindowReader reader;
    FrontApp app({.windowClass = "NolveaPlanilha", .title = "Planilha"});
    ASSERT_TRUE(app.isReady());
    const auto frontProcess = [&] {
        auto front = reader.frontWindow();
        return front ? front->processID : 0;
    };
    app.focus();
    ASSERT_TRUE(spinUntil([&] { return frontProcess() == app.pid(); }));
    QWidget own;
    own.setGeometry(300, 300, 200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    // The manager gives a new window the keyboard: the application takes it back first.
    app.focus();
    ASSERT_TRUE(spinUntil([&] { return frontProcess() == app.pid(); }));
    // The keyboard goes back as the island gives it back: straight to the window.
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const auto focus = [&](Window w) {
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        XSync(dpy, False);
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The application has the keyboard again, as the island finds it when it takes it.
        Window previous = None;
        ASSERT_TRUE(spinUntil([&] {
            int revert = 0;
            XGetInputFocus(dpy, &previous, &revert);
            return previous != None && previous != PointerRoot && previous != Window(own.winId()) &&
                   frontProcess() == app.pid();
        }));
        // A click on it: the manager makes it active.
        const QPoint at = own.geometry().center();
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, at.x(), at.y());
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
        const auto active = [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                               XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &after, &data);
            const Window w = count && data ? *reinterpret_cast<Window*>(data) : None;
            if (data) XFree(data);
            return w;
        };
        ASSERT_TRUE(spinUntil([&] { return active() == Window(own.winId()); }))
            << "the window manager never named our window active";
        focus(previous);
        const auto front = reader.frontWindow();
        ASSERT_TRUE(front.has_value());
        EXPECT_EQ(front->processID, app.pid());
        EXPECT_EQ(front->windowClass, "NolveaPlanilha");
    }
    XCloseDisplay(dpy);
}

TEST(ApplicationIcon, ComesFromTheWindowElseFromTheDesktopEntry) {
    DesktopFixture desktop;
    const QString theme = qEnvironmentVariable("XDG_DATA_HOME") + "/icons/hicolor";
    saveSquare(theme + "/16x16/apps/nolvea-tema.png", 16, Qt::red);
    saveSquare(theme + "/48x48/apps/nolvea-tema.png", 48, Qt::blue);
    desktop.addApp("nolvea-tema.desktop", "Tema", "%1",
                   {"Icon=nolvea-tema", "StartupWMClass=NolveaTema"});
    const QString file = saveSquare(desktop.root() + "/arquivo.png", 24, Qt::yellow);
    desktop.addApp("org.exemplo.NolveaArquivo.desktop", "Arquivo", "%1", {"Icon=" + file});
    desktop.addApp("nolvea-perdido.desktop", "Perdido", "%1",
                   {"Icon=nolvea-inexistente", "StartupWMClass=NolveaPerdido"});

    struct Case {
        const char* name;
        QString windowClass;
        QString windowIcon;
        int side; // 0: no icon
        QColor color;
    };
    const QList<Case> cases{
        {"the window's own icon, its largest size", "NolveaTema", "#ff00ff", 64, "#ff00ff"},
        {"a theme icon, its largest size, by the entry's window class",
         "NolveaTema",
         {},
         48,
         Qt::blue},
        {"a file, by the last part of the entry's name", "NolveaArquivo", {}, 24, Qt::yellow},
        {"an entry whose icon is nowhere", "NolveaPerdido", {}, 0, {}},
        {"no entry", "NolveaSemEntrada", {}, 0, {}},
    };
    EwmhFrontWindowReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontApp app({.windowClass = c.windowClass, .iconColor = c.windowIcon});
        ASSERT_TRUE(app.isReady());
        const QVariant icon = reader.applicationIcon(app.pid());
        if (c.side == 0) {
            EXPECT_FALSE(icon.isValid());
            continue;
        }
        ASSERT_TRUE(icon.canConvert<QImage>());
        const QImage image = icon.value<QImage>();
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
        EXPECT_EQ(image.pixelColor(c.side / 2, c.side / 2), c.color);
    }
    EXPECT_FALSE(reader.applicationIcon(goneProcess()).isValid());
    EXPECT_FALSE(reader.applicationIcon(0).isValid());
}

} // namespace

#include "input/HotkeyMonitor.h"
#include "platform/DesktopError.h"
#include "platform/linux/XInputKeySource.h"
#include "support/Async.h"
#include "support/DisplayNumberLock.h"
#include "support/FrontApp.h"
#include "support/Missing.h"
#include "support/Watchdog.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"
#include "support/X11Wheel.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

#include <X11/Xlib.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// A monitor listening on the test display that writes every callback into a log.
struct Listening {
    HotkeyMonitor monitor{std::make_shared<XInputKeySource>()};
    QStringList log;
    bool offMainThread = false;

    explicit Listening(HotkeyChoice trigger) {
        monitor.setTrigger(trigger);
        auto note = [this](const QString& what) {
            if (QThread::currentThread() != qApp->thread()) offMainThread = true;
            log.append(what);
        };
        monitor.onTriggerDown = [note] { note("down"); };
        monitor.onTriggerUp = [note] { note("up"); };
        monitor.onControlChange = [note](bool on) { note(on ? "control on" : "control off"); };
        monitor.onEscape = [note] { note("escape"); };
        monitor.onOtherKey = [note] { note("other"); };
        monitor.start();
        // Keys posted before the grab is in place would reach the application in front.
        EXPECT_TRUE(spinUntil([&] { return monitor.isTriggerKept(); }));
    }

    // Posts the keys ("+Alt_R" presses, "-Alt_R" releases), then an Escape as a marker, and
    // waits for the marker: every event before it has been handled by then.
    QStringList play(const QStringList& keys) {
        const int marker = log.count("escape") + keys.count("+Escape") + 1;
        for (const QString& k : keys) {
            const QByteArray sym = k.mid(1).toLatin1();
            const bool ok = k.startsWith('+') ? X11Keys::press(sym) : X11Keys::release(sym);
            EXPECT_TRUE(ok) << "no key for " << k.toStdString();
        }
        X11Keys::tap("Escape");
        EXPECT_TRUE(spinUntil([&] { return log.count("escape") >= marker; }));
        log.removeLast();
        return log;
    }
};

class HotkeyMonitorX11 : public ::testing::Test {
protected:
    void TearDown() override { X11Keys::releaseAll(); }
};

struct Case {
    const char* name;
    HotkeyChoice trigger;
    QStringList keys;
    QStringList expected;
};

TEST_F(HotkeyMonitorX11, PostedKeysReachTheCallbacksInOrder) {
    const QList<Case> cases{
        {"menu is the fn trigger; a letter while held is another key",
         HotkeyChoice::fn,
         {"+Menu", "+a", "-a", "-Menu", "+a", "-a"},
         {"down", "other", "up"}},
        {"right Alt goes up with its own release while left Alt is held",
         HotkeyChoice::rightOption,
         {"+Alt_L", "+Alt_R", "-Alt_R", "-Alt_L"},
         {"down", "up"}},
        {"the other hand's Alt going up first does not end the trigger",
         HotkeyChoice::rightOption,
         {"+Alt_R", "+Alt_L", "-Alt_L", "+b", "-Alt_R"},
         {"down", "other", "up"}},
        {"modifiers and the other trigger keys are not other keys",
         HotkeyChoice::rightCommand,
         {"+Super_R", "+Shift_L", "-Shift_L", "+Menu", "-Menu", "+Alt_R", "-Alt_R", "-Super_R"},
         {"down", "up"}},
        {"escape is reported whether or not the trigger is held",
         HotkeyChoice::fn,
         {"+Escape", "-Escape", "+Menu", "+Escape", "-Escape", "-Menu"},
         {"escape", "down", "escape", "up"}},
        {"a letter with the trigger up reports nothing",
         HotkeyChoice::fn,
         {"+x", "-x", "+Return", "-Return"},
         {}},
        {"both Controls count as one, reported on the first down and the last up",
         HotkeyChoice::fn,
         {"+Control_L", "+Control_R", "-Control_L", "-Control_R"},
         {"control on", "control off"}},
        {"a repeated press of the trigger is one edge",
         HotkeyChoice::fn,
         {"+Menu", "+Menu", "+Menu", "-Menu"},
         {"down", "up"}},
        {"the trigger's key of another choice does nothing",
         HotkeyChoice::rightCommand,
         {"+Menu", "-Menu", "+Alt_R", "-Alt_R"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listening l(c.trigger);
        ASSERT_TRUE(l.monitor.isRunning());
        EXPECT_EQ(l.play(c.keys), c.expected);
        EXPECT_FALSE(l.offMainThread);
        X11Keys::releaseAll();
    }
}

TEST_F(HotkeyMonitorX11, AltGrCountsAsTheRightOption) {
    Listening l(HotkeyChoice::rightOption);
    if (!X11Keys::press("ISO_Level3_Shift")) NOLVEA_MISSING("AltGr in the X server's keyboard map");
    EXPECT_EQ(l.play({"-ISO_Level3_Shift"}), (QStringList{"down", "up"}));
}

// The keyboard layout of the test display for one scope.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const QString& layout) {
        m_set = QProcess::execute("setxkbmap", {layout}) == 0;
    }
    ~KeyboardLayout() { QProcess::execute("setxkbmap", {"us"}); }
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
};

// Another application in front, under a window manager, as the person has it.
class TriggerInFront : public HotkeyMonitorX11 {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.isRunning());
        ASSERT_TRUE(front.isReady());
        front.focus();
        // The manager gives the focus in its own time; keys before that would go astray.
        const QByteArray id = "0x" + QByteArray::number(front.windowId(), 16);
        ASSERT_TRUE(spinUntil([&] {
            return WindowManager::rootProperty("_NET_ACTIVE_WINDOW").trimmed().endsWith(id);
        }));
        front.keysPressed();
    }
    // The keys the application was given, up to the Escape that ends what `play` posts: the
    // application may read its keys later than the monitor.
    QList<quint32> keysUpToTheMarker() {
        QList<quint32> keys;
        spinUntil([&] {
            keys += front.keysPressed();
            return keys.contains(X11Keys::keysym("Escape"));
        });
        return keys;
    }
    WindowManager manager;
    FrontApp front;
};

// The trigger's key, pressed and let go, never reaches the application in front (Menu would
// open the field's context menu, Super a launcher, a lone Alt the menu bar), whatever locks or
// modifiers are on; the keys after it do.
TEST_F(TriggerInFront, TheTriggerKeyReachesOnlyTheMonitor) {
    struct KeyCase {
        const char* name;
        HotkeyChoice trigger;
        QByteArray key;
        QByteArrayList locks; // tapped before and after: on while the trigger is pressed
        QByteArray held;
    };
    const QList<KeyCase> cases{
        {"menu", HotkeyChoice::fn, "Menu", {}, {}},
        {"menu with caps lock on", HotkeyChoice::fn, "Menu", {"Caps_Lock"}, {}},
        {"menu with num lock on", HotkeyChoice::fn, "Menu", {"Num_Lock"}, {}},
        {"menu with shift held", HotkeyChoice::fn, "Menu", {}, "Shift_L"},
        {"menu with control held", HotkeyChoice::fn, "Menu", {}, "Control_L"},
        {"right super", HotkeyChoice::rightCommand, "Super_R", {}, {}},
        {"right super with num and caps lock",
         HotkeyChoice::rightCommand,
         "Super_R",
         {"Num_Lock", "Caps_Lock"},
         {}},
        {"right alt of a layout without AltGr", HotkeyChoice::rightOption, "Alt_R", {}, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listening l(c.trigger);
        ASSERT_TRUE(l.monitor.isRunning());
        for (const QByteArray& lock : c.locks)
            ASSERT_TRUE(X11Keys::tap(lock));
        if (!c.held.isEmpty()) {
            ASSERT_TRUE(X11Keys::press(c.held));
        }
        front.keysPressed();
        front.keysReleased();
        const QStringList heard = l.play({"+" + c.key, "-" + c.key});
        if (!c.held.isEmpty()) {
            ASSERT_TRUE(X11Keys::release(c.held));
        }
        for (const QByteArray& lock : c.locks)
            ASSERT_TRUE(X11Keys::tap(lock));
        EXPECT_EQ(heard.mid(heard.indexOf("down")), (QStringList{"down", "up"}));
        ASSERT_TRUE(X11Keys::tap("y"));
        // The Escape of the marker, then the letter: the keyboard is the application's again.
        EXPECT_TRUE(spinUntil([&] { return front.text() == "y"; })) << front.text().toStdString();
        const QList<quint32> keys = front.keysPressed();
        EXPECT_FALSE(keys.contains(X11Keys::keysym(c.key)));
        EXPECT_TRUE(keys.contains(X11Keys::keysym("Escape")) &&
                    keys.contains(X11Keys::keysym("y")));
        EXPECT_FALSE(front.keysReleased().contains(X11Keys::keysym(c.key)));
        front.setText({});
    }
}

// Whether `app` holds the keyboard focus now, as the window system last told it: the pointer
// moves over its window at `inside`, and the move reaches the program after every focus change
// the server made before it.
bool focusedNow(FrontApp& app, QPoint inside) {
    static int step = 0;
    const int before = app.pointerMoves().first;
    X11Wheel().move(inside + QPoint(++step % 2 * 10, 0));
    std::pair<int, bool> seen;
    EXPECT_TRUE(spinUntil([&] {
        seen = app.pointerMoves();
        return seen.first > before;
    })) << "the pointer's move never reached the window";
    return seen.second;
}

// Holding the trigger leaves the application in front its focus: a grab that took the keyboard
// from its window would tell it so, and it would drop its active state, the field's focus and
// caret, and any popup, for as long as the key is held.
TEST_F(TriggerInFront, TheApplicationKeepsItsFocusWhileTheTriggerIsHeld) {
    struct HeldCase {
        const char* name;
        HotkeyChoice trigger;
        QByteArray key;
        QByteArrayList before; // pressed before the trigger, let go while it is held
        QByteArrayList typed;  // tapped while it is held
    };
    const QList<HeldCase> cases{
        {"menu", HotkeyChoice::fn, "Menu", {}, {}},
        {"menu with shift held before it", HotkeyChoice::fn, "Menu", {"Shift_L"}, {}},
        {"menu with a letter typed", HotkeyChoice::fn, "Menu", {}, {"a"}},
        {"right super", HotkeyChoice::rightCommand, "Super_R", {}, {}},
        {"right alt", HotkeyChoice::rightOption, "Alt_R", {}, {}},
    };
    const QPoint inside(300, 200);
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listening l(c.trigger);
        ASSERT_TRUE(focusedNow(front, inside));
        for (const QByteArray& k : c.before)
            ASSERT_TRUE(X11Keys::press(k));
        ASSERT_TRUE(X11Keys::press(c.key));
        ASSERT_TRUE(spinUntil([&] { return l.log.contains("down"); }));
        for (const QByteArray& k : c.before)
            ASSERT_TRUE(X11Keys::release(k));
        for (const QByteArray& k : c.typed)
            ASSERT_TRUE(X11Keys::tap(k));
        EXPECT_TRUE(focusedNow(front, inside)) << "the window lost the focus to the grab";
        ASSERT_TRUE(X11Keys::release(c.key));
        l.play({});
        EXPECT_FALSE(keysUpToTheMarker().contains(X11Keys::keysym(c.key)));
        EXPECT_TRUE(focusedNow(front, inside));
        front.setText({});
    }
}

// The trigger is kept from whichever window the focus moves to after the monitor started, and
// that window keeps its focus while it is held.
TEST_F(TriggerInFront, TheTriggerIsKeptFromTheWindowTheFocusMovesTo) {
    Listening l(HotkeyChoice::rightCommand);
    FrontApp other(FrontApp::Options{.windowClass = QStringLiteral("NolveaOtherApp"),
                                     .title = QStringLiteral("Outra janela"),
                                     .geometry = QRect(600, 100, 400, 200)});
    ASSERT_TRUE(other.isReady());
    other.focus();
    const QByteArray id = "0x" + QByteArray::number(other.windowId(), 16);
    ASSERT_TRUE(spinUntil(
        [&] { return WindowManager::rootProperty("_NET_ACTIVE_WINDOW").trimmed().endsWith(id); }));
    // The keys the other window was given up to the marker of `play`.
    const auto otherKeys = [&] {
        QList<quint32> keys;
        spinUntil([&] {
            keys += other.keysPressed();
            return keys.contains(X11Keys::keysym("Escape"));
        });
        return keys;
    };
    // The grab follows the focus in its own time: a key pressed before it does reaches the
    // window, as it would without the monitor.
    EXPECT_TRUE(spinUntil([&] {
        l.play({"+Super_R", "-Super_R"});
        return !otherKeys().contains(X11Keys::keysym("Super_R"));
    }));
    ASSERT_TRUE(X11Keys::press("Super_R"));
    EXPECT_TRUE(focusedNow(other, QPoint(800, 200)));
    ASSERT_TRUE(X11Keys::release("Super_R"));
    l.play({});
    l.log.clear();
    EXPECT_EQ(l.play({"+Super_R", "-Super_R"}), (QStringList{"down", "up"}));
    EXPECT_FALSE(otherKeys().contains(X11Keys::keysym("Super_R")));
}

// Keys typed while the trigger is held reach the application at once, in order, as they would
// without the monitor; the trigger itself never does.
TEST_F(TriggerInFront, OtherKeysReachTheApplicationWhileTheTriggerIsHeld) {
    struct TypedCase {
        const char* name;
        HotkeyChoice trigger;
        QByteArray key;
        QByteArrayList typed;        // tapped while the trigger is held
        std::optional<QString> text; // what the field then holds, where the modifier lets it
    };
    const QList<TypedCase> cases{
        {"a letter while menu is held", HotkeyChoice::fn, "Menu", {"x"}, "x"},
        {"a word while menu is held", HotkeyChoice::fn, "Menu", {"a", "b", "c"}, "abc"},
        {"a letter while right alt is held", HotkeyChoice::rightOption, "Alt_R", {"x"}, {}},
        {"a letter while right super is held", HotkeyChoice::rightCommand, "Super_R", {"x"}, {}},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listening l(c.trigger);
        front.keysPressed();
        front.keysReleased();
        ASSERT_TRUE(X11Keys::press(c.key));
        QList<quint32> expected;
        for (const QByteArray& k : c.typed) {
            ASSERT_TRUE(X11Keys::tap(k));
            expected << X11Keys::keysym(k);
        }
        QList<quint32> pressed;
        QList<quint32> released;
        EXPECT_TRUE(spinUntil([&] {
            pressed += front.keysPressed();
            released += front.keysReleased();
            return pressed.size() >= expected.size() && released.size() >= expected.size();
        })) << "the application had "
            << pressed.size() << " of the keys, the trigger still held";
        EXPECT_EQ(pressed, expected);
        EXPECT_EQ(released, expected);
        if (c.text) {
            EXPECT_EQ(front.text(), *c.text);
        }
        ASSERT_TRUE(X11Keys::release(c.key));
        QStringList heard{"down"};
        for (int i = 0; i < c.typed.size(); ++i)
            heard << "other";
        heard << "up";
        EXPECT_EQ(l.play({}), heard);
        EXPECT_FALSE(keysUpToTheMarker().contains(X11Keys::keysym(c.key)));
        front.setText({});
    }
}

// A key already down as the trigger goes down is let go in the application too, which would
// otherwise take it as held for good.
TEST_F(TriggerInFront, AKeyHeldBeforeTheTriggerIsLetGoInTheApplication) {
    Listening l(HotkeyChoice::fn);
    ASSERT_TRUE(X11Keys::press("Shift_L"));
    ASSERT_TRUE(
        spinUntil([&] { return front.keysPressed().contains(X11Keys::keysym("Shift_L")); }));
    front.keysReleased();
    ASSERT_TRUE(X11Keys::press("Menu"));
    ASSERT_TRUE(X11Keys::release("Shift_L"));
    QList<quint32> released;
    EXPECT_TRUE(spinUntil([&] {
        released += front.keysReleased();
        return released.contains(X11Keys::keysym("Shift_L"));
    }));
    ASSERT_TRUE(X11Keys::release("Menu"));
    EXPECT_EQ(l.play({}), (QStringList{"down", "up"}));
    EXPECT_FALSE(keysUpToTheMarker().contains(X11Keys::keysym("Menu")));
}

// With right Super as the trigger, the window manager's own Super shortcuts still work with
// it: Super+D shows the desktop, and shows the windows again.
TEST_F(TriggerInFront, TheDesktopKeepsItsSuperShortcuts) {
    Listening l(HotkeyChoice::rightCommand);
    const auto showingDesktop = [] {
        return WindowManager::rootProperty("_NET_SHOWING_DESKTOP").trimmed().endsWith("= 1");
    };
    ASSERT_FALSE(showingDesktop());
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "show the desktop" : "show the windows again");
        EXPECT_EQ(l.play({"+Super_R", "+d", "-d", "-Super_R"}),
                  (QStringList{"down", "other", "up"}));
        l.log.clear();
        EXPECT_TRUE(spinUntil([&] { return showingDesktop() == shown; }));
    }
}

// While the trigger is held, Control and Escape still reach the monitor, and every key the
// application as well.
TEST_F(TriggerInFront, GesturesWhileHeldAreStillHeard) {
    Listening l(HotkeyChoice::fn);
    EXPECT_EQ(
        l.play({"+Menu", "+Control_L", "-Control_L", "+Escape", "-Escape", "+a", "-a", "-Menu"}),
        (QStringList{"down", "control on", "control off", "escape", "other", "up"}));
    ASSERT_TRUE(X11Keys::tap("b"));
    EXPECT_TRUE(spinUntil([&] { return front.text() == "ab"; })) << front.text().toStdString();
}

// Where AltGr is the layout's third-level shift it types characters: it is left to the
// applications and still counts as the trigger. The right Alt of the US layout is kept from
// them, until the layout changes under the running monitor.
TEST_F(TriggerInFront, AltGrOfTheLayoutKeepsTypingItsCharacters) {
    Listening l(HotkeyChoice::rightOption);
    const int rightAlt = X11Keys::keycode("Alt_R");
    ASSERT_NE(rightAlt, 0);
    KeyboardLayout brazilian("br");
    ASSERT_TRUE(brazilian.isSet());
    // Heard after the layout change: the grabs have been renewed by then.
    l.play({});
    l.log.clear();
    ASSERT_TRUE(X11Keys::postCode(rightAlt, true));
    ASSERT_TRUE(X11Keys::tap("q"));
    ASSERT_TRUE(X11Keys::postCode(rightAlt, false));
    EXPECT_EQ(l.play({}), (QStringList{"down", "other", "up"}));
    EXPECT_TRUE(spinUntil([&] { return front.text() == "/"; })) << front.text().toStdString();
}

// A new trigger gives the old key back to the applications.
TEST_F(TriggerInFront, ChangingTheTriggerReleasesTheOldKey) {
    Listening l(HotkeyChoice::rightCommand);
    l.monitor.setTrigger(HotkeyChoice::fn);
    ASSERT_TRUE(spinUntil([&] { return l.monitor.isTriggerKept(); }));
    front.keysPressed();
    l.play({"+Super_R", "-Super_R", "+Menu", "-Menu"});
    const QList<quint32> keys = keysUpToTheMarker();
    EXPECT_TRUE(keys.contains(X11Keys::keysym("Super_R")));
    EXPECT_FALSE(keys.contains(X11Keys::keysym("Menu")));
}

// A new trigger never waits for the display: while another client holds the server, the
// change returns with the key not kept yet; once the server lets the listener through, the
// monitor says so once, and the key no longer reaches the application.
TEST_F(TriggerInFront, ANewTriggerIsKeptWithoutWaitingForTheDisplay) {
    Listening l(HotkeyChoice::rightCommand);
    int told = 0;
    l.monitor.onTriggerKept = [&] { ++told; };
    Display* holder = XOpenDisplay(nullptr);
    ASSERT_NE(holder, nullptr);
    XGrabServer(holder);
    XSync(holder, False);
    test::Watchdog watchdog(std::chrono::seconds(30), [holder] {
        XUngrabServer(holder);
        XSync(holder, False);
    });
    l.monitor.setTrigger(HotkeyChoice::fn);
    l.monitor.setTrigger(HotkeyChoice::rightOption);
    l.monitor.setTrigger(HotkeyChoice::fn);
    const bool keptAtOnce = l.monitor.isTriggerKept();
    EXPECT_FALSE(watchdog.disarm()) << "the change waited for the display";
    EXPECT_FALSE(keptAtOnce);
    XUngrabServer(holder);
    XCloseDisplay(holder);

    ASSERT_TRUE(spinUntil([&] { return l.monitor.isTriggerKept(); }));
    EXPECT_EQ(told, 1) << "only the latest of the changes is told";
    front.keysPressed();
    EXPECT_EQ(l.play({"+Menu", "-Menu"}), (QStringList{"down", "up"}));
    EXPECT_FALSE(keysUpToTheMarker().contains(X11Keys::keysym("Menu")));
}

TEST_F(HotkeyMonitorX11, ChangingTheTriggerWhileHeldLetsItGo) {
    Listening l(HotkeyChoice::fn);
    EXPECT_EQ(l.play({"+Menu"}), QStringList{"down"});
    l.monitor.setTrigger(HotkeyChoice::rightOption);
    EXPECT_EQ(l.log, (QStringList{"down", "up"}));
    // The old key's release is no longer the trigger's.
    EXPECT_EQ(l.play({"-Menu"}), (QStringList{"down", "up"}));
}

TEST_F(HotkeyMonitorX11, ListensOnAThreadOfItsOwn) {
    Listening l(HotkeyChoice::fn);
    ASSERT_TRUE(l.monitor.isRunning());
    // Heard once, the listening thread has surely named itself.
    EXPECT_EQ(l.play({"+Menu", "-Menu"}), (QStringList{"down", "up"}));
    QStringList names;
    for (const QString& task :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    EXPECT_TRUE(names.contains("Nolvea.teclado")) << names.join(", ").toStdString();
    // A second start changes nothing.
    l.monitor.start();
    l.log.clear();
    EXPECT_EQ(l.play({"+Menu", "-Menu"}), (QStringList{"down", "up"}));
}

TEST_F(HotkeyMonitorX11, RetriesEveryTwoSecondsUntilTheDisplayComesUp) {
    ManualClock clock;
    Clock::install(&clock);
    // A number no other session takes meanwhile: two test runs side by side once chose the same
    // one, and the first's server left under the second's connection.
    std::optional<DisplayNumberLock> numberLock(std::in_place);
    ASSERT_TRUE(numberLock->held());
    int number = 500;
    while (!DisplayNumberLock::isFree(number))
        ++number;
    const QByteArray name = ":" + QByteArray::number(number);
    {
        HotkeyMonitor monitor(std::make_shared<XInputKeySource>(name));
        monitor.start();
        EXPECT_FALSE(monitor.isRunning());
        ASSERT_TRUE(monitor.lastError());
        EXPECT_EQ(monitor.lastError()->kind(), DesktopError::Kind::unreachable);
        EXPECT_EQ(clock.pendingTimers(), 1);
        monitor.start(); // replaces the retry timer rather than adding one
        EXPECT_EQ(clock.pendingTimers(), 1);
        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(monitor.isRunning());

        QProcess xvfb;
        xvfb.start("Xvfb", {QString::fromLatin1(name), "-nolisten", "tcp"});
        ASSERT_TRUE(spinUntil(
            [&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }));
        numberLock.reset();
        clock.advance(std::chrono::milliseconds(1999));
        EXPECT_FALSE(monitor.isRunning());
        clock.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(monitor.isRunning());
        EXPECT_FALSE(monitor.lastError());
        EXPECT_EQ(clock.pendingTimers(), 0);
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    Clock::install(nullptr);
}

TEST_F(HotkeyMonitorX11, WithoutX11ItSaysSoOnceAndGivesUp) {
    ManualClock clock;
    Clock::install(&clock);
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    static QStringList warnings;
    auto previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg) warnings.append(m);
        });
    {
        HotkeyMonitor first(std::make_shared<XInputKeySource>());
        first.start();
        HotkeyMonitor second(std::make_shared<XInputKeySource>());
        second.start();
        for (HotkeyMonitor* m : {&first, &second}) {
            EXPECT_FALSE(m->isRunning());
            ASSERT_TRUE(m->lastError());
            EXPECT_EQ(m->lastError()->kind(), DesktopError::Kind::noX11);
        }
        EXPECT_EQ(clock.pendingTimers(), 0);
        EXPECT_TRUE(first.lastError()->message().contains("X11"));
    }
    qInstallMessageHandler(previous);
    qputenv("DISPLAY", display);
    Clock::install(nullptr);
    EXPECT_EQ(warnings.filter("X11").size(), 1) << warnings.join('\n').toStdString();
}

} // namespace

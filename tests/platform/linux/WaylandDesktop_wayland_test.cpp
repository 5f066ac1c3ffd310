// The desktop layer of a Wayland session on a real compositor (headless sway with XWayland):
// the clipboard set through the compositor is the one Wayland programs read, the paste
// keystroke through the virtual keyboard reaches native and XWayland windows alike, and the
// window in front is read from the accessibility bus, since the window manager's hints show X
// windows only.
#include "platform/Platform.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/wayland/AtspiFrontWindowReader.h"
#include "platform/linux/wayland/SwayFrontWindowReader.h"
#include "platform/linux/wayland/VirtualKeyboard.h"
#include "platform/linux/wayland/WaylandClipboard.h"
#include "platform/linux/wayland/WaylandKeyPoster.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/SwaySession.h"
#include "system/ScreenContextReader.h"
#include "system/TextInserter.h"
#include "system/TextInserterError.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a loaded machine gets there well before.
constexpr int kPatience = 60'000;

FrontApp::Options on(const SwaySession& sway, const QString& platform, const QString& name,
                     const QString& title = QStringLiteral("Janela de teste")) {
    FrontApp::Options options;
    options.windowClass = name;
    options.title = title;
    options.platform = platform;
    options.environment = sway.environment();
    return options;
}

bool focused(SwaySession& sway, const FrontApp& app) {
    return sway.windowOf(app.pid()).value("focused").toBool();
}

TEST(WaylandDesktop, TheClipboardIsTheOneWaylandProgramsSee) {
    SwaySession sway;
    ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
    FrontApp native(on(sway, "wayland", "NolveaNativa"));
    ASSERT_TRUE(native.isReady());
    ASSERT_TRUE(spinUntil([&] { return focused(sway, native); }, kPatience));
    const auto clipboard = WaylandClipboard::connect(nullptr, sway.waylandDisplay().toUtf8());
    ASSERT_TRUE(clipboard);

    // Ours, read on the other program's side of the compositor.
    const quint64 before = clipboard->changeCount();
    ClipboardData entry;
    entry.set("text/plain", QStringLiteral("Ditado com acentuação").toUtf8());
    entry.set("org.nspasteboard.TransientType", "");
    clipboard->write(entry);
    EXPECT_GT(clipboard->changeCount(), before) << "counted before the write returns";
    EXPECT_EQ(clipboard->read(), entry);
    EXPECT_TRUE(
        spinUntil([&] { return native.clipboardText() == QStringLiteral("Ditado com acentuação"); },
                  kPatience))
        << native.clipboardText().toStdString();

    // The person copies in the other program (a program's copy needs a key of the person's
    // first; here the paste's): counted, and read back whole.
    ASSERT_EQ(VirtualKeyboard::type(PasteChord::controlV, sway.waylandDisplay().toUtf8()),
              VirtualKeyboard::Outcome::sent);
    ASSERT_TRUE(spinUntil([&] { return !native.text().isEmpty(); }, kPatience));
    const quint64 ours = clipboard->changeCount();
    native.setClipboard({{"text/plain;charset=utf-8", QStringLiteral("cópia da pessoa").toUtf8()},
                         {"application/x-nolvea-teste", QByteArray("\x00\x01\xff", 3)}});
    ASSERT_TRUE(spinUntil([&] { return clipboard->changeCount() > ours; }, kPatience));
    const ClipboardData theirs = clipboard->read();
    EXPECT_EQ(theirs.value("text/plain;charset=utf-8"), QStringLiteral("cópia da pessoa").toUtf8());
    EXPECT_EQ(theirs.value("application/x-nolvea-teste"), QByteArray("\x00\x01\xff", 3));

    // Put back as it was: the other program reads its own copy again.
    clipboard->write(entry);
    clipboard->write(theirs);
    EXPECT_TRUE(spinUntil(
        [&] { return native.clipboardText() == QStringLiteral("cópia da pessoa"); }, kPatience));
    clipboard->write({});
    EXPECT_TRUE(clipboard->read().isEmpty());
    EXPECT_TRUE(spinUntil([&] { return native.clipboardText().isEmpty(); }, kPatience));
}

TEST(WaylandDesktop, ThePasteKeystrokeReachesNativeAndXWaylandWindows) {
    SwaySession sway;
    ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
    const auto clipboard = WaylandClipboard::connect(nullptr, sway.waylandDisplay().toUtf8());
    ASSERT_TRUE(clipboard);
    const QString text = QStringLiteral("Ditado com acentuação, colado");
    clipboard->writeText(text);

    struct Case {
        const char* platform;
        const char* shell; // how the compositor holds the window
    };
    for (const Case& c : {Case{"wayland", "xdg_shell"}, Case{"xcb", "xwayland"}}) {
        SCOPED_TRACE(c.platform);
        FrontApp target(on(sway, c.platform, "NolveaAlvo"));
        ASSERT_TRUE(target.isReady());
        EXPECT_EQ(target.platformName(), c.platform);
        // The compositor takes in an XWayland window a moment after the program has shown it.
        ASSERT_TRUE(spinUntil([&] { return !sway.windowOf(target.pid()).isEmpty(); }, kPatience));
        EXPECT_EQ(sway.windowOf(target.pid()).value("shell").toString(), c.shell);
        ASSERT_TRUE(spinUntil([&] { return focused(sway, target); }, kPatience));

        ASSERT_EQ(VirtualKeyboard::type(PasteChord::controlV, sway.waylandDisplay().toUtf8()),
                  VirtualKeyboard::Outcome::sent);
        EXPECT_TRUE(spinUntil([&] { return target.text() == text; }, kPatience))
            << target.text().toStdString();

        // Terminals paste with Shift as well.
        target.keysPressed();
        ASSERT_EQ(VirtualKeyboard::type(PasteChord::controlShiftV, sway.waylandDisplay().toUtf8()),
                  VirtualKeyboard::Outcome::sent);
        QList<quint32> keys;
        EXPECT_TRUE(spinUntil(
            [&] {
                keys += target.keysPressed();
                return keys.contains(XK_V);
            },
            kPatience));
        EXPECT_TRUE(keys.contains(XK_Control_L) && keys.contains(XK_Shift_L))
            << keys.size() << " keys";
    }
}

// The person's clipboard comes back once the application took the text; a paste nobody took
// (here no window has the keyboard) leaves the text on the clipboard and says so.
TEST(WaylandDesktop, TheOldClipboardComesBackOnlyOnceThePasteWasTaken) {
    SwaySession sway;
    ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
    const QByteArray display = sway.waylandDisplay().toUtf8();
    std::shared_ptr<Clipboard> clipboard = WaylandClipboard::connect(nullptr, display);
    ASSERT_TRUE(clipboard);
    Platform::install<Clipboard>(clipboard);
    Platform::install<KeyPoster>(std::make_shared<WaylandKeyPoster>(nullptr, display));
    ClipboardData persons;
    persons.set("text/plain", QStringLiteral("cópia da pessoa").toUtf8());
    persons.set("application/x-nolvea-teste", QByteArray("\x00\x01", 2));
    const QString text = QStringLiteral("Ditado com acentuação");

    // An XWayland window asks through XWayland, which asks the compositor.
    for (const char* platform : {"wayland", "xcb"}) {
        SCOPED_TRACE(platform);
        FrontApp target(on(sway, platform, "NolveaAlvo"));
        ASSERT_TRUE(target.isReady());
        ASSERT_TRUE(spinUntil([&] { return focused(sway, target); }, kPatience));
        clipboard->write(persons);
        await(TextInserter::insert(text));
        EXPECT_EQ(target.text(), text);
        EXPECT_EQ(clipboard->read(), persons);
    }

    // An empty workspace: the keystroke reaches no one.
    FrontApp target(on(sway, "wayland", "NolveaAlvo"));
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(spinUntil([&] { return focused(sway, target); }, kPatience));
    ASSERT_TRUE(sway.command(QStringLiteral("workspace 2")));
    ASSERT_TRUE(spinUntil([&] { return !focused(sway, target); }, kPatience));
    try {
        await(TextInserter::insert(text));
        ADD_FAILURE() << "a paste nobody took counted as done";
    } catch (const TextInserterError& e) {
        EXPECT_EQ(e.kind(), TextInserterError::Kind::notTaken);
        EXPECT_TRUE(e.textOnClipboard());
        EXPECT_EQ(e.message(),
                  QStringLiteral("Texto copiado — cole com Ctrl+V (num terminal, Ctrl+Shift+V)"));
    }
    EXPECT_EQ(clipboard->read().value("text/plain"), text.toUtf8());
    EXPECT_EQ(target.text(), "") << "the keystroke reached no one";
    Platform::reset();
}

TEST(WaylandDesktop, NoCompositorIsToldApart) {
    EXPECT_EQ(VirtualKeyboard::type(PasteChord::controlV, "/nonexistent/wayland-socket"),
              VirtualKeyboard::Outcome::noCompositor);
}

TEST(WaylandDesktop, TheWindowInFrontComesFromTheAccessibilityBus) {
    if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
    SwaySession sway;
    ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
    FrontApp x11(on(sway, "xcb", "NolveaXWayland", "Janela do XWayland"));
    ASSERT_TRUE(x11.isReady());
    FrontApp native(on(sway, "wayland", "NolveaNativa", "Janela nativa"));
    ASSERT_TRUE(native.isReady());
    native.setText(QStringLiteral("Caro João, segue o anexo"));
    native.setCaret(9);
    ASSERT_TRUE(spinUntil([&] { return focused(sway, native); }, kPatience));

    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    auto reader = std::make_shared<AtspiFrontWindowReader>();
    Platform::install<FrontWindowReader>(reader);
    Platform::install<AccessibilityReader>(std::make_shared<AtspiAccessibilityReader>());
    const FrontWindow want{"NolveaNativa", "NolveaNativa", "Janela nativa", native.pid()};
    EXPECT_TRUE(spinUntil([&] { return await(reader->readFrontWindow()) == want; }, kPatience))
        << reader->frontWindow().value_or(FrontWindow{}).appName.toStdString();
    EXPECT_EQ(reader->frontWindow(), want) << "the window found last";
    const ScreenContext context = await(ScreenContextReader::capture().completed());
    EXPECT_EQ(context.appName, "NolveaNativa");
    EXPECT_EQ(context.windowTitle, "Janela nativa");
    EXPECT_EQ(context.textBeforeCursor, "Caro João");
    EXPECT_EQ(context.processID, native.pid());
    EXPECT_TRUE(await(reader->bringToFront(native.pid())));
    EXPECT_FALSE(await(reader->bringToFront(x11.pid()))) << "no program raises another's window";

    // The person moves to the XWayland window.
    ASSERT_TRUE(sway.command(QStringLiteral("[pid=%1] focus").arg(x11.pid())));
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto front = await(reader->readFrontWindow());
            return front && front->processID == x11.pid() && front->title == "Janela do XWayland";
        },
        kPatience));
    AtspiAccessibilityReader::setEnabled(false);
    Platform::reset();
}

// foot is on no accessibility bus: sway names it, and the dictation arrives through its own key
// into the `cat` it runs, with the person's clipboard back afterwards.
TEST(WaylandDesktop, FootNamedBySwayTakesTheTextThroughItsKey) {
    SwaySession sway;
    ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
    const QByteArray display = sway.waylandDisplay().toUtf8();
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("colado.txt"));
    QProcess foot;
    QProcessEnvironment env = sway.environment();
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    foot.setProcessEnvironment(env);
    // Bytes reach cat as they come, with no line to end first.
    foot.start(QStringLiteral("foot"), {QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("stty -icanon; exec cat > ") + output});
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(output); }, kPatience))
        << foot.readAllStandardError().toStdString();
    ASSERT_TRUE(spinUntil([&] { return sway.windowOf(foot.processId()).value("focused").toBool(); },
                          kPatience));

    auto reader = std::make_shared<SwayFrontWindowReader>(sway.ipcSocket(), nullptr);
    const auto front = reader->frontWindow();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->windowClass, "foot");
    EXPECT_EQ(front->processID, foot.processId());
    EXPECT_EQ(TextInserter::chordFor(front->windowClass), PasteChord::controlShiftV);

    std::shared_ptr<Clipboard> clipboard = WaylandClipboard::connect(nullptr, display);
    ASSERT_TRUE(clipboard);
    Platform::install<Clipboard>(clipboard);
    Platform::install<KeyPoster>(std::make_shared<WaylandKeyPoster>(nullptr, display));
    Platform::install<FrontWindowReader>(reader);
    ClipboardData persons;
    persons.set("text/plain", QStringLiteral("cópia da pessoa").toUtf8());
    clipboard->write(persons);
    const QString text = QStringLiteral("Olá, ditado no foot — ação ✓");
    await(TextInserter::insert(text));
    QByteArray written;
    EXPECT_TRUE(spinUntil(
        [&] {
            QFile file(output);
            if (file.open(QIODevice::ReadOnly)) written = file.readAll();
            return written == text.toUtf8();
        },
        kPatience))
        << written.toStdString();
    EXPECT_EQ(clipboard->read(), persons);

    // An empty workspace: sway answers that no window is in front.
    ASSERT_TRUE(sway.command(QStringLiteral("workspace 2")));
    EXPECT_TRUE(spinUntil([&] { return !reader->frontWindow(); }, kPatience));
    foot.terminate();
    foot.waitForFinished();
    Platform::reset();
}

} // namespace

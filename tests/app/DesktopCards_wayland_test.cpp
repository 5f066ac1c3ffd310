// The agent's confirmation card of the real program, answered by keys on the Wayland desktops:
// KDE Plasma's compositor, GNOME's and sway, each headless with XWayland. The card stands on
// XWayland and takes the keyboard from the window in front, native or on XWayland; once it is
// answered the keyboard goes back to that window, which the next typed key shows.
#include "app/AccessibleTree.h"
#include "app/DevRun.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/UserDefaults.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/HeardSpeech.h"
#include "support/KwinSession.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/MutterSession.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/SwaySession.h"
#include "support/TestEnvironment.h"
#include "support/VirtualMicrophone.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Last: its X11 names would spoil the Qt headers.
#include "app/X11Windows.h"

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a loaded machine gets there well before.
constexpr int kWait = 90'000;
constexpr quint32 kKeyA = 30, kKeyB = 48, kKeyEscape = 1, kKeyReturn = 28; // evdev

bool recordsSound(qint64 pid) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(kWait)) return false;
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    for (const QString& block :
         QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Source Output #")))
        if (block.contains(ours) && block.contains(QStringLiteral("Corked: no"))) return true;
    return false;
}

struct Desktop {
    const char* name;
    std::function<std::unique_ptr<HeadlessDesktop>()> start;
    // The window in front: a native Wayland one, or an X11 one on XWayland ("xcb").
    const char* frontPlatform = "wayland";
    // wlroots: the card holds the keyboard by a grab on XWayland, X11's focus left where it was.
    bool grabs = false;
    friend void PrintTo(const Desktop& d, std::ostream* out) { *out << d.name; }
};

class DesktopCardTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!VirtualMicrophone::isAvailable())
            NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
        desktop = GetParam().start();
        ASSERT_TRUE(desktop->isReady()) << desktop->failure().toStdString();
        model.setHandler([this](const HttpRequest& r) {
            if (r.body.contains("\"tools\"")) {
                const QJsonObject last = QJsonDocument::fromJson(r.body)
                                             .object()
                                             .value("messages")
                                             .toArray()
                                             .last()
                                             .toObject();
                if (last.value("role").toString() != "tool")
                    return HttpResponse::json(
                        ScriptedModel::body({}, {{"c1", "run_shortcut", R"({"name":"Anotar"})"}}));
                return HttpResponse::json(ScriptedModel::body("Feito.", {}));
            }
            return HttpResponse::json(ScriptedModel::body("ok", {}));
        });
        AppSettings& s = AppSettings::shared();
        s.setAiProvider(AIProvider::lmStudio);
        s.setServerURL(model.url());
        s.setModel("m");
        s.setAiCleanupEnabled(true);
        s.setAgentEnabled(true);
        s.setPlaySounds(false); // the cues would be heard by the microphone
        s.setSpeakAnswers(false);
        s.setLocaleID("en-US");
        s.setOverlayStyle(OverlayStyle::pill);
        s.setHasCompletedOnboarding(true); // its window would take the keyboard

        FrontApp::Options options;
        options.windowClass = QStringLiteral("NolveaNativa");
        options.title = QStringLiteral("Editor nativo");
        options.platform = QString::fromLatin1(GetParam().frontPlatform);
        options.environment = desktop->environment();
        front = std::make_unique<FrontApp>(options);
        ASSERT_TRUE(front->isReady());
        // The window is given the keyboard as it appears: a key typed until one arrives.
        ASSERT_TRUE(spinUntil(
            [&] {
                return desktop->key(kKeyA) &&
                       spinUntil([&] { return !front->text().isEmpty(); }, 5000);
            },
            kWait))
            << "the window in front never had the keyboard";
        front->setText({});

        env = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment session = desktop->environment();
        for (const QString& name : session.keys())
            env.insert(name, session.value(name));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // This test program draws off screen; the program chooses its platform itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    void TearDown() override {
        if (nolvea.state() != QProcess::NotRunning) {
            nolvea.terminate();
            if (!nolvea.waitForFinished(kWait)) nolvea.kill();
        }
        model.close();
    }

    void start() {
        UserDefaults::standard().sync();
        nolvea.setProcessEnvironment(env);
        nolvea.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        nolvea.start(nolveaProgram(), {});
        ASSERT_TRUE(nolvea.waitForStarted(kWait));
        // The model monitor's first probe comes after the hotkey has been set up.
        ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }, kWait));
    }

    // `nolvea --hotkey …` as the desktop's shortcut runs it; its exit status.
    int hotkey(const QStringList& args) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command.start(nolveaProgram(), QStringList{QStringLiteral("--hotkey")} + args);
        if (!command.waitForFinished(kWait)) return -1;
        return command.exitCode();
    }

    // A request to the agent, spoken once the program listens and heard all through.
    void askTheAgent() {
        ASSERT_EQ(hotkey({"press", "--agent"}), 0);
        HeardSpeech heard;
        ASSERT_TRUE(heard.listen());
        ASSERT_TRUE(spinUntil([&] { return recordsSound(nolvea.processId()); }, kWait));
        ASSERT_TRUE(VirtualMicrophone::playAndWait(RecordedSpeech::goForwardPath()));
        ASSERT_TRUE(spinUntil([&] { return heard.isPastSpeech(); }, kWait));
        ASSERT_EQ(hotkey({"release", "--agent"}), 0);
    }

    // The card took the keyboard: X11's focus, on XWayland's display, is in the program's window;
    // where it holds a grab instead, the window in front has lost the keyboard to a shown card.
    bool cardHasKeyboard() {
        if (GetParam().grabs) return !front->isActive() && cardShown().has_value();
        const QProcessEnvironment session = desktop->environment();
        // XWayland's credentials, where it asks for some, for this connection alone.
        const QByteArray own = qgetenv("XAUTHORITY");
        if (session.contains(QStringLiteral("XAUTHORITY")))
            qputenv("XAUTHORITY", session.value(QStringLiteral("XAUTHORITY")).toUtf8());
        X11Windows x(session.value(QStringLiteral("DISPLAY")).toUtf8().constData());
        if (own.isNull())
            qunsetenv("XAUTHORITY");
        else
            qputenv("XAUTHORITY", own);
        if (!x.get()) return false;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(x.get(), &focus, &revert);
        return focus != None && focus != PointerRoot && x.pidOf(focus) == nolvea.processId();
    }

    // The card as a screen reader finds it among the program's showing controls: a read of the
    // whole tree, which takes a while; a read the program did not answer in full tells nothing.
    std::optional<AccessibleTree> cardShown() {
        AccessibleTree tree = AccessibleTree::of(nolvea.processId());
        if (!tree.complete()) return std::nullopt;
        for (const AccessibleNode& n : tree.showing())
            if (n.name == kCard) return tree;
        return std::nullopt;
    }

    static inline const QString kCard = QStringLiteral("Confirmar ação");

    // Asks the agent for the action, and waits until its card has the keyboard that the window
    // in front had.
    void openCard() {
        askTheAgent();
        ASSERT_TRUE(spinUntil([&] { return cardHasKeyboard(); }, kWait)) << "no card";
        ASSERT_TRUE(spinUntil([&] { return !front->isActive(); }, kWait))
            << "the window in front kept the keyboard beside the card";
    }

    // The shortcut the agent's model asks to run: it leaves a mark at `ran` when it runs.
    void writeShortcut(const QString& ran) {
        const QString shortcuts = AppPaths::file(QStringLiteral("atalhos"));
        ASSERT_TRUE(QDir().mkpath(shortcuts));
        QFile script(shortcuts + QStringLiteral("/Anotar"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n: > '" + ran.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    struct Case {
        const char* name;
        quint32 key;
        bool ctrl;
        bool runs;
    };
    static constexpr Case kCases[] = {{"Escape declines", kKeyEscape, false, false},
                                      {"Ctrl+Return confirms", kKeyReturn, true, true}};

    std::unique_ptr<HeadlessDesktop> desktop;
    LoopbackServer model;
    std::unique_ptr<FrontApp> front;
    QProcessEnvironment env;
    QProcess nolvea;
};

// Escape declines, Ctrl+Return runs the action (the card holds the text the action takes),
// and the keyboard then goes back to the window in front, the one that had it.
TEST_P(DesktopCardTest, TheConfirmationCardIsAnsweredByKeysAndGivesTheKeyboardBack) {
    QTemporaryDir marks;
    const QString ran = marks.filePath(QStringLiteral("ran"));
    writeShortcut(ran);
    start();

    QString typed;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openCard());
        // A card just shown lets keys pass for a moment, so that a key meant for something
        // else is not taken as an answer: the key comes again until the card goes.
        EXPECT_TRUE(spinUntil(
            [&] {
                return desktop->key(c.key, c.ctrl) &&
                       spinUntil([&] { return !cardHasKeyboard(); }, 10000);
            },
            kWait))
            << "the card did not take the key";
        if (c.runs) {
            EXPECT_TRUE(spinUntil([&] { return QFile::exists(ran); }, kWait));
        } else {
            EXPECT_FALSE(QFile::exists(ran));
        }
        EXPECT_EQ(front->text(), typed) << "the answer's keys reached the window in front";
        // The window manager hands the keyboard on a moment after the card lets it go: the
        // window says when it has it, and from then on no key may be lost.
        EXPECT_TRUE(spinUntil([&] { return front->isActive(); }, kWait))
            << "the keyboard did not go back to the window in front";
        // Three keys, as a person types on: each lands in the window in front.
        for (int i = 0; i < 3; ++i) {
            typed += u'a';
            ASSERT_TRUE(desktop->key(kKeyA));
            ASSERT_TRUE(spinUntil([&] { return front->text() == typed; }, kWait))
                << front->text().toStdString();
        }
    }
}

// The person's order: the card is answered, and as soon as it has left the screen a key is typed,
// at once. The keyboard is back in the window in front by then, on every desktop, however long
// the window manager took to hand it on: the key lands there.
TEST_P(DesktopCardTest, AKeyTypedAsSoonAsTheCardHasLeftReachesTheWindowInFront) {
    QTemporaryDir marks;
    const QString ran = marks.filePath(QStringLiteral("ran"));
    writeShortcut(ran);
    start();

    QString typed;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openCard());
        // The card's own element, found once: asked of it alone, it tells at once when the card
        // has left the screen.
        std::optional<AccessibleTree> shown;
        ASSERT_TRUE(spinUntil([&] { return (shown = cardShown()).has_value(); }, kWait));
        // The answer comes again until the card takes it (not in its first moments), and the
        // card has then left the screen.
        ASSERT_TRUE(spinUntil(
            [&] {
                return desktop->key(c.key, c.ctrl) &&
                       spinUntil([&] { return !shown->stillShows(kCard); }, 10000);
            },
            kWait))
            << "the card did not leave";
        typed += u'a';
        ASSERT_TRUE(desktop->key(kKeyA));
        // A second key, once the window says it has the keyboard, comes after the first: when
        // it has arrived, the first one has too, unless it was lost.
        ASSERT_TRUE(spinUntil([&] { return front->isActive(); }, kWait))
            << "the keyboard did not go back to the window in front";
        typed += u'b';
        ASSERT_TRUE(desktop->key(kKeyB));
        ASSERT_TRUE(spinUntil([&] { return front->text().endsWith(u'b'); }, kWait))
            << front->text().toStdString();
        EXPECT_EQ(front->text(), typed) << "the key typed as the card left was lost";
        front->setText(typed = {});
        if (c.runs) {
            EXPECT_TRUE(spinUntil([&] { return QFile::exists(ran); }, kWait));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopCardTest,
    ::testing::Values(
        Desktop{"Plasma", [] { return std::make_unique<KwinSession>(); }},
        Desktop{"Gnome", [] { return std::make_unique<MutterSession>(); }},
        Desktop{"PlasmaX11InFront", [] { return std::make_unique<KwinSession>(); }, "xcb"},
        Desktop{"GnomeX11InFront", [] { return std::make_unique<MutterSession>(); }, "xcb"},
        Desktop{"Sway", [] { return std::make_unique<SwaySession>(); }, "wayland", true},
        Desktop{"SwayX11InFront", [] { return std::make_unique<SwaySession>(); }, "xcb", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

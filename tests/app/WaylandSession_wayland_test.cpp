// The real program in a Wayland session (headless sway with XWayland), started as the person
// starts it: its windows on XWayland, the key handed over by the desktop's command
// (`nolvea --hotkey …`, as a `bindsym` line runs it), recorded speech in the microphone, and
// the text landing in a native Wayland window, through the compositor's clipboard and virtual
// keyboard. The desktop's D-Bus offers no shortcuts portal here, so the command is the route.
#include "app/AccessibleTree.h"
#include "app/DevRun.h"
#include "core/AppSettings.h"
#include "core/UserDefaults.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/HeardSpeech.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/ProcessState.h"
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
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <optional>
#include <unistd.h>

// Last: its X11 names would spoil the Qt headers.
#include "app/X11Windows.h"

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a loaded machine gets there well before.
constexpr int kPatience = 90'000;

// What the audio server lists of its recordings (`pactl list source-outputs`).
QString sourceOutputs() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(kPatience)) return {};
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

// The audio server lists a running recording of this process: its microphone hears.
bool recordsSound(qint64 pid) {
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    for (const QString& block : sourceOutputs().split(QStringLiteral("Source Output #")))
        if (block.contains(ours) && block.contains(QStringLiteral("Corked: no"))) return true;
    return false;
}

// For a failure's message: the recordings, by process and state.
std::string recordings() {
    QStringList out;
    for (const QString& line : sourceOutputs().split(u'\n'))
        if (line.contains(QStringLiteral("application.process.id")) ||
            line.contains(QStringLiteral("Corked:")))
            out << line.trimmed();
    return out.isEmpty() ? "no recordings" : out.join(QStringLiteral(", ")).toStdString();
}

// A command of the program's key (`nolvea --hotkey …`) runs, or is about to: its process, or the
// shell that starts it.
bool hotkeyCommandRuns() {
    const QString program = nolveaProgram();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QString line = QString::fromUtf8(cmdline.readAll().replace('\0', ' '));
        if (line.contains(program) && line.contains(QStringLiteral("--hotkey"))) return true;
    }
    return false;
}

// When process `pid` started, in clock ticks since boot (the 22nd field of its stat line,
// counted after the name, which may hold spaces).
std::optional<qint64> startTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    bool ok = false;
    const qint64 ticks = line.mid(line.lastIndexOf(')') + 2).split(' ').value(19).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return ticks;
}

// The boot clock now, in the same ticks.
qint64 ticksNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long perSecond = sysconf(_SC_CLK_TCK);
    return qint64(now.tv_sec) * perSecond + qint64(now.tv_nsec) / (1'000'000'000 / perSecond);
}

// Adds the press commands of the program's key running now to `seen`; how many it holds.
qsizetype hotkeyPresses(QSet<QString>& seen) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = cmdline.readAll().replace('\0', ' ');
        if (line.contains("--hotkey press")) seen.insert(pid);
    }
    return seen.size();
}

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualMicrophone::isAvailable())
            NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
        ASSERT_TRUE(sway.isReady()) << sway.failure().toStdString();
        model.setHandler([this](const HttpRequest& r) {
            if (r.body.contains("\"tools\"")) {
                ++agentTurns;
                return HttpResponse::json(ScriptedModel::body(kAnswer, {}));
            }
            const bool heard = r.body.contains("go forward");
            return HttpResponse::json(
                ScriptedModel::body(heard ? "Go forward ten meters." : "ok", {}));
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
        options.platform = QStringLiteral("wayland");
        options.environment = sway.environment();
        front = std::make_unique<FrontApp>(options);
        ASSERT_TRUE(front->isReady());
        ASSERT_TRUE(spinUntil([&] { return frontHasKeyboard(); }, kPatience));

        env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : sway.environment().keys())
            env.insert(name, sway.environment().value(name));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // This test program draws off screen; the program chooses its platform itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    void start() {
        UserDefaults::standard().sync();
        nolvea.setProcessEnvironment(env);
        nolvea.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        nolvea.start(nolveaProgram(), {});
        ASSERT_TRUE(nolvea.waitForStarted(kPatience));
        // The model monitor's first probe comes after the hotkey has been set up.
        ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }, kPatience));
    }

    void TearDown() override {
        if (nolvea.state() != QProcess::NotRunning) {
            nolvea.terminate();
            if (!nolvea.waitForFinished(kPatience)) nolvea.kill();
        }
        model.close(); // its handler counts in the members below it
    }

    // `nolvea --hotkey …` as the compositor runs it for a bound key; its exit status.
    int hotkey(const QStringList& args) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command.start(nolveaProgram(), QStringList{QStringLiteral("--hotkey")} + args);
        if (!command.waitForFinished(kPatience)) return -1;
        return command.exitCode();
    }

    // Speaks the recording once the program listens, and waits until it is all through.
    void speak() {
        HeardSpeech heard;
        ASSERT_TRUE(heard.listen());
        ASSERT_TRUE(spinUntil([&] { return recordsSound(nolvea.processId()); }, kPatience))
            << "the program does not listen; " << recordings();
        ASSERT_TRUE(VirtualMicrophone::playAndWait(RecordedSpeech::goForwardPath()));
        ASSERT_TRUE(spinUntil([&] { return heard.isPastSpeech(); }, kPatience));
    }

    bool frontHasKeyboard() { return sway.windowOf(front->pid()).value("focused").toBool(); }

    // A panel of the program on XWayland's display, shown: where it is.
    std::optional<QRect> panel(const QString& title) {
        X11Windows x(sway.x11Display().toUtf8().constData());
        const Window w = x.windowOf(nolvea.processId(), title);
        if (w == None) return std::nullopt;
        return x.geometry(w);
    }

    // A click inside the pill's frame (640 × 460, at the bottom of the screen) but beside the
    // window `drawn`, which holds what it draws: whether the window below gets it.
    bool passesClicksBeside(const QRect& drawn) {
        const QRect frame(1920 / 2 - 320, drawn.bottom() + 1 - 460, 640, 460);
        QPoint beside;
        for (const QPoint& p : {frame.topLeft() + QPoint(4, 4), frame.topRight() + QPoint(-4, 4)})
            if (!drawn.contains(p)) beside = p;
        if (beside.isNull()) return false;
        const int clicks = front->clicks();
        return sway.click(beside) && spinUntil([&] { return front->clicks() > clicks; }, kPatience);
    }

    // The program's controls, once `ok` holds of them.
    AccessibleTree treeWith(const std::function<bool(const AccessibleTree&)>& ok) {
        AccessibleTree tree;
        spinUntil(
            [&] {
                tree = AccessibleTree::of(nolvea.processId());
                return ok(tree);
            },
            kPatience);
        return tree;
    }
    // The answer shows, in the pill's card or the island's.
    static bool showsAnswer(const AccessibleTree& tree) {
        for (const AccessibleNode& n : tree.showing())
            if (n.name.contains(kAnswer) || n.description.contains(kAnswer)) return true;
        return false;
    }
    static std::string shown(const AccessibleTree& tree) {
        QStringList out;
        for (const AccessibleNode& n : tree.showing())
            out << n.role + ": " + n.name + " / " + n.description;
        return out.join(" | ").toStdString();
    }

    static inline const QString kAnswer = QStringLiteral("Dez metros à frente, sem pressa.");

    SwaySession sway;
    LoopbackServer model;
    int agentTurns = 0;
    std::unique_ptr<FrontApp> front;
    QProcessEnvironment env;
    QProcess nolvea;
};

TEST_F(WaylandSessionTest, DictatesIntoANativeWindowThroughTheHotkeyCommand) {
    start();
    ASSERT_EQ(hotkey({"press"}), 0);
    speak();
    // The pill shows on XWayland while listening, at the bottom of the screen, and the native
    // window keeps the keyboard.
    const auto pill = panel(QStringLiteral("Nolvea"));
    ASSERT_TRUE(pill) << "no pill on XWayland's display";
    EXPECT_EQ(pill->x() + pill->width() / 2, 1920 / 2) << pill->x();
    EXPECT_GT(pill->bottom(), 1080 - 40) << pill->bottom();
    EXPECT_LE(pill->bottom(), 1080);
    EXPECT_TRUE(frontHasKeyboard()) << "the overlay took the keyboard";
    // Clicks beside what it draws, inside its 640 × 460 frame, reach the window below.
    EXPECT_TRUE(passesClicksBeside(*pill)) << "the pill kept the click";
    ASSERT_EQ(hotkey({"release"}), 0);
    EXPECT_TRUE(spinUntil([&] { return front->text() == "Go forward ten meters."; }, kPatience))
        << front->text().toStdString();
    EXPECT_TRUE(frontHasKeyboard());
}

// A key bound in sway's configuration with the two commands the key page shows, as a person
// writes them: sway runs the press's command again and again while the key is held, and those
// still starting when the key comes up arrive after its release. Each hold is one dictation, and
// when every command has run the program listens no more.
TEST_F(WaylandSessionTest, AKeyBoundInSwayThatRepeatsWhileHeldIsOneDictationAHold) {
    start();
    // sway's programs see its own session folder: the command is told the program's.
    const QString run = QStringLiteral("exec env XDG_RUNTIME_DIR=%1 %2 --hotkey ")
                            .arg(env.value(QStringLiteral("XDG_RUNTIME_DIR")), nolveaProgram());
    ASSERT_TRUE(sway.command(QStringLiteral("bindsym Menu ") + run + QStringLiteral("press")));
    ASSERT_TRUE(
        sway.command(QStringLiteral("bindsym --release Menu ") + run + QStringLiteral("release")));
    constexpr quint32 kMenu = 127; // KEY_COMPOSE: Menu in the ordinary map
    for (int hold = 1; hold <= 3; ++hold) {
        ASSERT_TRUE(sway.keyState(kMenu, true));
        speak();
        ASSERT_TRUE(sway.keyState(kMenu, false));
        EXPECT_TRUE(spinUntil(
            [&] { return front->text().count(QStringLiteral("Go forward ten meters.")) == hold; },
            kPatience))
            << hold << ": " << front->text().toStdString();
        ASSERT_TRUE(spinUntil([] { return !hotkeyCommandRuns(); }, kPatience));
        // At rest again, the next hold's press is a new dictation: the pill goes, and no
        // listening was left behind.
        EXPECT_TRUE(spinUntil([&] { return !panel(QStringLiteral("Nolvea")); }, kPatience))
            << hold << ": the pill stayed";
        EXPECT_FALSE(recordsSound(nolvea.processId())) << hold << ": still listening";
    }
}

// The four lines of the key page in sway's configuration, the press's repeated while the key is
// held: a long hold, through many repeats after the words, stays one dictation, listening
// until the key comes up.
TEST_F(WaylandSessionTest, ALongHoldOfTheKeyPagesLinesListensUntilTheRelease) {
    start();
    const QString run = QStringLiteral("exec env XDG_RUNTIME_DIR=%1 %2 --hotkey ")
                            .arg(env.value(QStringLiteral("XDG_RUNTIME_DIR")), nolveaProgram());
    for (const QString& line : {QStringLiteral("bindsym Menu %1press"),
                                QStringLiteral("bindsym --release Menu %1release"),
                                QStringLiteral("bindsym Ctrl+Menu %1press --agent"),
                                QStringLiteral("bindsym --release Ctrl+Menu %1release --agent")})
        ASSERT_TRUE(sway.command(line.arg(run)));
    constexpr quint32 kMenu = 127;
    for (int hold = 1; hold <= 2; ++hold) {
        ASSERT_TRUE(sway.keyState(kMenu, true));
        speak();
        QSet<QString> presses;
        ASSERT_TRUE(spinUntil([&] { return hotkeyPresses(presses) >= 60; }, kPatience));
        EXPECT_TRUE(recordsSound(nolvea.processId())) << hold << ": stopped listening while held";
        ASSERT_TRUE(sway.keyState(kMenu, false));
        EXPECT_TRUE(spinUntil(
            [&] { return front->text().count(QStringLiteral("Go forward ten meters.")) == hold; },
            kPatience))
            << hold << ": " << front->text().toStdString();
        // At rest again (a press while the words are still being pasted is not a new hold),
        // while the commands of the hold may still be starting.
        ASSERT_TRUE(spinUntil([&] { return !panel(QStringLiteral("Nolvea")); }, kPatience));
    }
    ASSERT_TRUE(spinUntil([] { return !hotkeyCommandRuns(); }, kPatience));
}

// The key let go and held again at once, on a loaded machine: the release's command, run first,
// reaches the program after the next hold's press. The hold goes on until its own release, and
// the words said in it are kept.
TEST_F(WaylandSessionTest, AReleaseOutrunByTheNextHoldsPressLeavesThatHoldListening) {
    start();
    ASSERT_EQ(hotkey({"press"}), 0);
    speak();
    // The release's command starts, and stands still before it reaches the program.
    QProcess release;
    release.setProcessEnvironment(env);
    release.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    release.start(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("kill -STOP $$; exec %1 --hotkey release").arg(nolveaProgram())});
    ASSERT_TRUE(release.waitForStarted(kPatience));
    ASSERT_TRUE(spinUntil([&] { return processState(release.processId()) == 'T'; }, kPatience));
    // A command's issue time is its start in clock ticks, and a hand takes longer than one tick
    // between a release and the next press: the press starts in a later tick.
    const std::optional<qint64> issued = startTicks(release.processId());
    ASSERT_TRUE(issued);
    ASSERT_TRUE(spinUntil([&] { return ticksNow() > *issued; }, kPatience));
    ASSERT_EQ(hotkey({"press"}), 0);
    ::kill(pid_t(release.processId()), SIGCONT);
    ASSERT_TRUE(release.waitForFinished(kPatience));
    ASSERT_EQ(release.exitCode(), 0);

    speak();
    EXPECT_EQ(front->text(), "") << "the dictation ended before the key came up";
    ASSERT_EQ(hotkey({"release"}), 0);
    EXPECT_TRUE(spinUntil([&] { return front->text() == "Go forward ten meters."; }, kPatience))
        << front->text().toStdString();
}

// The program held up past the patience of the release's command (a machine swapping, or
// loaded): the command says the program did not answer, and the release is acted on all the same
// once the program runs again, so the hold ends there with its words.
TEST_F(WaylandSessionTest, AReleaseThatFoundTheProgramHeldUpEndsTheHoldOnceItRuns) {
    start();
    ASSERT_EQ(hotkey({"press"}), 0);
    speak();
    const pid_t program = pid_t(nolvea.processId());
    ::kill(program, SIGSTOP);
    const int status = hotkey({"release"});
    ::kill(program, SIGCONT);
    EXPECT_NE(status, 0) << "a stopped program answered";
    EXPECT_TRUE(spinUntil([&] { return front->text() == "Go forward ten meters."; }, kPatience))
        << front->text().toStdString();
    EXPECT_TRUE(spinUntil([&] { return !recordsSound(nolvea.processId()); }, kPatience))
        << "still listening";
}

// A window opened after the program (nearly every one: it starts with the session) is found in
// front on the accessibility bus: the clean-up learns its name and the text before its caret,
// and the words are joined to that text.
TEST_F(WaylandSessionTest, AWindowOpenedAfterTheProgramGivesItsContext) {
    if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    struct Restore {
        ~Restore() { AtspiAccessibilityReader::setEnabled(false); }
    } restore;
    start();
    FrontApp::Options options;
    options.windowClass = QStringLiteral("NolveaDepois");
    options.title = QStringLiteral("Carta ao João");
    options.platform = QStringLiteral("wayland");
    options.environment = sway.environment();
    FrontApp later(options);
    ASSERT_TRUE(later.isReady());
    later.setText(QStringLiteral("Caro João"));
    ASSERT_TRUE(
        spinUntil([&] { return sway.windowOf(later.pid()).value("focused").toBool(); }, kPatience));

    ASSERT_EQ(hotkey({"press"}), 0);
    speak();
    ASSERT_EQ(hotkey({"release"}), 0);
    EXPECT_TRUE(
        spinUntil([&] { return later.text() == "Caro João Go forward ten meters."; }, kPatience))
        << later.text().toStdString();
    QString cleanup;
    for (const HttpRequest& r : model.requests())
        if (r.body.contains("go forward")) cleanup = QString::fromUtf8(r.body);
    EXPECT_TRUE(cleanup.contains("NolveaDepois")) << cleanup.right(400).toStdString();
    EXPECT_TRUE(cleanup.contains("Caro João")) << cleanup.right(400).toStdString();
}

TEST_F(WaylandSessionTest, ToggleListensHandsFreeUntilTheNextToggle) {
    start();
    ASSERT_EQ(hotkey({"toggle"}), 0);
    speak();
    EXPECT_TRUE(panel(QStringLiteral("Nolvea"))) << "listening shows the pill";
    EXPECT_EQ(front->text(), "") << "nothing before the second toggle";
    ASSERT_EQ(hotkey({"toggle"}), 0);
    EXPECT_TRUE(spinUntil([&] { return front->text() == "Go forward ten meters."; }, kPatience))
        << front->text().toStdString();
}

TEST_F(WaylandSessionTest, TheAgentsAnswerShowsInTheOverlay) {
    start();
    ASSERT_EQ(hotkey({"press", "--agent"}), 0);
    speak();
    ASSERT_EQ(hotkey({"release", "--agent"}), 0);
    const AccessibleTree tree = treeWith([&](const AccessibleTree& t) { return showsAnswer(t); });
    EXPECT_TRUE(showsAnswer(tree)) << shown(tree);
    EXPECT_GE(agentTurns, 1);
    const auto pill = panel(QStringLiteral("Nolvea"));
    ASSERT_TRUE(pill) << "the answer card is on XWayland's display";
    EXPECT_TRUE(passesClicksBeside(*pill)) << "the empty part of the panel kept the click";
    EXPECT_EQ(front->text(), "") << "an answer is not typed into the window";
    EXPECT_TRUE(frontHasKeyboard());
}

TEST_F(WaylandSessionTest, ATypedRequestFromTheIslandIsAnswered) {
    AppSettings::shared().setOverlayStyle(OverlayStyle::notch);
    start();
    const auto island = [&] { return panel(QStringLiteral("Ilha do Nolvea")); };
    ASSERT_TRUE(spinUntil([&] { return island().has_value(); }, kPatience))
        << "the island stands at the top of XWayland's display";
    EXPECT_EQ(island()->x() + island()->width() / 2, 1920 / 2);
    EXPECT_EQ(island()->top(), 0);
    // The island's window holds the island alone: a click beside it, inside its 760 × 560
    // frame, reaches the window below.
    const int clicks = front->clicks();
    ASSERT_TRUE(sway.click(QPoint(1920 / 2 - 340, 300)));
    EXPECT_TRUE(spinUntil([&] { return front->clicks() > clicks; }, kPatience))
        << "the island's frame kept the click";
    // The pointer rests on the island: its panel opens, with the request field.
    X11Windows x(sway.x11Display().toUtf8().constData());
    XTestFakeMotionEvent(x.get(), -1, 1920 / 2, 10, CurrentTime);
    XFlush(x.get());
    const AccessibleTree tree =
        treeWith([](const AccessibleTree& t) { return t.find("push button", "Enviar"); });
    QString field;
    for (const AccessibleNode& n : tree.showing("text"))
        field = n.name;
    ASSERT_FALSE(field.isEmpty()) << "no request field";
    ASSERT_TRUE(tree.setText("text", field, QStringLiteral("Quanto falta?")));
    const AccessibleTree typed = treeWith([](const AccessibleTree& t) {
        const AccessibleNode* send = t.find("push button", "Enviar");
        return send && send->enabled;
    });
    ASSERT_TRUE(typed.press("push button", "Enviar")) << shown(typed);
    // The island's answer card: its text is drawn, so it is read back through its copy
    // button, on the native window's side of the compositor.
    const AccessibleTree answered = treeWith([](const AccessibleTree& t) {
        return t.find("label", "Resposta") && t.find("push button", "Copiar");
    });
    ASSERT_TRUE(answered.press("push button", "Copiar")) << shown(answered);
    EXPECT_TRUE(spinUntil([&] { return front->clipboardText() == kAnswer; }, kPatience))
        << front->clipboardText().toStdString();
    EXPECT_GE(agentTurns, 1);
    EXPECT_EQ(front->text(), "");
    EXPECT_TRUE(frontHasKeyboard());
}

} // namespace

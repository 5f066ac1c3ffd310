// The end of a desktop session as the program meets it: SIGTERM and its display going away at
// once, or the display going alone, with the tray window and the settings window open and an
// MCP server running, and in some rounds an agent turn under way or the neural voice's server
// running too. Each run ends the program, never by a crash nor a hang, with its files whole,
// the setting changed last on disk, the turn's records in the agent log and every child gone;
// many runs in a row, since what went wrong did so only in some.
#include "app/AccessibleTree.h"
#include "app/DevRun.h"
#include "app/OwnNetwork.h"
#include "core/HistoryEntry.h"
#include "speech/TTSServer.h"
#include "support/Async.h"
#include "support/LoopbackServer.h"
#include "support/OwnXServer.h"
#include "support/ProcessState.h"
#include "support/ScriptedModel.h"
#include "support/SpeechServerScript.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

// Xlib's macros last.
#include "app/X11Windows.h"

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a hang or a fault takes this long.
constexpr int kPatience = 60'000;
constexpr int kHistoryEntries = 40;
// The MCP server's command line; no other process has it.
const QByteArrayList kServerCommand{"sleep", "1000", ""};
// OwnXServer's screen.
constexpr int kScreenWidth = 1280;
// Typed in the island; the model answers it with one calculation a sum.
const QString kRequest = QStringLiteral("Quanto dá 1+1, 2+2, 3+3, 4+4 e 5+5?");
constexpr int kSums = 5;

QString dataFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Falantorix";
}

QString configFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Falantorix/Nolvea.conf";
}

enum class Ending { sigtermAndDisplay, displayAlone };
// What runs beside the MCP server when the session ends.
enum class Also { nothing, agentTurn, neuralVoice };

struct Run {
    Ending ending;
    bool settingsOpen = false;
    Also also = Also::nothing;
};

// Round after round, each of them in turn.
Also alsoIn(int round) {
    constexpr Also kTurns[] = {Also::nothing, Also::agentTurn, Also::neuralVoice};
    return kTurns[round % 3];
}

void writeFiles() {
    QDir().mkpath(dataFolder());
    QJsonArray history;
    for (int i = 0; i < kHistoryEntries; ++i)
        history << QJsonDocument::fromJson(HistoryEntry::make(HistoryEntry::Kind::dictation,
                                                              "Editor", QString("fala %1").arg(i),
                                                              QString("Texto %1.").arg(i))
                                               .toJSON()
                                               .compactBytes())
                       .object();
    QFile h(dataFolder() + "/history.json");
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(QJsonDocument(history).toJson());
    h.close();
    QFile raised(dataFolder() + "/lembretes-avisados.json");
    ASSERT_TRUE(raised.open(QIODevice::WriteOnly));
    raised.write(QJsonDocument(QJsonObject{{"lembrete-1",
                                            QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}})
                     .toJson());
    QFile mcp(dataFolder() + "/mcp.json");
    ASSERT_TRUE(mcp.open(QIODevice::WriteOnly));
    const QJsonObject server{{"command", "/bin/sh"}, {"args", QJsonArray{"-c", "exec sleep 1000"}}};
    mcp.write(QJsonDocument(QJsonObject{{"mcpServers", QJsonObject{{"mudo", server}}}}).toJson());
}

// An agent log of almost 4 MB but far fewer characters, each a letter under twenty accents:
// every record added makes the log's thread read it all through to count them, so the records
// of a turn are still queued when the session ends, and only the program's last steps write
// them.
void writeSlowAgentLog() {
    QString letter = QStringLiteral("a");
    for (char16_t mark = 0x0300; mark < 0x0314; ++mark)
        letter += QChar(mark);
    const QByteArray line = "2026-12-14T10:00:00 " + letter.repeated(80).toUtf8() + '\n';
    QFile log(dataFolder() + "/agent.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    ASSERT_EQ(log.write(line.repeated(int((3800 << 10) / line.size()))),
              (3800 << 10) / line.size() * line.size());
}

// The child of `program` whose command line `matches`, once it runs; 0 before.
int childOf(qint64 program, const std::function<bool(const QByteArrayList&)>& matches) {
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline"), stat("/proc/" + pid + "/stat");
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == program &&
            matches(cmdline.readAll().split('\0')))
            return pid.toInt();
    }
    return 0;
}

// The running processes of the process group `group`.
QList<int> groupMembers(int group) {
    QList<int> members;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && running(pid.toInt()))
            members << pid.toInt();
    }
    return members;
}

// Whether process `pid` listens on the loopback port `port` (in its own network).
bool listensOn(int pid, quint16 port) {
    QFile tcp(QStringLiteral("/proc/%1/net/tcp").arg(pid));
    if (!tcp.open(QIODevice::ReadOnly)) return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& entry : tcp.readAll().split('\n')) {
        const QList<QByteArray> fields = entry.simplified().split(' ');
        // "sl local_address rem_address st …": 0A is LISTEN.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
    }
    return false;
}

// What the model is asked: the typed request, or its calculations' results.
struct Asked {
    bool request = false;
    bool results = false;
};

Asked askedIn(const HttpRequest& r) {
    Asked asked;
    for (const QJsonValue& m :
         QJsonDocument::fromJson(r.body).object().value("messages").toArray()) {
        asked.request =
            asked.request || m.toObject().value("content").toString().contains(kRequest);
        asked.results = asked.results || m.toObject().value("role").toString() == "tool";
    }
    return asked;
}

// The model: the typed request gets one call of the calculator a sum; the request that brings
// their results gets no answer before the end.
HttpResponse answerModel(const HttpRequest& r) {
    const Asked asked = askedIn(r);
    if (asked.results) {
        HttpResponse held;
        held.silent = true;
        return held;
    }
    if (!asked.request) return HttpResponse::json(ScriptedModel::body("ok", {}));
    std::vector<ScriptedModel::Call> calls;
    for (int i = 1; i <= kSums; ++i)
        calls.push_back(
            {QString("c%1").arg(i), "calculate", QString(R"({"expression":"%1+%1"})").arg(i)});
    return HttpResponse::json(ScriptedModel::body({}, calls));
}

bool resultsReached(const LoopbackServer& model) {
    for (const HttpRequest& r : model.requests())
        if (askedIn(r).results) return true;
    return false;
}

// What the program shows, for a failure's message.
std::string shown(qint64 pid) {
    QStringList out;
    const AccessibleTree tree = AccessibleTree::of(pid);
    for (const AccessibleNode& n : tree.showing())
        out << n.role + ": " + n.name;
    return out.join(" | ").toStdString();
}

// Types the request in the island's field, the pointer resting on the island, and sends it.
void askInTheIsland(const QByteArray& display, qint64 pid) {
    {
        const X11Windows x(display.constData());
        XTestFakeMotionEvent(x.get(), -1, kScreenWidth / 2, 10, CurrentTime);
        XSync(x.get(), False);
    }
    // The hover panel's field: the first text field in the island's panel (the settings
    // window has fields of its own).
    ASSERT_TRUE(spinUntil(
        [&] {
            const AccessibleTree tree = AccessibleTree::of(pid);
            QString field;
            bool inPanel = false;
            for (const AccessibleNode& n : tree.nodes()) {
                inPanel = inPanel || (n.showing && n.name == "Painel da ilha");
                if (inPanel && n.showing && n.role == "text") {
                    field = n.name;
                    break;
                }
            }
            return !field.isEmpty() && tree.setText("text", field, kRequest);
        },
        kPatience))
        << "the island's field did not show: " << shown(pid);
    // The send button shows once the field holds text.
    ASSERT_TRUE(spinUntil(
        [&] {
            const AccessibleTree tree = AccessibleTree::of(pid);
            for (const AccessibleNode& n : tree.showing("push button"))
                if (n.name == "Enviar" && n.enabled) return tree.press("push button", "Enviar");
            return false;
        },
        kPatience))
        << "the request was not sent: " << shown(pid);
}

// The stand-in for the neural voice's launcher, in place while it lives.
struct VoiceLauncher {
    VoiceLauncher() { SpeechServerScript::install(SpeechServerScript::Mode::serve); }
    ~VoiceLauncher() { SpeechServerScript::remove(); }
    VoiceLauncher(const VoiceLauncher&) = delete;
    VoiceLauncher& operator=(const VoiceLauncher&) = delete;
};

// Each file the program keeps reads whole after it ended.
void expectFilesWhole() {
    QFile h(dataFolder() + "/history.json");
    ASSERT_TRUE(h.open(QIODevice::ReadOnly)) << "history.json went missing";
    const QJsonDocument history = QJsonDocument::fromJson(h.readAll());
    EXPECT_TRUE(history.isArray()) << "history.json is torn";
    EXPECT_EQ(history.array().size(), kHistoryEntries);
    QFile raised(dataFolder() + "/lembretes-avisados.json");
    if (raised.open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(QJsonDocument::fromJson(raised.readAll()).isObject())
            << "the reminder notes are torn";
    }
    QSettings settings(configFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_TRUE(settings.value("hasCompletedOnboarding").toBool()) << "the settings are torn";
    // Changed in the tray window just before the end: the last steps write it if nothing did.
    EXPECT_EQ(settings.value("aiCleanupEnabled").toString(), "true") << "the last change is lost";
}

// The turn's records, each a whole line with its stamp: the request, then each calculation
// asked for and its result.
void expectTurnLogged() {
    QFile file(dataFolder() + "/agent.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "agent.log went missing";
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.endsWith('\n')) << "the agent log ends in a torn line";
    struct Record {
        QString text;
        QString pattern;
    };
    // The request's record names the application in front, whichever it is.
    std::vector<Record> records{
        {"▶ […] " + kRequest, R"(▶ \[.*\] )" + QRegularExpression::escape(kRequest)}};
    for (int i = 1; i <= kSums; ++i)
        for (const QString& text : {QString(R"(→ calculate {"expression":"%1+%1"})").arg(i),
                                    QString("← %1+%1 = %2").arg(i).arg(2 * i)})
            records.push_back({text, QRegularExpression::escape(text)});
    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d )");
    qsizetype from = 0;
    for (const Record& record : records) {
        const auto match =
            QRegularExpression(stamp + record.pattern + '$', QRegularExpression::MultilineOption)
                .match(log, from);
        EXPECT_TRUE(match.hasMatch())
            << "not in the agent log, or not in its order: " << record.text.toStdString();
        if (match.hasMatch()) from = match.capturedEnd();
    }
}

// One session: the program with its tray window shown by a second start (and the settings
// window opened from it), then the session's end.
void runSession(const Run& run, int round) {
    SCOPED_TRACE(round);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        QDir(qEnvironmentVariable(var)).removeRecursively();
        QDir().mkpath(qEnvironmentVariable(var));
    }
    QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    configureSetting("hasCompletedOnboarding", true);
    configureSetting("playSounds", false);
    configureSetting("aiCleanupEnabled", false);
    writeFiles();
    LoopbackServer model;
    std::optional<VoiceLauncher> launcher;
    QStringList wrapper;
    if (run.also == Also::agentTurn) {
        model.setHandler(answerModel);
        configureModel("lmStudio", model.url(), "m");
        configureSetting("overlayStyle", "notch");
        configureSetting("speakAnswers", false);
        writeSlowAgentLog();
    } else if (run.also == Also::neuralVoice) {
        // Its server listens on a fixed port: in a network of the program's own, it is free.
        launcher.emplace();
        configureSetting("speakAnswers", true);
        configureSetting("voiceEngine", "neural");
        static const QStringList network = ownNetwork();
        wrapper = network;
    }

    OwnXServer display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QProcess nolvea;
    nolvea.setProcessEnvironment(env);
    nolvea.setStandardOutputFile(QProcess::nullDevice());
    const QString errors = home() + "/quit-errors.txt";
    nolvea.setStandardErrorFile(errors);
    if (wrapper.isEmpty())
        nolvea.start(nolveaProgram(), {});
    else
        nolvea.start(wrapper.first(), wrapper.mid(1) + QStringList{nolveaProgram()});
    ASSERT_TRUE(nolvea.waitForStarted(kPatience));
    const qint64 pid = nolvea.processId();
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/nolvea.sock";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(socket); }, kPatience));

    const DevRun second = runNolvea({}, env);
    EXPECT_EQ(second.status, 0) << second.errors.toStdString();
    int server = 0;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (server = childOf(
                        pid, [](const QByteArrayList& c) { return c == kServerCommand; })) > 0;
        },
        kPatience))
        << "the MCP server did not start";
    int voice = 0;
    if (run.also == Also::neuralVoice) {
        ASSERT_TRUE(spinUntil(
            [&] {
                voice = childOf(
                    pid, [](const QByteArrayList& c) { return c.contains("mlx_audio.server"); });
                return voice > 0 && listensOn(voice, TTSServer::Options().port);
            },
            kPatience))
            << "the neural voice's server did not start";
    }
    {
        // Closed before the server goes, or its broken connection would end this process.
        const X11Windows x(display.name().constData());
        ASSERT_TRUE(spinUntil([&] { return x.windowOf(pid, "Nolvea") != None; }, kPatience))
            << "the tray window did not show";
        ASSERT_TRUE(
            spinUntil([&] { return AccessibleTree::of(pid).press("check box", "Refinar com IA"); },
                      kPatience));
        ASSERT_TRUE(spinUntil(
            [&] {
                const AccessibleNode* toggle =
                    AccessibleTree::of(pid).find("check box", "Refinar com IA");
                return toggle && toggle->checked;
            },
            kPatience))
            << "the toggle did not change";
        if (run.settingsOpen) {
            ASSERT_TRUE(spinUntil(
                [&] {
                    const AccessibleTree tree = AccessibleTree::of(pid);
                    return tree.press("push button", "Ajustes") || tree.press("button", "Ajustes");
                },
                kPatience));
            ASSERT_TRUE(
                spinUntil([&] { return x.windowOf(pid, "Ajustes da Nolvea") != None; }, kPatience))
                << "the settings window did not open";
        }
    }
    if (run.also == Also::agentTurn) {
        askInTheIsland(display.name(), pid);
        if (::testing::Test::HasFatalFailure()) return;
        // The calculations ran and were logged: the end comes as their records wait their turn.
        ASSERT_TRUE(spinUntil([&] { return resultsReached(model); }, kPatience))
            << "the agent did not calculate";
    }

    if (run.ending == Ending::sigtermAndDisplay) ::kill(pid_t(pid), SIGTERM);
    display.end();
    const bool ended = nolvea.waitForFinished(kPatience);
    if (!ended) {
        nolvea.kill();
        nolvea.waitForFinished(kPatience);
    }
    QFile errorFile(errors);
    const QString said =
        errorFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(errorFile.readAll()) : QString();
    ASSERT_TRUE(ended) << "the program hung after its display went\n" << said.toStdString();
    ASSERT_EQ(nolvea.exitStatus(), QProcess::NormalExit) << "the program crashed\n"
                                                         << said.toStdString();
    // The display's own error may end it first; SIGTERM alone, never.
    EXPECT_TRUE(nolvea.exitCode() == 0 || nolvea.exitCode() == 1) << nolvea.exitCode();
    // Said when an object is destroyed on a thread other than its own: statics torn down
    // under the running loop.
    EXPECT_FALSE(said.contains("Timers cannot be stopped from another thread"))
        << said.toStdString();
    EXPECT_TRUE(spinUntil([&] { return !running(server); }, kPatience))
        << "the MCP server outlived the program";
    if (voice > 0) {
        // The server and whatever it started (its keeper, a voice being made).
        EXPECT_TRUE(spinUntil([&] { return groupMembers(voice).isEmpty(); }, kPatience))
            << "the neural voice's server outlived the program";
    }
    expectFilesWhole();
    if (run.also == Also::agentTurn) expectTurnLogged();
}

TEST(Quit, SigtermWithTheDisplayGoingAtOnceEndsCleanlyEveryTime) {
    for (int round = 0; round < 20 && !HasFatalFailure(); ++round)
        runSession({.ending = Ending::sigtermAndDisplay, .also = alsoIn(round)}, round);
}

TEST(Quit, TheDisplayGoingAloneEndsTheProgramCleanlyEveryTime) {
    for (int round = 0; round < 10 && !HasFatalFailure(); ++round)
        runSession({.ending = Ending::displayAlone, .also = alsoIn(round)}, round);
}

TEST(Quit, TheSettingsWindowOpenChangesNothing) {
    for (int round = 0; round < 8 && !HasFatalFailure(); ++round) {
        runSession(
            {.ending = Ending::sigtermAndDisplay, .settingsOpen = true, .also = alsoIn(round)},
            round);
        runSession({.ending = Ending::displayAlone, .settingsOpen = true, .also = alsoIn(round)},
                   round);
    }
}

} // namespace

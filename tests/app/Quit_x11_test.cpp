// The end of a desktop session as the program meets it: SIGTERM and its display going away at
// once, or the display going alone, with the tray window and the settings window open and an
// MCP server running. Each run ends the program, never by a crash nor a hang, with its files
// whole, the setting changed last on disk and the server gone; many runs in a row, since what
// went wrong did so only in some.
#include "app/AccessibleTree.h"
#include "app/DevRun.h"
#include "core/HistoryEntry.h"
#include "support/Async.h"
#include "support/OwnXServer.h"
#include "support/ProcessState.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

// Xlib's macros last.
#include "app/X11Windows.h"

#include <csignal>
#include <memory>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a hang or a fault takes this long.
constexpr int kPatience = 60'000;
constexpr int kHistoryEntries = 40;
// The MCP server's command line; no other process has it.
const QByteArrayList kServerCommand{"sleep", "1000", ""};

QString dataFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Falantorix";
}

QString configFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Falantorix/Nolvea.conf";
}

enum class Ending { sigtermAndDisplay, displayAlone };

struct Run {
    Ending ending;
    bool settingsOpen = false;
};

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

// The MCP server the program started, once it runs; 0 before.
int serverOf(qint64 program) {
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline"), stat("/proc/" + pid + "/stat");
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == program &&
            cmdline.readAll().split('\0') == kServerCommand)
            return pid.toInt();
    }
    return 0;
}

// Each file the program keeps reads whole after it ended.
void expectFilesWhole() {
    QFile h(dataFolder() + "/history.json");
    ASSERT_TRUE(h.open(QIODevice::ReadOnly)) << "history.json went missing";
    const QJsonDocument history = QJsonDocument::fromJson(h.readAll());
    EXPECT_TRUE(history.isArray()) << "history.json is torn";
    EXPECT_EQ(history.array().size(), kHistoryEntries);
    QFile raised(dataFolder() + "/lembretes-avisados.json");
    if (raised.open(QIODevice::ReadOnly))
        EXPECT_TRUE(QJsonDocument::fromJson(raised.readAll()).isObject())
            << "the reminder notes are torn";
    QSettings settings(configFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_TRUE(settings.value("hasCompletedOnboarding").toBool()) << "the settings are torn";
    // Changed in the tray window just before the end: the last steps write it if nothing did.
    EXPECT_EQ(settings.value("aiCleanupEnabled").toString(), "true") << "the last change is lost";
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
    nolvea.start(nolveaProgram(), {});
    ASSERT_TRUE(nolvea.waitForStarted(kPatience));
    const qint64 pid = nolvea.processId();
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/nolvea.sock";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(socket); }, kPatience));

    const DevRun second = runNolvea({}, env);
    EXPECT_EQ(second.status, 0) << second.errors.toStdString();
    int server = 0;
    ASSERT_TRUE(spinUntil([&] { return (server = serverOf(pid)) > 0; }, kPatience))
        << "the MCP server did not start";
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
    expectFilesWhole();
}

TEST(Quit, SigtermWithTheDisplayGoingAtOnceEndsCleanlyEveryTime) {
    for (int round = 0; round < 20 && !HasFatalFailure(); ++round)
        runSession({.ending = Ending::sigtermAndDisplay}, round);
}

TEST(Quit, TheDisplayGoingAloneEndsTheProgramCleanlyEveryTime) {
    for (int round = 0; round < 10 && !HasFatalFailure(); ++round)
        runSession({.ending = Ending::displayAlone}, round);
}

TEST(Quit, TheSettingsWindowOpenChangesNothing) {
    for (int round = 0; round < 8 && !HasFatalFailure(); ++round) {
        runSession({.ending = Ending::sigtermAndDisplay, .settingsOpen = true}, round);
        runSession({.ending = Ending::displayAlone, .settingsOpen = true}, round);
    }
}

} // namespace

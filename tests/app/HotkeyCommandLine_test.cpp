// `nolvea --hotkey press|release|toggle [--agent]`: read strictly, handed to the running
// instance with the moment the desktop issued it, and never starting an instance itself.
#include "app/DevRun.h"
#include "app/HotkeyCommandLine.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace nolvea;
using namespace nolvea::test;
using Action = HotkeyCommand::Action;
using namespace Qt::StringLiterals;

namespace {

TEST(HotkeyCommandLine, ReadsTheThreeActionsAndTheAgent) {
    struct Case {
        QStringList args;
        std::optional<HotkeyCommand> command; // nothing: the usage message
    };
    const Case cases[] = {
        {{"--hotkey", "press"}, HotkeyCommand{Action::press, false, {}}},
        {{"--hotkey", "release"}, HotkeyCommand{Action::release, false, {}}},
        {{"--hotkey", "toggle"}, HotkeyCommand{Action::toggle, false, {}}},
        {{"--hotkey", "press", "--agent"}, HotkeyCommand{Action::press, true, {}}},
        {{"--agent", "--hotkey", "release"}, HotkeyCommand{Action::release, true, {}}},
        {{"--hotkey=toggle"}, HotkeyCommand{Action::toggle, false, {}}},
        {{"--hotkey"}, std::nullopt},
        {{"--hotkey", "jump"}, std::nullopt},
        {{"--hotkey", "Press"}, std::nullopt},
        {{"--hotkey", "press", "--hotkey", "release"}, std::nullopt},
        {{"--hotkey", "press", "--agent", "--agent"}, std::nullopt},
        {{"--hotkey", "press", "--onboarding"}, std::nullopt},
        {{"--hotkey", "press", "extra"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = HotkeyCommandLine::parse(c.args);
        const auto* command = std::get_if<HotkeyCommand>(&parsed);
        if (c.command) {
            ASSERT_TRUE(command) << c.args.join(' ').toStdString();
            EXPECT_EQ(*command, *c.command) << c.args.join(' ').toStdString();
        } else {
            EXPECT_EQ(std::get<QString>(parsed), HotkeyCommandLine::usage())
                << c.args.join(' ').toStdString();
        }
    }
    EXPECT_TRUE(HotkeyCommandLine::asks({"--hotkey", "jump"}));
    EXPECT_TRUE(HotkeyCommandLine::asks({"--hotkey=x"}));
    EXPECT_FALSE(HotkeyCommandLine::asks({"--onboarding"}));
    EXPECT_FALSE(HotkeyCommandLine::asks({"--hotkeys"}));
}

TEST(HotkeyCommandLine, WhatTheInstanceIsHandedComesBackWhole) {
    for (const HotkeyCommand& sent :
         {HotkeyCommand{Action::press, true, 123456789012345},
          HotkeyCommand{Action::toggle, false, {}}, HotkeyCommand{Action::release, false, 0}}) {
        EXPECT_EQ(HotkeyCommandLine::received(HotkeyCommandLine::forwarded(sent)), sent);
    }
    // Anything else a later start hands over is not a key.
    for (const QStringList& other :
         {QStringList{}, QStringList{"--onboarding"}, QStringList{"--hotkey", "jump"},
          QStringList{"--hotkey", "press", "--issued-at=x"},
          QStringList{"--hotkey", "press", "--issued-at=1", "--issued-at=2"}})
        EXPECT_EQ(HotkeyCommandLine::received(other), std::nullopt)
            << other.join(' ').toStdString();
    EXPECT_GT(HotkeyCommandLine::issuedNow(), 0);
}

// Copied from a page that drew its hyphens as dashes, or typed half: refused with the usage
// and status 2, never taken for a start of the application (which, with no display here, would
// end with status 1 instead).
TEST(HotkeyCommandLine, WhatTheProgramDoesNotTakeIsRefusedWithTheUsage) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", "");
    env.insert("WAYLAND_DISPLAY", "");
    const QString keyUsage = HotkeyCommandLine::usage();
    const QString usage = "Uso: nolvea";
    struct Case {
        QStringList args;
        QString says;
    };
    const Case cases[] = {
        {{u"\u2011\u2011hotkey"_s, "press"}, keyUsage},
        {{u"\u2014hotkey"_s, "press"}, keyUsage},
        {{u"\u2013\u2013hotkey"_s, "release", "--agent"}, keyUsage},
        {{"--hotkey", "press", u"\u2011\u2011agent"_s}, keyUsage},
        {{"--agent"}, keyUsage},
        {{"--hotkey"}, keyUsage},
        {{"--hotkey", "pular"}, keyUsage},
        {{"--desconhecida"}, usage},
        {{u"\u2011\u2011onboarding"_s}, usage},
        {{"--onboarding", "abrir"}, usage},
    };
    for (const Case& c : cases) {
        const QString line = c.args.join(' ');
        const DevRun run = runNolvea(c.args, env);
        EXPECT_EQ(run.status, 2) << line.toStdString() << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says))
            << line.toStdString() << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty()) << line.toStdString();
    }
    // A dash where a hyphen belongs is named as such.
    EXPECT_TRUE(runNolvea({u"\u2011\u2011hotkey"_s, "press"}, env).errors.contains("--hotkey"));
}

TEST(HotkeyCommandLine, TheCommandNeedsARunningInstanceAndNeverStartsOne) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = home() + "/runtime-sem-nolvea";
    QDir().mkpath(runtime);
    // Qt takes a runtime folder only when it is the user's alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    const DevRun none = runNolvea({"--hotkey", "press"}, env);
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.errors.contains(HotkeyCommandLine::noInstanceMessage()))
        << none.errors.toStdString();
    EXPECT_FALSE(QFile::exists(runtime + "/nolvea.sock")) << "no instance was started";

    const DevRun bad = runNolvea({"--hotkey", "pular"}, env);
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.errors.contains(HotkeyCommandLine::usage())) << bad.errors.toStdString();

    // A running instance (here its socket alone) takes the command, and the command ends.
    QLocalServer instance;
    ASSERT_TRUE(instance.listen(runtime + "/nolvea.sock"));
    QByteArray request;
    QObject::connect(&instance, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = instance.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] {
            request += socket->readAll();
            if (request.count('\n') >= 1 + request.left(request.indexOf('\n')).toInt()) {
                socket->write("ok\n");
                socket->flush();
            }
        });
    });
    QProcess command;
    command.setProcessEnvironment(env);
    command.start(nolveaProgram(), {"--hotkey", "release", "--agent"});
    ASSERT_TRUE(spinUntil([&] { return command.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(request).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << request.toStdString();
    const auto received = HotkeyCommandLine::received(lines.mid(1));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->action, Action::release);
    EXPECT_TRUE(received->agent);
    EXPECT_TRUE(received->issuedAt.has_value());
}

// The start of process `pid` in nanoseconds of the boot clock, as the command hands it over.
qint64 startOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(19).toLongLong() * (1'000'000'000 / sysconf(_SC_CLK_TCK));
}

// A desktop runs a bound key's line through `sh -c`, and a shell that forks the command (dash)
// starts it when the scheduler lets it: the command counts from the shell's start, so commands
// the desktop ran in turn keep their order however late each one got going. A shell that reads
// its commands (a terminal's), or runs a line of several, is no such shell: the command counts
// from its own start.
TEST(HotkeyCommandLine, ACommandIsIssuedWhenTheShellADesktopRanForItStarted) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = home() + "/runtime-do-atalho";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    // A running instance (its socket alone), which takes every command.
    QLocalServer instance;
    ASSERT_TRUE(instance.listen(runtime + "/nolvea.sock"));
    QList<QByteArray> requests;
    QObject::connect(&instance, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = instance.nextPendingConnection();
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, [&, socket, request] {
            *request += socket->readAll();
            if (request->count('\n') < 1 + request->left(request->indexOf('\n')).toInt()) return;
            requests << *request;
            socket->write("ok\n");
            socket->flush();
        });
    });

    // The command starts a good while after its shell.
    const QString line = "sleep 0.5; '" + nolveaProgram() + "' --hotkey press";
    struct Case {
        const char* what;
        QStringList shell;
        QByteArray input;
        bool fromShell;
    };
    const Case cases[] = {
        {"a desktop's sh -c", {"-c", line}, {}, true},
        {"a shell reading the line, as a terminal's does", {"-s"}, line.toUtf8() + "\n", false},
        {"a line of two commands, each after a pause",
         {"-c", line + "; true --hotkey release"},
         {},
         false},
    };
    for (const Case& c : cases) {
        requests.clear();
        QProcess shell;
        shell.setProcessEnvironment(env);
        shell.start("sh", c.shell);
        ASSERT_TRUE(shell.waitForStarted()) << c.what;
        const qint64 shellStart = startOf(shell.processId());
        shell.write(c.input);
        shell.closeWriteChannel();
        ASSERT_TRUE(spinUntil([&] { return shell.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(shell.exitCode(), 0) << c.what << shell.readAllStandardError().toStdString();
        ASSERT_EQ(requests.size(), 1) << c.what;
        const auto received = HotkeyCommandLine::received(
            QString::fromUtf8(requests.first()).split('\n', Qt::SkipEmptyParts).mid(1));
        ASSERT_TRUE(received && received->issuedAt) << c.what;
        if (c.fromShell)
            EXPECT_EQ(*received->issuedAt, shellStart) << c.what;
        else
            EXPECT_GE(*received->issuedAt - shellStart, 400'000'000) << c.what;
    }
}

} // namespace

// The MCP self-test of the real program with the reference servers from npm and a scripted
// model on the loopback address.

#include "ModelSelfTest.h"
#include "mcp/MCPTestServers.h"
#include "support/Async.h"
#include "support/ProcessState.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace nolvea;
using test::runNolvea;

namespace {

const QRegularExpression kStarted("^MCP iniciado em \\d+\\.\\ds — ferramentas: (.*)$");

class MCPSelfTest : public test::ModelSelfTest {
protected:
    // The names of the tools offered in the n-th request, in order.
    QStringList offered(int n) const {
        QStringList names;
        if (auto tools = model.request(n)["tools"])
            for (const JSONValue& t : tools->asArray())
                if (auto function = t["function"])
                    if (auto name = (*function)["name"]) names << name->asString().value_or("");
        return names;
    }
};

TEST_F(MCPSelfTest, TheServersToolsJoinTheAgentAndReadingToolsRunForReal) {
    model.reply("", {{"c1", "mcp_teste_echo", R"({"message":"oi do teste"})"}});
    model.reply("O servidor respondeu.");
    model.reply("Ainda estou aqui.");
    const test::DevRun run =
        runNolvea({"--selftest-mcp", "Testa o eco", "node", test::referenceServer("everything"),
                   "stdio", "--then", "De novo?"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    const auto started = kStarted.match(run.lines[0]);
    ASSERT_TRUE(started.hasMatch()) << run.output().toStdString();
    EXPECT_TRUE(started.captured(1).split(", ").contains("echo")) << run.lines[0].toStdString();

    // The echo ran in the server and its answer went back to the model.
    ASSERT_EQ(model.calls(), 3) << run.output().toStdString();
    EXPECT_TRUE(sent(1).contains("Echo: oi do teste")) << sent(1).toStdString();
    EXPECT_TRUE(run.lines.contains("   ← Echo: oi do teste")) << run.output().toStdString();
    // The server's tools come after the built-in ones.
    const QStringList tools = offered(0);
    ASSERT_TRUE(tools.contains("mcp_teste_echo"));
    EXPECT_FALSE(tools.first().startsWith("mcp_"));
    EXPECT_TRUE(tools.last().startsWith("mcp_teste_")) << tools.last().toStdString();

    // The follow-up is asked with the first turn behind it.
    EXPECT_TRUE(run.lines.contains("↪ De novo?")) << run.output().toStdString();
    EXPECT_TRUE(sent(2).contains("Pedido: Testa o eco"));
    EXPECT_EQ(run.lines.filter(QRegularExpression("^RESPOSTA \\(")).size(), 2)
        << run.output().toStdString();
}

// The filesystem server takes every argument as a folder it may use: the follow-up requests
// after "--then" must not reach it.
TEST_F(MCPSelfTest, TheServerGetsOnlyTheArgumentsBeforeTheFirstThen) {
    QTemporaryDir folder;
    model.reply("", {{"c1", "mcp_teste_list_allowed_directories", "{}"}});
    model.reply("Uma pasta.");
    model.reply("Certo.");
    const test::DevRun run =
        runNolvea({"--selftest-mcp", "Quais pastas?", "node", test::referenceServer("filesystem"),
                   folder.path(), "--then", "/nao/existe"});
    EXPECT_EQ(run.status, 0) << run.output().toStdString() << run.errors.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    ASSERT_TRUE(kStarted.match(run.lines[0]).hasMatch()) << run.output().toStdString();
    ASSERT_EQ(model.calls(), 3);
    EXPECT_TRUE(sent(1).contains(QFileInfo(folder.path()).canonicalFilePath()))
        << sent(1).toStdString();
    EXPECT_FALSE(sent(1).contains("/nao/existe"));
    EXPECT_TRUE(run.lines.contains("↪ /nao/existe"));
}

TEST_F(MCPSelfTest, AServerWithoutToolsLeavesTheAgentItsOwn) {
    model.reply("Só as minhas.");
    const test::DevRun run =
        runNolvea({"--selftest-mcp", "Oi", "node", test::scriptedServer(), "empty"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 3) << run.output().toStdString();
    EXPECT_TRUE(run.lines[0].endsWith("s — ferramentas: ")) << run.lines[0].toStdString();
    EXPECT_EQ(kStarted.match(run.lines[0]).captured(1), "");
    ASSERT_EQ(model.calls(), 1);
    EXPECT_FALSE(offered(0).isEmpty());
    EXPECT_TRUE(offered(0).filter(QRegularExpression("^mcp_")).isEmpty());
}

TEST_F(MCPSelfTest, AServerThatDoesNotStartIsOneLineAndNoAgentRun) {
    const test::DevRun run = runNolvea(
        {"--selftest-mcp", "Oi", "nolvea-servidor-que-nao-existe", "--then", "Outro pedido"});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 1) << run.output().toStdString();
    EXPECT_TRUE(run.lines[0].startsWith("ERRO MCP: ")) << run.lines[0].toStdString();
    EXPECT_EQ(run.lines[0], run.lines[0].trimmed()) << "a line ending in a space";
    // The server's own complaint is part of the line.
    EXPECT_TRUE(run.lines[0].contains("nolvea-servidor-que-nao-existe"))
        << run.lines[0].toStdString();
    EXPECT_EQ(model.calls(), 0);
}

// Whether the process is gone (a zombie waiting for its parent counts as gone).
bool gone(qint64 pid) {
    return !test::running(pid);
}

// However the mode ends, its MCP server ends with it, as at the application's quit: asked to
// stop, and killed when it does not. This one leaves a helper in its process group that ignores
// SIGTERM (the server itself ends as its input closes).
TEST_F(MCPSelfTest, TheServerEndsWithTheModeHoweverItEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("ajudante.pid");
    const QStringList mode{"--selftest-mcp", "Oi", "/bin/sh", "-c",
                           "trap '' TERM; sleep 600 & echo $! > '" + pidFile + "'; exec node '" +
                               test::scriptedServer() + "' normal"};
    const struct {
        const char* what;
        std::function<void()> script; // the model's part
        bool terminated;              // SIGTERM while the model is asked
        int status;
    } cases[] = {
        {"it passes", [&] { model.reply("Olá."); }, false, 0},
        {"it fails", [&] { model.fail(500); }, false, 1},
        {"it is ended", [&] { model.replyLate("Tarde demais.", 60000); }, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pidFile);
        model.server.clearRequests();
        c.script();
        QProcess nolvea;
        nolvea.start(test::nolveaProgram(), mode);
        ASSERT_TRUE(nolvea.waitForStarted());
        if (c.terminated) {
            ASSERT_TRUE(model.server.waitForRequests(1, 60000));
            nolvea.terminate();
        }
        ASSERT_TRUE(nolvea.waitForFinished(60000));
        EXPECT_EQ(nolvea.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(nolvea.exitCode(), c.status) << nolvea.readAll().constData();
        QFile recorded(pidFile);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        const qint64 helper = recorded.readAll().trimmed().toLongLong();
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(gone(helper));
        if (!gone(helper)) ::kill(pid_t(helper), SIGKILL);
    }
}

// A kill -9 of the program leaves nothing it started running. Its server here is a shell that
// goes on after its input closes (a server that ignores the end of its input), with a helper in
// its group that ignores SIGTERM and one started by that helper (as an npx server's own
// children are); the program gets no chance to stop any of them.
TEST_F(MCPSelfTest, NothingTheServerStartedOutlivesAKillOfTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ids = dir.filePath("ids");
    const QString script = "trap '' TERM HUP; echo $$ >> '" + ids +
                           "'; (trap '' TERM HUP; sleep 600 & echo $! >> '" + ids +
                           "'; wait) & echo $! >> '" + ids + "'; node '" + test::scriptedServer() +
                           "' normal; while :; do sleep 1; done";
    model.replyLate("Tarde demais.", 600000);
    QProcess nolvea;
    nolvea.start(test::nolveaProgram(), {"--selftest-mcp", "Oi", "/bin/sh", "-c", script});
    ASSERT_TRUE(nolvea.waitForStarted());
    ASSERT_TRUE(model.server.waitForRequests(1, 60000)) << "the server never started";
    QList<qint64> started;
    ASSERT_TRUE(test::spinUntil([&] {
        QFile written(ids);
        started.clear();
        if (written.open(QIODevice::ReadOnly))
            for (const QByteArray& line : written.readAll().split('\n'))
                if (line.trimmed().toLongLong() > 0) started << line.trimmed().toLongLong();
        return started.size() == 3;
    }));
    for (qint64 pid : started)
        ASSERT_FALSE(gone(pid)) << pid;

    ::kill(pid_t(nolvea.processId()), SIGKILL);
    ASSERT_TRUE(nolvea.waitForFinished(60000));
    for (qint64 pid : started) {
        EXPECT_TRUE(test::spinUntil([&] { return gone(pid); }, 60000)) << pid;
        if (!gone(pid)) ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace

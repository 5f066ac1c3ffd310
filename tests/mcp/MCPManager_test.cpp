// The manager of mcp.json and its servers; the running servers are our scripted one.
#include "mcp/MCPManager.h"
#include "support/Async.h"

#include "mcp/MCPTestServers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nolvea {
namespace {

using Kind = MCPManager::ServerState::Kind;

// Tests MCPManager, which reads mcp.json, starts a client for each enabled server, tracks each
// server's state and tools, and rewrites the file on edits. ManagerFixture gives each test a
// manager on a config path under test::home(). Its helpers write the file, read a server's state,
// and spin the event loop until a server leaves starting. Servers meant to really run launch node
// on the scripted test server with a chosen scenario; the others are disabled, missing or not
// executable. readAll yields empty bytes when the file cannot be opened, and modeOf yields -1 when
// stat fails.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int modeOf(const QString& path) {
    struct stat st {};
    // Only the nine permission bits are kept, so a result compares directly with 0600.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void writeText(const QString& path, const QByteArray& text) {
    // Creates missing parent folders first. ASSERT_TRUE in a void helper returns only from the
    // helper, so the calling test goes on after a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QString scriptedEntry(const QString& scenario, bool disabled = false) {
    // compactString quotes and escapes the script path and the scenario, and the disabled key is
    // written only when it is true.
    return QStringLiteral(R"({"command":"node","args":[%1,%2]%3})")
        .arg(JSONValue(test::scriptedServer()).compactString(), JSONValue(scenario).compactString(),
             disabled ? QStringLiteral(R"(,"disabled":true)") : QString());
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::home() + QStringLiteral("/dados/mcp.json");
        manager = std::make_unique<MCPManager>(path);
    }
    void writeServers(const QString& members) {
        writeText(path, QStringLiteral(R"({"mcpServers":{%1}})").arg(members).toUtf8());
    }
    Kind stateOf(const QString& name) {
        // For an unknown name this records a test failure and returns failed, so callers can
        // compare without a null check.
        const auto* s = manager->server(name);
        EXPECT_TRUE(s) << name.toStdString();
        return s ? s->state.kind : Kind::failed;
    }
    bool settles(const QString& name) {
        // Returns false when spinUntil gives up before the server exists and has left starting.
        return test::spinUntil([&] {
            const auto* s = manager->server(name);
            return s && s->state.kind != Kind::starting;
        });
    }

    QString path;
    std::unique_ptr<MCPManager> manager;
};

TEST(MCPManagerShared, FirstLaunchWritesTheDefaultFileWithBothServersOff) {
    // The shared manager's path lies under the test home. Its first reload writes the default file
    // at mode 0600, with the time zone taken from the system. Servers are listed sorted by name,
    // not in file order, and none gets a client.
    auto& manager = MCPManager::shared();
    const QString path = QDir(test::home()).filePath(".local/share/Falantorix/mcp.json");
    EXPECT_EQ(manager.configPath(), path);
    ASSERT_FALSE(QFile::exists(path));
    manager.reload();
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    EXPECT_EQ(readAll(path), QStringLiteral(R"({
  "mcpServers": {
    "horario": {
      "command": "uvx",
      "args": ["mcp-server-time", "--local-timezone", "%1"],
      "disabled": true
    },
    "arquivos": {
      "command": "npx",
      "args": ["-y", "@modelcontextprotocol/server-filesystem", "~/Documents"],
      "disabled": true
    }
  }
})")
                                 .arg(zone)
                                 .toUtf8());
    EXPECT_EQ(modeOf(path), 0600);
    ASSERT_EQ(manager.servers().size(), 2u);
    EXPECT_EQ(manager.servers()[0].name, "arquivos");
    EXPECT_EQ(manager.servers()[1].name, "horario");
    for (const auto& s : manager.servers()) {
        EXPECT_EQ(s.state, MCPManager::ServerState::disabled());
        EXPECT_FALSE(manager.client(s.name)) << "no child is started for a disabled server";
    }
    EXPECT_FALSE(manager.configError());
}

TEST_F(ManagerFixture, SwitchingAServerOnRewritesTheFileAndStartsIt) {
    // Turning roteiro on sets starting at once and rewrites the whole file: the disabled key is
    // dropped, keys are sorted, output is pretty-printed with " : " separators and "/" unescaped,
    // and the mode stays 0600. After it settles, its two tools are sorted and toolsChanged has
    // fired once. Turning it off drops the client and writes disabled true back.
    writeServers(QStringLiteral(R"("roteiro":%1,"outro":{"command":"x","disabled":true})")
                     .arg(scriptedEntry("normal", true)));
    manager->reload();
    EXPECT_EQ(stateOf("roteiro"), Kind::disabled);

    QSignalSpy tools(manager.get(), &MCPManager::toolsChanged);
    manager->setDisabled("roteiro", false);
    EXPECT_EQ(stateOf("roteiro"), Kind::starting);
    const QByteArray text = readAll(path);
    EXPECT_FALSE(text.contains(R"("disabled" : false)")) << "switched on: the key is gone";
    EXPECT_TRUE(
        text.contains("\n    \"outro\" : {\n      \"command\" : \"x\",\n      \"disabled\" : true"))
        << text.toStdString();
    EXPECT_LT(text.indexOf("\"outro\""), text.indexOf("\"roteiro\"")) << "keys sorted";
    EXPECT_TRUE(text.contains(
        QStringLiteral("\"args\" : [\n        \"%1\"").arg(test::scriptedServer()).toUtf8()))
        << "pretty-printed, \"/\" unescaped: " << text.toStdString();
    EXPECT_EQ(modeOf(path), 0600);

    ASSERT_TRUE(settles("roteiro"));
    const auto* server = manager->server("roteiro");
    EXPECT_EQ(server->state, MCPManager::ServerState::running());
    ASSERT_EQ(server->tools.size(), 2u);
    EXPECT_EQ(server->tools[0].name, "a-tool") << "tools sorted by name";
    EXPECT_EQ(tools.count(), 1);

    manager->setDisabled("roteiro", true);
    EXPECT_EQ(stateOf("roteiro"), Kind::disabled);
    EXPECT_TRUE(readAll(path).contains(R"("disabled" : true)"));
    EXPECT_FALSE(manager->client("roteiro"));
}

TEST_F(ManagerFixture, SetDisabledForAnUnknownNameChangesNothing) {
    writeServers(scriptedEntry("normal", true).prepend(R"("roteiro":)"));
    manager->reload();
    const QByteArray before = readAll(path);
    QSignalSpy changes(manager.get(), &MCPManager::serversChanged);
    // The file bytes must stay identical and serversChanged must not fire.
    manager->setDisabled("ninguem", false);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(changes.count(), 0) << "no reload";
}

TEST_F(ManagerFixture, AnInvalidFileIsRejectedWhole) {
    // Each bad file (trailing comma, no mcpServers, an entry without command, args that are not a
    // list, a top-level array) sets configError with its reason and empties the server list.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"({"mcpServers":{"a":{"command":"x"},}})", "o texto não é JSON válido."},
        {R"({"servers":{}})", "falta a chave \"mcpServers\"."},
        {R"({"mcpServers":{"a":{"command":"x"},"b":{"args":[]}}})",
         "o servidor \"b\" não tem \"command\"."},
        {R"({"mcpServers":{"a":{"command":"x","args":"y"}}})",
         "o servidor \"a\" tem \"args\" que não é uma lista."},
        {R"([])", "o texto não é um objeto JSON."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeText(path, c.text);
        manager->reload();
        ASSERT_TRUE(manager->configError());
        EXPECT_EQ(manager->configError()->message(),
                  QStringLiteral("mcp.json inválido: ") + QString::fromUtf8(c.reason));
        EXPECT_TRUE(manager->servers().empty());
        EXPECT_EQ(readAll(path), QByteArray(c.text)) << "never overwritten";
    }
    writeServers(R"("a":{"command":"x","disabled":true,"extra":1})");
    manager->reload();
    EXPECT_FALSE(manager->configError()) << "cleared by the next good reload; unknown keys ignored";
    EXPECT_EQ(manager->servers().size(), 1u);
}

TEST_F(ManagerFixture, AnUnreadableFileKeepsItsServersWhenAnEntryIsAdded) {
    // setServer reads the file before writing. When it cannot parse the file it returns
    // invalidConfig and writes nothing, so the meu entry is not lost. Once the file parses, the
    // new entry is added beside meu.
    const QByteArray broken = R"({"mcpServers":{"meu":{"command":"x"},}})";
    writeText(path, broken);
    MCPServerConfig google{"uvx", QStringList{"workspace-mcp"}, {}, {}};
    const auto error = manager->setServer("google", google);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), MCPError::Kind::invalidConfig);
    EXPECT_TRUE(error->message().startsWith("mcp.json inválido: "));
    EXPECT_EQ(readAll(path), broken);

    writeServers(R"("meu":{"command":"x","disabled":true})");
    EXPECT_FALSE(manager->setServer("google", MCPServerConfig{"y", {}, {}, true}));
    const auto read = manager->readConfig();
    const auto* file = std::get_if<MCPConfigFile>(&read);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->mcpServers.size(), 2u);
    EXPECT_EQ(file->mcpServers.at("meu").command, "x");
}

TEST(MCPManagerWrite, AFailedWriteIsReported) {
    // The folder of the file is a plain file: nothing can be written there.
    const QString blocker = test::home() + QStringLiteral("/bloqueio");
    writeText(blocker, "x");
    MCPManager manager(blocker + QStringLiteral("/mcp.json"));
    const auto unwritten = manager.ensureConfigExists();
    ASSERT_TRUE(unwritten);
    EXPECT_EQ(unwritten->message(), "Não foi possível gravar o arquivo " + blocker + "/mcp.json.");
    const auto error = manager.save(MCPConfigFile{});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Não foi possível salvar mcp.json.");
    ASSERT_TRUE(manager.configError());
    EXPECT_EQ(manager.configError()->message(), "Não foi possível salvar mcp.json.");
    EXPECT_EQ(manager.setServer("google", MCPServerConfig{"y", {}, {}, true}), MCPError::unsaved());
    EXPECT_FALSE(QFile::exists(blocker + QStringLiteral("/mcp.json")));
}

// Whatever the system's language, a program that is not installed is named as such; one that
// is there but cannot start says why.
TEST_F(ManagerFixture, AServerThatCannotStartSaysWhy) {
    const QString notRunnable = test::home() + QStringLiteral("/servidor-sem-permissao");
    // The script is written without execute permission: it exists but cannot be run.
    writeText(notRunnable, "#!/bin/sh\n");
    const struct {
        const char* name;
        QString command;
        QString message;
    } cases[] = {
        {"sumido", "nolvea-no-such-command", "nolvea-no-such-command não está instalado"},
        // The launchers servers are usually started through say how to get them.
        {"caminho", "/opt/nada/uvx",
         "/opt/nada/uvx não está instalado: no Terminal, sudo apt install pipx && pipx install "
         "uv"},
        {"node", "/opt/nada/npx",
         "/opt/nada/npx não está instalado: no Terminal, sudo apt "
         "install npm"},
        {"sem-permissao", notRunnable,
         "Não foi possível iniciar: " + notRunnable + " não pode ser executado"},
    };
    // All four go into one file, so a single reload starts them side by side. Each must end failed
    // with its own message, keep its client and have no process.
    QStringList entries;
    for (const auto& c : cases)
        entries << QStringLiteral(R"("%1":{"command":%2})")
                       .arg(QString::fromUtf8(c.name), JSONValue(c.command).compactString());
    writeServers(entries.join(u','));
    manager->reload();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settles(c.name));
        const auto& state = manager->server(c.name)->state;
        EXPECT_EQ(state.kind, Kind::failed);
        EXPECT_EQ(state.message, c.message);
        ASSERT_TRUE(manager->client(c.name)) << "the failed client stays";
        EXPECT_FALSE(manager->client(c.name)->hasProcess());
    }
}

TEST_F(ManagerFixture, AServerWithoutToolsRunsWithAnEmptyList) {
    // The empty scenario lists no tools, and the server still counts as running.
    writeServers(scriptedEntry("empty").prepend(R"("vazio":)"));
    manager->reload();
    ASSERT_TRUE(settles("vazio"));
    EXPECT_EQ(stateOf("vazio"), Kind::running);
    EXPECT_TRUE(manager->server("vazio")->tools.empty());
}

TEST_F(ManagerFixture, AServerThatEndsAfterItsStartFailsAndItsToolsAreOfferedNoMore) {
    // brief ends by itself after starting, and its message carries extra text after a dash. normal
    // is ended by an exit call and gives only the fixed message. Either way the states run
    // starting, running, failed, the tools are dropped and toolsChanged fires twice.
    const struct {
        const char* scenario;
        bool exitOnCall; // ends on a tools/call "exit" rather than by itself
        const char* message;
    } cases[] = {
        {"brief", false, "Servidor MCP parou de rodar. — adeus"},
        {"normal", true, "Servidor MCP parou de rodar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        writeServers(scriptedEntry(c.scenario).prepend(R"("curto":)"));
        std::vector<Kind> seen;
        // Records the state at each serversChanged so the order of transitions can be checked; it
        // is disconnected before the next case reuses the name.
        const auto watching = QObject::connect(manager.get(), &MCPManager::serversChanged, [&] {
            if (const auto* s = manager->server("curto")) seen.push_back(s->state.kind);
        });
        QSignalSpy tools(manager.get(), &MCPManager::toolsChanged);
        manager->reload();
        if (c.exitOnCall) {
            ASSERT_TRUE(settles("curto"));
            ASSERT_EQ(stateOf("curto"), Kind::running);
            EXPECT_FALSE(manager->offeredTools().empty());
            EXPECT_EQ(test::failureOf(manager->client("curto")->callTool("exit", {})).kind(),
                      MCPError::Kind::notRunning);
        }
        ASSERT_TRUE(test::spinUntil([&] { return !seen.empty() && seen.back() == Kind::failed; }));
        QObject::disconnect(watching);
        EXPECT_EQ(seen, (std::vector{Kind::starting, Kind::running, Kind::failed}));
        const auto* server = manager->server("curto");
        EXPECT_EQ(server->state.message, QString::fromUtf8(c.message));
        EXPECT_TRUE(server->tools.empty());
        EXPECT_TRUE(manager->offeredTools().empty()) << "its tools are offered no more";
        EXPECT_EQ(tools.count(), 2) << "the model's tools changed when it came and when it went";
        EXPECT_FALSE(manager->client("curto")->hasProcess());
    }
}

TEST_F(ManagerFixture, AStartOvertakenByAReloadLeavesTheNewEntryAlone) {
    // "lento" never answers the handshake: each start stays waiting until it is stopped.
    writeServers(scriptedEntry("silent").prepend(R"("lento":)"));
    manager->reload();
    // Waits until the child really runs, so the reload below has a live child to stop.
    ASSERT_TRUE(test::spinUntil([&] { return manager->client("lento")->isRunning(); }));
    const auto first = manager->client("lento");
    // The reload stops the first client's child and puts a new client in its place.
    manager->reload();
    EXPECT_FALSE(first->hasProcess());
    EXPECT_NE(manager->client("lento"), first);
    // The first start ends (its task lets go of the client); its failure must not land on
    // the new entry.
    ASSERT_TRUE(test::spinUntil([&] { return first.use_count() == 1; }));
    // The new entry is still starting, waiting on its own handshake.
    EXPECT_EQ(stateOf("lento"), Kind::starting);

    // Two reloads in a row: the first start is overtaken before its child even runs.
    writeServers(scriptedEntry("normal").prepend(R"("rapido":)"));
    // rapido must still reach running from the second start.
    manager->reload();
    manager->reload();
    ASSERT_TRUE(settles("rapido"));
    EXPECT_EQ(stateOf("rapido"), Kind::running);
}

TEST_F(ManagerFixture, AttachAddsARunningServerAtTheEnd) {
    // attach appends an already started client as running, with an empty config and the tools it
    // is given, and the manager hands back that very client. A later reload stops it too.
    writeServers(R"("a":{"command":"x","disabled":true})");
    manager->reload();
    auto client = test::scriptedClient();
    test::await(client->start());
    manager->attach("teste", client, test::await(client->listTools()));
    ASSERT_EQ(manager->servers().size(), 2u);
    const auto& attached = manager->servers().back();
    EXPECT_EQ(attached.name, "teste");
    EXPECT_EQ(attached.state.kind, Kind::running);
    EXPECT_EQ(attached.config, MCPServerConfig{});
    EXPECT_EQ(attached.tools.size(), 2u);
    EXPECT_EQ(manager->client("teste"), client);
    manager->reload();
    EXPECT_FALSE(client->hasProcess()) << "a reload stops every client";
}

} // namespace
} // namespace nolvea

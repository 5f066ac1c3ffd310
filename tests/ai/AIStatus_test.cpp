/*
 * Drives AIStatus against a loopback HTTP server while a manual clock controls time, so probe
 * intervals and request timeouts pass only when a test advances the clock. SetUp enables clean-up
 * and the agent, points the shared settings at the server as an LM Studio provider, and answers
 * chat completions. It creates the status object last. A probe fetches /v1/models, and going
 * online triggers warm-ups that post chat completions, counted by warmups(). AppSettings and
 * Warmup are shared, so TearDown waits for running warm-ups before dropping the status and
 * emptying the server settings.
 */
#include "ai/AIStatus.h"

#include "agent/AgentWarmup.h"
#include "ai/LLMError.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nolvea;
using test::HttpResponse;
using test::LoopbackServer;

namespace {

// The body every warm-up and clean-up test receives; its content is what testCleanup hands back.
const QByteArray chatReply =
    R"({"choices":[{"message":{"role":"assistant","content":"O teste da Nolvea está funcionando perfeitamente."}}]})";

class AIStatusTest : public ::testing::Test {
protected:
    ManualClock clock;
    LoopbackServer server;
    AppSettings& settings = AppSettings::shared();
    std::unique_ptr<AIStatus> status;

    void SetUp() override {
        Clock::install(&clock);
        // Clears the shared Warmup's last-run record, so a warm-up from an earlier test has no
        // bearing here.
        Warmup::shared().resetLastRun();
        // Installs the agent's warm-up, so each warming sends the agent's request as well as the
        // clean-up's.
        AgentWarmup::install();
        settings.setAiCleanupEnabled(true);
        settings.setAgentEnabled(true);
        use(AIProvider::lmStudio, server.url(), "qwen");
        server.on("POST", "/v1/chat/completions", HttpResponse::json(chatReply));
        status = std::make_unique<AIStatus>();
    }
    void TearDown() override {
        // The warm-ups a probe started end against this test's server, not the next test's.
        EXPECT_TRUE(test::spinUntil([] {
            return !Warmup::shared().isRunning(QStringLiteral("cleanup")) &&
                   !Warmup::shared().isRunning(QStringLiteral("agent"));
        }));
        status.reset();
        use(AIProvider::lmStudio, "", "");
        Clock::install(nullptr);
    }

    // Sets provider, URL, model and key together. The key defaults to empty, which the OpenAI
    // provider reports as missing.
    void use(AIProvider provider, const QString& server, const QString& model,
             const QString& key = {}) {
        settings.setAiProvider(provider);
        settings.setServerURL(server);
        settings.setModel(model);
        settings.setApiKey(key);
    }
    // Wraps a JSON array in {"data": …}, the shape the models endpoint answers with.
    void models(const QByteArray& data) {
        server.on("GET", "/v1/models", HttpResponse::json(R"({"data":)" + data + "}"));
    }
    // Waits for the connection to reach `expected`, then processes queued events, so follow-up
    // work and signals from that change have run before the test checks them. The int cast makes a
    // failure print the enum's number.
    void settle(AIConnection expected) {
        ASSERT_TRUE(test::spinUntil([&] { return status->connection() == expected; }))
            << int(status->connection());
        QCoreApplication::processEvents();
    }
    // Warm-up requests: each warming sends the clean-up's and the agent's.
    int warmups() const { return server.count("/v1/chat/completions"); }
};

// Before monitoring starts, the state is unknown. startMonitoring switches it to checking at once,
// before any answer. The models come back sorted: qwen, Alpha, beta become Alpha, beta, qwen.
TEST_F(AIStatusTest, FirstProbeGoesOnlineSortsModelsAndWarmsUpOnce) {
    EXPECT_EQ(status->connection(), AIConnection::unknown);
    EXPECT_EQ(status->title(), "Verificando IA…");
    models(R"([{"id":"qwen"},{"id":"Alpha"},{"id":"beta"}])");
    status->startMonitoring();
    EXPECT_EQ(status->connection(), AIConnection::checking);
    EXPECT_EQ(status->title(), "Verificando IA…");
    settle(AIConnection::online);
    EXPECT_EQ(status->models(), (QStringList{"Alpha", "beta", "qwen"}));
    EXPECT_EQ(status->title(), "LM Studio conectado");
    EXPECT_FALSE(status->lastError());
    // Two requests: one clean-up warm-up and one agent warm-up.
    ASSERT_TRUE(test::spinUntil([&] { return warmups() == 2; }));

    // Thirty seconds on: probed again, still online, no second warm-up, no needless signals.
    Warmup::shared().resetLastRun();
    QSignalSpy modelsChanged(status.get(), &AIStatus::modelsChanged);
    QSignalSpy connectionChanged(status.get(), &AIStatus::connectionChanged);
    QSignalSpy finished(status.get(), &AIStatus::checkFinished);
    // Advancing by probeInterval fires the periodic probe; checkFinished marks its end, which is
    // the second models request.
    clock.advance(AIStatus::probeInterval);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(server.count("/v1/models"), 2);
    EXPECT_EQ(status->connection(), AIConnection::online);
    EXPECT_EQ(warmups(), 2);
    EXPECT_EQ(modelsChanged.count(), 0);
    EXPECT_EQ(connectionChanged.count(), 0);
}

// A refresh while online does not pass through checking. The state stays online until the slow 500
// arrives and then goes straight to offline. A refresh from offline does pass through checking,
// and coming back online warms up again, for 4 requests in all.
TEST_F(AIStatusTest, AFailedProbeWhileOnlineGoesStraightToTheErrorAndBack) {
    models(R"([{"id":"qwen"}])");
    status->refresh();
    settle(AIConnection::online);
    ASSERT_TRUE(test::spinUntil([&] { return warmups() == 2; }));

    HttpResponse slowFailure = HttpResponse::text("sem modelo", 500);
    // The 200 ms delay keeps the probe pending long enough to see the state stay online meanwhile.
    slowFailure.delayMs = 200;
    server.on("GET", "/v1/models", slowFailure);
    status->refresh();
    EXPECT_EQ(status->connection(), AIConnection::online);
    EXPECT_EQ(status->title(), "LM Studio conectado");
    settle(AIConnection::offline);
    EXPECT_EQ(status->title(), "LM Studio respondeu 500: sem modelo");
    EXPECT_EQ(status->lastError(), "LM Studio respondeu 500: sem modelo");
    EXPECT_TRUE(status->models().isEmpty());

    Warmup::shared().resetLastRun();
    models(R"([{"id":"qwen"}])");
    status->refresh();
    EXPECT_EQ(status->connection(), AIConnection::checking);
    settle(AIConnection::online);
    EXPECT_FALSE(status->lastError());
    EXPECT_TRUE(test::spinUntil([&] { return warmups() == 4; }));
}

// A missing key gives a short title, while lastError also names where the key is set. Port 1 on
// the loopback address refuses connections, which gives "não respondeu".
TEST_F(AIStatusTest, OfflineTitleNamesAMissingKeyOrTheLastError) {
    use(AIProvider::openAI, server.url("/v1"), "gpt");
    status->refresh();
    settle(AIConnection::offline);
    EXPECT_EQ(status->title(), "Falta a chave do OpenAI");
    EXPECT_EQ(status->lastError(), "Falta a chave de API do OpenAI (Ajustes › IA)");

    use(AIProvider::lmStudio, "http://127.0.0.1:1", "qwen");
    status->refresh();
    // Settling on checking first shows that a refresh from offline reports checking before the
    // refused connection.
    settle(AIConnection::checking);
    settle(AIConnection::offline);
    EXPECT_EQ(status->title(), "LM Studio não respondeu");
}

// The status line names the provider probed and used, which VEMKA_TEST_PROVIDER chooses over
// the settings' (LM Studio here); the account provider's `codex` is the test's own.
TEST_F(AIStatusTest, TitleNamesTheProviderTheTestVariableChooses) {
    // The fake codex prints a logged-in line, so the account provider counts as online without any
    // model server, and no models request is made.
    const QString bin = test::home() + "/.local/bin";
    QDir().mkpath(bin);
    QFile codex(bin + "/codex");
    ASSERT_TRUE(codex.open(QIODevice::WriteOnly));
    codex.write("#!/bin/sh\necho 'Logged in using ChatGPT'\n");
    codex.close();
    codex.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The destructor clears the variable on every way out of the test, including a failed ASSERT.
    struct Unset {
        ~Unset() { qunsetenv("VEMKA_TEST_PROVIDER"); }
    } unset;

    qputenv("VEMKA_TEST_PROVIDER", "chatgptAccount");
    status->refresh();
    settle(AIConnection::online);
    EXPECT_EQ(status->title(), "Conta ChatGPT (Plus/Pro) conectado");
    EXPECT_EQ(server.count("/v1/models"), 0);

    // The variable's provider goes without a key, whatever key the settings keep.
    use(AIProvider::openAI, server.url("/v1"), "gpt", "sk-das-configuracoes");
    qputenv("VEMKA_TEST_PROVIDER", "openAI");
    status->refresh();
    settle(AIConnection::offline);
    EXPECT_EQ(status->title(), "Falta a chave do OpenAI");
}

// A probe of the provider the person just left must not decide the new one's status.
TEST_F(AIStatusTest, AStaleProbeOfAnEarlierProviderIsDropped) {
    // A silent answer never comes, so the first probe stays pending. Waiting for the count of 1
    // makes sure it was sent before the provider changes.
    HttpResponse silent;
    silent.silent = true;
    server.on("GET", "/v1/models", silent);
    status->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return server.count("/v1/models") == 1; }));

    LoopbackServer ollama;
    ollama.on("GET", "/v1/models", HttpResponse::json(R"({"data":[{"id":"llama3"}]})"));
    ollama.on("POST", "/v1/chat/completions", HttpResponse::json(chatReply));
    use(AIProvider::ollama, ollama.url(), "llama3");
    status->refresh();
    settle(AIConnection::online);

    QSignalSpy finished(status.get(), &AIStatus::checkFinished);
    // The pending probe of the earlier provider ends now. Its checkFinished must leave Ollama's
    // online state, models, error and title as they were.
    clock.advance(std::chrono::seconds(5)); // the LM Studio probe times out now
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(status->connection(), AIConnection::online);
    EXPECT_EQ(status->models(), QStringList{"llama3"});
    EXPECT_FALSE(status->lastError());
    EXPECT_EQ(status->title(), "Ollama conectado");
    // Ollama's warm-ups end while it still answers.
    EXPECT_TRUE(test::spinUntil([] {
        return !Warmup::shared().isRunning(QStringLiteral("cleanup")) &&
               !Warmup::shared().isRunning(QStringLiteral("agent"));
    }));
}

// An empty executable named vornel-m1 on PATH, with a custom provider on an unreachable port and
// model Vornel-7B, gives sleeping rather than offline.
TEST_F(AIStatusTest, AStoppedVornelIsSleeping) {
    const QString dir = test::home() + "/vornel-status";
    QDir().mkpath(dir);
    QFile exe(dir + "/vornel-m1");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    exe.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (dir + ":").toUtf8() + path);
    use(AIProvider::custom, "http://localhost:1/v1", "Vornel-7B");
    status->refresh();
    settle(AIConnection::sleeping);
    EXPECT_EQ(status->title(), "Vornel em repouso · liga quando você usar");
    qputenv("PATH", path);
}

// testCleanup marks the connection online and records a latency. It leaves lastError and the
// models list exactly as the failed probe set them.
TEST_F(AIStatusTest, CleanupTestSetsOnlineAndLatencyButNotTheProbeFields) {
    use(AIProvider::openAI, server.url("/v1"), "gpt");
    status->refresh();
    settle(AIConnection::offline);
    const auto error = status->lastError();

    settings.setApiKey("sk");
    EXPECT_EQ(test::await(status->testCleanup()),
              "O teste da Nolvea está funcionando perfeitamente.");
    EXPECT_EQ(status->connection(), AIConnection::online);
    EXPECT_TRUE(status->lastLatency());
    EXPECT_EQ(status->lastError(), error);
    EXPECT_TRUE(status->models().isEmpty());
    // The last message sent carries the transcript after a context block that lists the app's name
    // as a known spelling.
    const JSONValue body = *JSONValue::parse(server.lastRequest().body);
    EXPECT_TRUE(body["messages"]->asArray().back()["content"]->asString()->contains(
        "<contexto>Grafias corretas de nomes e termos: Nolvea.</contexto>\n<transcricao>"));

    // A failed test changes nothing and hands the error back.
    server.on("POST", "/v1/chat/completions", HttpResponse::json("{}", 401));
    settings.setApiKey("sk-wrong");
    EXPECT_THROW(test::await(status->testCleanup()), LLMError);
    EXPECT_EQ(status->connection(), AIConnection::online);
}

} // namespace

/*
 * Runs the real npm-installed claude and codex tools with PATH narrowed to their bin folder and
 * the system folders, and with the API-key variables removed, so neither a key nor an account can
 * answer. Help output is searched for each command and flag the bridge relies on. Whole turns must
 * then fail with notLoggedIn, which shows the flags and input were accepted. For codex, one test
 * starts the tool with CodexTurn's arguments and reads back its stderr echo of the conversation.
 * Another points it, through a config file in the home folder, at a loopback server and inspects
 * the request body.
 */
#include "ai/AccountBridge.h"
#include "ai/BridgePrompt.h"
#include "ai/BridgeRunner.h"
#include "ai/CodexTurn.h"

#include "support/Async.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real `claude` and `codex` tools from npm, never with a real account: every flag the
// bridge passes must parse, and a turn must fail only for want of a login.
namespace nolvea {
namespace {

using CLI = AccountBridge::CLI;
using BridgeError = AccountBridge::BridgeError;

// Built at compile time from NOLVEA_SOURCE_DIR; the skip message names the script that installs
// the tools there.
const QString toolsBin = QStringLiteral(NOLVEA_SOURCE_DIR "/third_party/node/node_modules/.bin");

class AccountToolsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // m_oldPath is saved only after this check, and TearDown restores PATH only when it was
        // saved.
        if (!QFile::exists(toolsBin + QStringLiteral("/claude")) ||
            !QFile::exists(toolsBin + QStringLiteral("/codex")))
            NOLVEA_MISSING("the npm tools (run scripts/setup)");
        m_oldPath = qgetenv("PATH");
        // Puts the npm tools first and leaves out every other folder, so no other copy of either
        // tool on the machine is found.
        qputenv("PATH", QFile::encodeName(toolsBin) + ":/usr/bin:/bin");
        // With these unset, neither tool can answer with a key in place of an account.
        for (const char* name : {"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "OPENAI_API_KEY"})
            qunsetenv(name);
    }
    void TearDown() override {
        if (!m_oldPath.isNull()) qputenv("PATH", m_oldPath);
    }

    // A system message plus a user message "oi", with an image part when asked, so the bridge's
    // image handling is exercised too.
    static std::vector<ChatMessage> conversation(bool withImage) {
        ChatMessage system;
        system.role = QStringLiteral("system");
        system.content = MessageContent::text(QStringLiteral("Responda em português."));
        ChatMessage user;
        user.role = QStringLiteral("user");
        ContentPart text;
        text.type = QStringLiteral("text");
        text.text = QStringLiteral("oi");
        std::vector<ContentPart> parts{text};
        if (withImage) {
            ContentPart image;
            image.type = QStringLiteral("image_url");
            // A 1×1 PNG.
            image.imageURL = ContentPart::ImageURL{QStringLiteral(
                "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                "2mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")};
            parts.push_back(image);
        }
        user.content = MessageContent::parts(parts);
        return {system, user};
    }

    // A single function tool with an object schema, enough to make the bridge pass its tool flags.
    static std::vector<ToolSpec> tools() {
        ToolSpec spec;
        spec.type = QStringLiteral("function");
        spec.function = {QStringLiteral("hora"), QStringLiteral("Diz a hora."),
                         JSONValue::object({{QStringLiteral("type"), "object"}})};
        return {spec};
    }

    // Runs the tool named by the first element straight from toolsBin, with the rest as arguments,
    // and waits up to 60 s. Standard output and standard error are joined, since help text may go
    // to either.
    static QString help(const QStringList& args) {
        QProcess process;
        process.start(toolsBin + u'/' + args.first(), args.mid(1));
        process.waitForFinished(60'000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    QByteArray m_oldPath;
};

TEST_F(AccountToolsPeerTest, ClaudeAccountCommandsExist) {
    // With PATH set in SetUp, executable() finds the npm copy.
    EXPECT_EQ(AccountBridge::executable(CLI::claude), toolsBin + QStringLiteral("/claude"));
    const QString auth = help({"claude", "auth", "--help"});
    for (const char* command : {"login", "logout", "status"})
        EXPECT_TRUE(auth.contains(QString::fromLatin1(command))) << command;
    EXPECT_TRUE(help({"claude", "auth", "login", "--help"}).contains(QStringLiteral("--claudeai")));

    // Installed but not logged in, because the test's home holds no account.
    const AccountBridge::Status status = test::await(AccountBridge::status(CLI::claude));
    EXPECT_TRUE(status.installed);
    EXPECT_FALSE(status.loggedIn);
}

TEST_F(AccountToolsPeerTest, ClaudeTurnFailsOnlyForWantOfALogin) {
    const QString usage = help({"claude", "--help"});
    // Every flag the bridge passes must appear in the top-level help.
    for (const char* flag : {"--print", "--input-format", "--output-format", "--verbose", "--tools",
                             "--strict-mcp-config", "--no-session-persistence", "--setting-sources",
                             "--model", "--json-schema"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(flag))) << flag;

    // An unknown flag or a malformed input line would fail with another text.
    for (bool withTools : {false, true}) {
        // Tried without and with tools, both with the image; a 90 s limit gives the tool time to
        // start and refuse.
        try {
            test::await(AccountBridge::chat(AIProvider::claudeAccount, QStringLiteral("sonnet"),
                                            conversation(true),
                                            withTools ? std::optional(tools()) : std::nullopt, 90));
            ADD_FAILURE() << "answered without an account";
        } catch (const BridgeError& e) {
            EXPECT_EQ(e.kind(), BridgeError::Kind::notLoggedIn) << e.message().toStdString();
        }
    }
}

TEST_F(AccountToolsPeerTest, CodexAccountCommandsExist) {
    EXPECT_EQ(AccountBridge::executable(CLI::codex), toolsBin + QStringLiteral("/codex"));
    EXPECT_TRUE(help({"codex", "login", "--help"}).contains(QStringLiteral("status")));
    EXPECT_TRUE(help({"codex", "logout", "--help"}).contains(QStringLiteral("Usage")));
    const AccountBridge::Status status = test::await(AccountBridge::status(CLI::codex));
    EXPECT_TRUE(status.installed);
    EXPECT_FALSE(status.loggedIn);
}

TEST_F(AccountToolsPeerTest, CodexTakesEveryFlagAndReadsTheConversationFromInput) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder becomes the tool's working directory and is passed to CodexTurn::arguments; the
    // schema and the image are written into it before the tool starts.
    QFile schema(folder.filePath(QStringLiteral("esquema.json")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write(R"({"type":"object","properties":{},"additionalProperties":false})");
    schema.close();
    // make moves the conversation's image into prompt.images, so conversation(true) yields exactly
    // one.
    const BridgePrompt prompt = BridgePrompt::make(conversation(true), tools());
    ASSERT_EQ(prompt.images.size(), 1u);
    QFile image(folder.filePath(QStringLiteral("tela-0.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(prompt.images.front());
    image.close();

    // Without an account (and without a network here) the tool keeps trying: once it has
    // echoed the conversation it read, every flag before it has parsed.
    QProcess process;
    // The same environment the bridge itself gives the tool.
    process.setProcessEnvironment(BridgeRunner::environment(CLI::codex));
    process.setWorkingDirectory(folder.path());
    process.start(toolsBin + QStringLiteral("/codex"),
                  CodexTurn::arguments(folder.path(), QStringLiteral("gpt-5"), true, 1));
    ASSERT_TRUE(process.waitForStarted());
    // The instructions go in on standard input, and closing the channel tells the tool the input
    // has ended.
    process.write(CodexTurn::instructions(prompt));
    process.closeWriteChannel();
    QByteArray err;
    // Standard error is accumulated because each read returns only new bytes. The wait ends when
    // the echo's closing phrase appears or the tool exits, and gives up after 60 s.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            err += process.readAllStandardError();
            return err.contains("Continue a partir do fim") ||
                   process.state() == QProcess::NotRunning;
        },
        60'000))
        << err.toStdString();
    // One last read picks up what arrived between the final check and the kill.
    err += process.readAllStandardError();
    process.kill();
    process.waitForFinished();
    // The echo holds the instruction block and the medium reasoning effort, and shows no argument
    // complaint.
    EXPECT_TRUE(err.contains("<instrucoes>")) << err.toStdString();
    EXPECT_TRUE(err.contains("reasoning effort: medium")) << err.toStdString();
    EXPECT_FALSE(err.contains("unexpected argument")) << err.toStdString();
}

// The tool pointed at a model server of our own (its configuration in the test's home): what
// it sends shows how it read the command line. The image goes as one image, and the
// conversation as the prompt, never as a second image path. The turn alone: a chat would stop
// first at the sign-in, which such a server does not need.
TEST_F(AccountToolsPeerTest, CodexSendsTheImageAndTheConversationAsGiven) {
    test::LoopbackServer model;
    // Every request fails with 500, so the turn ends with an error after the server has seen the
    // body.
    model.on("POST", QStringLiteral("/v1/responses"),
             test::HttpResponse::text("indisponível", 500));
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.codex"));
    QFile config(QDir::homePath() + QStringLiteral("/.codex/config.toml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Selects a provider using the responses wire format at the loopback URL, with no retries, so
    // one failed request ends the turn.
    config.write(QStringLiteral("model_provider = \"teste\"\n"
                                "[model_providers.teste]\n"
                                "name = \"teste\"\n"
                                "base_url = \"%1\"\n"
                                "wire_api = \"responses\"\n"
                                "request_max_retries = 0\n"
                                "stream_max_retries = 0\n")
                     .arg(model.url(QStringLiteral("/v1")))
                     .toUtf8());
    config.close();

    // CodexTurn::run is called directly, skipping the sign-in check that would stop a chat first.
    EXPECT_THROW(
        test::await(CodexTurn::run(AccountBridge::executable(CLI::codex), QStringLiteral("gpt-5"),
                                   BridgePrompt::make(conversation(true), std::nullopt), 60)),
        BridgeError);
    // Removed at once so later tests in the same home run without this provider.
    QFile::remove(config.fileName());
    ASSERT_GE(model.count(QStringLiteral("/v1/responses")), 1);

    const QJsonObject body = QJsonDocument::fromJson(model.lastRequest().body).object();
    int images = 0;
    QStringList texts;
    // Only user items count: image parts are tallied and text parts gathered, from the last
    // request sent.
    for (const QJsonValue item : body[QStringLiteral("input")].toArray()) {
        if (item[QStringLiteral("role")].toString() != u"user") continue;
        for (const QJsonValue part : item[QStringLiteral("content")].toArray()) {
            if (part[QStringLiteral("type")].toString() == u"input_image") ++images;
            if (part[QStringLiteral("type")].toString() == u"input_text")
                texts << part[QStringLiteral("text")].toString();
        }
    }
    EXPECT_EQ(images, 1);
    const QString all = texts.join(u'\n');
    // No "could not read" in the texts shows that no part of the conversation was taken as an
    // image path.
    EXPECT_FALSE(all.contains(QStringLiteral("could not read"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("<instrucoes>"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Continue a partir do fim"))) << all.toStdString();
}

// Without an account (and without a network here) the tool itself would retry until the
// model's whole time is spent: its sign-in status ends the turn before it starts.
TEST_F(AccountToolsPeerTest, CodexWithoutALoginIsToldToSignInAtOnce) {
    // A 300 s limit, yet the sign-in status check makes the failure come at once, with the message
    // that points to the settings.
    try {
        test::await(AccountBridge::chat(AIProvider::chatgptAccount, QStringLiteral("padrão"),
                                        conversation(false), std::nullopt, 300));
        ADD_FAILURE() << "answered without an account";
    } catch (const BridgeError& e) {
        EXPECT_EQ(e.kind(), BridgeError::Kind::notLoggedIn) << e.message().toStdString();
        EXPECT_EQ(e.message(), QStringLiteral("Entre na sua conta pelo Codex (Ajustes › IA)"));
    }
}

} // namespace
} // namespace nolvea

/*
 * Tests AccountBridge::chat against the fake claude and codex tools that BridgeFixture puts on
 * PATH. They check the exact argv each tool gets, what reaches its standard input, and the
 * permissions and removal of the temporary system file or turn folder. They also check how the
 * tool's output, stderr and exit code turn into a reply, a BridgeError kind or an empty-response
 * LLMError. The chat helper folds every call into an Outcome, so the table-driven cases can
 * compare kind and text the same way. CodexTurnTest installs one codex fake whose answer each case
 * steers through FAKE_* environment variables set before the call.
 */
#include "ai/AccountBridge.h"

#include "ai/BridgeFixture.h"
#include "ai/BridgeReply.h"
#include "ai/LLMError.h"
#include "support/PeakMemory.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace nolvea {
namespace {

using CLI = AccountBridge::CLI;
using BridgeError = AccountBridge::BridgeError;
using Kind = BridgeError::Kind;

// A single function tool. Passing it puts the bridge in structured-reply mode, which the tool
// tests see as the --json-schema argument for claude and as esquema.json plus "medium" effort for
// codex.
std::vector<ToolSpec> oneTool() {
    ToolSpec spec;
    spec.type = QStringLiteral("function");
    spec.function = {QStringLiteral("hora"), QStringLiteral("Diz a hora."),
                     JSONValue::object({{QStringLiteral("type"), "object"}})};
    return {spec};
}

// Builds a user message with one text part followed by one image_url part per image, each a base64
// PNG data URL, so the tests can see how images are pulled out of the content.
ChatMessage withImages(const QList<QByteArray>& images) {
    ChatMessage m;
    m.role = QStringLiteral("user");
    std::vector<ContentPart> parts;
    ContentPart text;
    text.type = QStringLiteral("text");
    text.text = QStringLiteral("o que há na tela?");
    parts.push_back(text);
    for (const QByteArray& image : images) {
        ContentPart part;
        part.type = QStringLiteral("image_url");
        part.imageURL = ContentPart::ImageURL{QStringLiteral("data:image/png;base64,") +
                                              QString::fromLatin1(image.toBase64())};
        parts.push_back(part);
    }
    m.content = MessageContent::parts(parts);
    return m;
}

// What a chat call ended with: the message, or the error's kind and text.
struct Outcome {
    // Set only when the chat returned a message.
    std::optional<ChatMessage> message;
    // Set only when the chat threw a BridgeError.
    std::optional<Kind> kind;
    // True only for an LLMError of kind emptyResponse; any other LLMError leaves every field but
    // text unset.
    bool empty = false;
    // The reply text on success, otherwise the error's message.
    QString text;
};

class BridgeTurnTest : public test::BridgeFixture {
protected:
    // Runs the chat to completion with a 60 s limit. The fixture's manual clock is never moved
    // here, so that limit cannot fire. Exceptions other than the two caught types escape and fail
    // the test.
    Outcome chat(AIProvider provider, const QString& model, std::vector<ChatMessage> messages,
                 std::optional<std::vector<ToolSpec>> tools = std::nullopt) {
        Outcome outcome;
        try {
            outcome.message = test::await(
                AccountBridge::chat(provider, model, std::move(messages), std::move(tools), 60));
            outcome.text = outcome.message->text();
        } catch (const BridgeError& e) {
            outcome.kind = e.kind();
            outcome.text = e.message();
        } catch (const LLMError& e) {
            outcome.empty = e.kind() == LLMError::Kind::emptyResponse;
            outcome.text = e.message();
        }
        return outcome;
    }

    // The system text carries "senha123" as a marker. The tests check that it reaches the tool
    // only through a file or standard input and never through argv.
    const std::vector<ChatMessage> conversation{
        ChatMessage::ofText(QStringLiteral("system"),
                            QStringLiteral("Você é a Nolvea. Tela: senha123")),
        ChatMessage::ofText(QStringLiteral("user"), QStringLiteral("oi"))};
};

// --- claude ---

TEST_F(BridgeTurnTest, ClaudeCommandLineAndInput) {
    // The fake prints an init event and then a result whose padded text shows that the reply is
    // trimmed.
    writeTool(QStringLiteral("claude"),
              R"(echo '{"type":"system","subtype":"init"}'
echo '{"type":"result","is_error":false,"result":"  Olá!  "}')");
    const QByteArray png("\x89PNG fake");
    std::vector<ChatMessage> messages = conversation;
    messages.push_back(withImages({png}));
    // The system message goes to the system file, and the remaining messages are folded into one
    // stream-json user event.
    const Outcome outcome = chat(AIProvider::claudeAccount, QStringLiteral("sonnet"), messages);
    ASSERT_TRUE(outcome.message) << outcome.text.toStdString();
    EXPECT_EQ(outcome.message->role, QStringLiteral("assistant"));
    EXPECT_EQ(outcome.text, QStringLiteral("Olá!"));

    // The system file's path is generated per turn, so the expected argv uses the path the fake
    // recorded.
    const QString systemFile = readText(QStringLiteral("systempath"));
    // "--tools" and "--setting-sources" take empty values; args() keeps them as empty entries
    // because the fake separates arguments with NUL bytes.
    EXPECT_EQ(args(), (QStringList{"-p", "--input-format", "stream-json", "--output-format",
                                   "stream-json", "--verbose", "--tools", "", "--strict-mcp-config",
                                   "--no-session-persistence", "--setting-sources", "", "--model",
                                   "sonnet", "--system-prompt-file", systemFile}));
    // The screen text travels in a private file that is gone after the turn, never in argv.
    EXPECT_EQ(read(QStringLiteral("system")), QByteArray("Você é a Nolvea. Tela: senha123"));
    // The fake took these modes while the turn was running; the whole folder is gone once chat has
    // returned.
    EXPECT_EQ(readText(QStringLiteral("systemmode")), QStringLiteral("600"));
    EXPECT_EQ(readText(QStringLiteral("systemdirmode")), QStringLiteral("700"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(systemFile).absolutePath()));
    EXPECT_FALSE(read(QStringLiteral("args")).contains("senha123"));

    // Expected input: a single user event whose text wraps every non-system message in a
    // <historico> block tagged [pessoa], then asks to continue, followed by each image as a base64
    // image block.
    const auto input = JSONValue::parse(read(QStringLiteral("stdin")));
    ASSERT_TRUE(input);
    const JSONValue expected = JSONValue::object(
        {{QStringLiteral("type"), "user"},
         {QStringLiteral("message"),
          JSONValue::object(
              {{QStringLiteral("role"), "user"},
               {QStringLiteral("content"),
                JSONValue::array(
                    {JSONValue::object(
                         {{QStringLiteral("type"), "text"},
                          {QStringLiteral("text"),
                           "<historico>\n[pessoa]: oi\n[pessoa]: o que há na tela?\n</historico>"
                           "\n\nContinue a partir do fim do histórico."}}),
                     JSONValue::object(
                         {{QStringLiteral("type"), "image"},
                          {QStringLiteral("source"),
                           JSONValue::object({{QStringLiteral("type"), "base64"},
                                              {QStringLiteral("media_type"), "image/png"},
                                              {QStringLiteral("data"),
                                               QString::fromLatin1(png.toBase64())}})}})})}})}});
    EXPECT_EQ(*input, expected);
}

// With tools, the reply is taken from structured_output. Each tool call gets an id of "call_" plus
// 8 hex digits.
TEST_F(BridgeTurnTest, ClaudeWithToolsAsksForTheSchemaAndDecodesCalls) {
    writeTool(
        QStringLiteral("claude"),
        R"(echo '{"type":"result","is_error":false,"result":"","structured_output":{"reply":"","tool_calls":[{"name":"hora","arguments_json":"{}"}]}}')");
    const Outcome outcome =
        chat(AIProvider::claudeAccount, QStringLiteral("opus"), conversation, oneTool());
    ASSERT_TRUE(outcome.message) << outcome.text.toStdString();
    const QStringList a = args();
    // The 16 fixed arguments of the plain turn plus --json-schema and its value give 18.
    ASSERT_EQ(a.size(), 18);
    EXPECT_EQ(a.mid(16), (QStringList{QStringLiteral("--json-schema"), BridgeReply::schema()}));
    // With tools, the tools are described in the system file under this heading.
    EXPECT_TRUE(read(QStringLiteral("system")).contains("## Ferramentas do app"));
    ASSERT_TRUE(outcome.message->toolCalls);
    ASSERT_EQ(outcome.message->toolCalls->size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^call_[0-9a-f]{8}$"))
                    .match(outcome.message->toolCalls->front().id)
                    .hasMatch());
    EXPECT_EQ(outcome.message->toolCalls->front().function.name, QStringLiteral("hora"));
}

// Table of claude endings. An is_error result or stderr mentioning login, in any letter case,
// becomes notLoggedIn. Other failures become "Claude Code: " plus the result text, or the stderr
// if there is none. No output at all gives "sem resposta". Non-JSON lines are skipped and the last
// result wins. With tools, a structured_output without tool_calls is refused as badOutput, while a
// plain result text is accepted.
TEST_F(BridgeTurnTest, ClaudeOutcomes) {
    const struct {
        const char* script;
        bool tools;
        std::optional<Kind> kind;
        QString text;
    } cases[] = {
        {R"(echo '{"type":"result","is_error":true,"result":"Not logged in · Please run /login"}')",
         false, Kind::notLoggedIn, "Entre na sua conta pelo Claude Code (Ajustes › IA)"},
        {R"(echo '{"type":"result","is_error":true,"result":"Sessão expirada, use /login"}')",
         false, Kind::notLoggedIn, "Entre na sua conta pelo Claude Code (Ajustes › IA)"},
        {R"(echo '{"type":"result","is_error":true,"result":"Rate limit reached"}')", false,
         Kind::failed, "Claude Code: Rate limit reached"},
        {R"(echo '{"type":"result","is_error":true}'; echo 'API Error: 529' >&2)", false,
         Kind::failed, "Claude Code: API Error: 529"},
        {"echo 'Error: NOT LOGGED IN' >&2; exit 1", false, Kind::notLoggedIn,
         "Entre na sua conta pelo Claude Code (Ajustes › IA)"},
        {"echo 'boom' >&2; exit 1", false, Kind::failed, "Claude Code: boom"},
        {"exit 0", false, Kind::failed, "Claude Code: sem resposta"},
        {R"(echo 'not json'; echo '{"type":"result","is_error":false,"result":"primeira"}'; echo '{"type":"result","is_error":false,"result":"última"}')",
         false, std::nullopt, "última"},
        {R"(echo '{"type":"result","is_error":false,"result":"","structured_output":{"reply":"x"}}')",
         true, Kind::badOutput, "Claude Code devolveu uma resposta que a Nolvea não entendeu"},
        {R"(echo '{"type":"result","is_error":false,"result":"texto livre"}')", true, std::nullopt,
         "texto livre"},
    };
    // writeTool truncates the same path, so each row replaces the previous row's fake.
    for (const auto& c : cases) {
        writeTool(QStringLiteral("claude"), c.script);
        const Outcome outcome = chat(AIProvider::claudeAccount, QStringLiteral("sonnet"),
                                     conversation, c.tools ? oneTool() : std::vector<ToolSpec>{});
        EXPECT_EQ(outcome.kind, c.kind) << c.script;
        EXPECT_EQ(outcome.text, c.text) << c.script;
    }
    // A result of only whitespace is not a BridgeError but an emptyResponse LLMError.
    writeTool(QStringLiteral("claude"),
              R"(printf '%s\n' '{"type":"result","is_error":false,"result":" \n "}')");
    EXPECT_TRUE(chat(AIProvider::claudeAccount, QStringLiteral("sonnet"), conversation).empty);
}

// --- codex ---

// Signed in unless FAKE_STATUS says otherwise.
constexpr char codexStatus[] = R"(
if [ "$1" = login ] && [ "$2" = status ]; then
  printf '%s\n' "${FAKE_STATUS:-Logged in using ChatGPT}"
  exit ${FAKE_STATUS_EXIT:-0}
fi
)";

// Runs after the fixture header has put the -o value in $out. It writes FAKE_REPLY there only when
// it is non-empty, so an empty reply leaves no file. It echoes FAKE_ERR to stderr and exits with
// FAKE_EXIT. Before this, codexStatus answers "login status" and exits, and the header has already
// recorded that call's arguments.
constexpr char codexReplies[] = R"(
[ -n "$out" ] && [ -n "$FAKE_REPLY" ] && printf '%s' "$FAKE_REPLY" > "$out"
[ -n "$FAKE_ERR" ] && printf '%s\n' "$FAKE_ERR" >&2
exit ${FAKE_EXIT:-0}
)";

// Each test starts with a codex fake that is signed in and answers with whatever answer() set.
class CodexTurnTest : public BridgeTurnTest {
protected:
    void SetUp() override {
        BridgeTurnTest::SetUp();
        writeTool(QStringLiteral("codex"), QByteArray(codexStatus) + codexReplies);
    }
    // Environment variables are process-wide, so they are cleared here to keep one test's answer
    // out of the next.
    void TearDown() override {
        for (const char* name :
             {"FAKE_REPLY", "FAKE_ERR", "FAKE_EXIT", "FAKE_STATUS", "FAKE_STATUS_EXIT"})
            qunsetenv(name);
        BridgeTurnTest::TearDown();
    }
    // Sets all three values every time, so a table row never inherits the previous row's stderr or
    // exit code.
    void answer(const QByteArray& reply, const QByteArray& err = {}, int exit = 0) {
        qputenv("FAKE_REPLY", reply);
        qputenv("FAKE_ERR", err);
        qputenv("FAKE_EXIT", QByteArray::number(exit));
    }
    // The argv prefix of every codex turn. The folder name is generated per turn, so it is read
    // back from the recording. Plain turns use "low" effort and tool turns "medium".
    QStringList fixedArgs(const QString& effort) const {
        const QString folder = readText(QStringLiteral("turnpath"));
        return {"exec",
                "--skip-git-repo-check",
                "--ephemeral",
                "--sandbox",
                "read-only",
                "--color",
                "never",
                "-C",
                folder,
                "-o",
                folder + QStringLiteral("/resposta.txt"),
                "-c",
                QStringLiteral("model_reasoning_effort=") + effort};
    }
};

// The reply is trimmed. The system text goes into <instrucoes> with an added instruction not to
// run commands, and the history follows, all on standard input.
TEST_F(CodexTurnTest, PlainTurnCommandLineAndInput) {
    answer(" Olá, tudo bem? \n");
    const Outcome outcome = chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"), conversation);
    ASSERT_TRUE(outcome.message) << outcome.text.toStdString();
    EXPECT_EQ(outcome.text, QStringLiteral("Olá, tudo bem?"));
    const QStringList expected =
        fixedArgs(QStringLiteral("low")) + QStringList{"-m", "gpt-6", "--", "-"};
    EXPECT_EQ(args(), expected);
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("stdin"))),
              QStringLiteral("<instrucoes>\nVocê é a Nolvea. Tela: senha123\n\nResponda direto a "
                             "partir do texto abaixo. Não rode comandos nem leia arquivos.\n"
                             "</instrucoes>\n\n<historico>\n[pessoa]: oi\n</historico>\n\n"
                             "Continue a partir do fim do histórico."));
    EXPECT_FALSE(read(QStringLiteral("args")).contains("senha123"));
    const QString folder = readText(QStringLiteral("turnpath"));
    // The name is the 13-character prefix "nolvea-codex-" followed by 36 more characters.
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("nolvea-codex-")));
    EXPECT_EQ(QFileInfo(folder).fileName().size(), 13 + 36);
    EXPECT_EQ(readText(QStringLiteral("turnmode")), QStringLiteral("700"));
    // Without tools, no schema file is written.
    EXPECT_FALSE(QFileInfo::exists(recorded(QStringLiteral("turn/esquema.json"))));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Tools add an output schema file and images become tela-N.png files passed with -i in message
// order; arguments_json comes back unchanged as the call's arguments.
TEST_F(CodexTurnTest, ToolsAndImagesBecomeFilesInTheTurnFolder) {
    answer(R"({"reply":"","tool_calls":[{"name":"hora","arguments_json":"{\"a\":1}"}]})");
    const QList<QByteArray> images{"png-0", "png-1", "png-2"};
    std::vector<ChatMessage> messages = conversation;
    messages.push_back(withImages(images));
    const Outcome outcome =
        chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"), messages, oneTool());
    ASSERT_TRUE(outcome.message) << outcome.text.toStdString();
    ASSERT_TRUE(outcome.message->toolCalls);
    EXPECT_EQ(outcome.message->toolCalls->front().function.arguments, QStringLiteral("{\"a\":1}"));

    const QString folder = readText(QStringLiteral("turnpath"));
    const QStringList expected =
        fixedArgs(QStringLiteral("medium")) + QStringList{"-m",
                                                          "gpt-6",
                                                          "--output-schema",
                                                          folder + QStringLiteral("/esquema.json"),
                                                          "-i",
                                                          folder + QStringLiteral("/tela-0.png"),
                                                          "-i",
                                                          folder + QStringLiteral("/tela-1.png"),
                                                          "-i",
                                                          folder + QStringLiteral("/tela-2.png"),
                                                          "--",
                                                          "-"};
    EXPECT_EQ(args(), expected);
    // The fake copied the folder to rec/turn before the bridge removed it, so its contents can
    // still be checked.
    EXPECT_EQ(read(QStringLiteral("turn/esquema.json")), BridgeReply::schema().toUtf8());
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(read(QStringLiteral("turn/tela-%1.png").arg(n)), images[n]);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// "padrão" and an empty name both leave the choice to codex, with no -m at all. Any other name,
// even one containing "padrão", is passed as given.
TEST_F(CodexTurnTest, DefaultModelIsNeverPassed) {
    answer("ok");
    for (const auto& [model, passed] :
         {std::pair{QStringLiteral("padrão"), false}, std::pair{QString(), false},
          std::pair{QStringLiteral("meu padrão"), true}}) {
        chat(AIProvider::chatgptAccount, model, conversation);
        const QStringList a = args();
        EXPECT_EQ(a.contains(QStringLiteral("-m")), passed) << model.toStdString();
        if (passed) {
            EXPECT_EQ(a.at(a.indexOf(QStringLiteral("-m")) + 1), model);
        }
    }
}

// Table of codex endings. Exit 0 with no reply file gives "sem resposta". Stderr mentioning login,
// in any letter case, gives notLoggedIn even with a reply present. Other failures give "Codex: "
// plus the last three stderr lines joined by spaces: "um\ndois\ntrês\nquatro" becomes "dois três
// quatro". A whitespace reply is empty, and non-JSON with tools is badOutput.
TEST_F(CodexTurnTest, Outcomes) {
    const struct {
        QByteArray reply, err;
        int exit;
        bool tools;
        std::optional<Kind> kind;
        bool empty;
        QString text;
    } cases[] = {
        {"", "", 0, false, Kind::failed, false, "Codex: sem resposta"},
        {"ok", "a\nb\nTo sign in, run CODEX LOGIN", 1, false, Kind::notLoggedIn, false,
         "Entre na sua conta pelo Codex (Ajustes › IA)"},
        {"", "Error: Not logged in", 1, false, Kind::notLoggedIn, false,
         "Entre na sua conta pelo Codex (Ajustes › IA)"},
        {"", "um\ndois\ntrês\nquatro", 2, false, Kind::failed, false, "Codex: dois três quatro"},
        {" \n\t", "", 0, false, std::nullopt, true, ""},
        {"não é json", "", 0, true, Kind::badOutput, false,
         "Codex devolveu uma resposta que a Nolvea não entendeu"},
    };
    for (const auto& c : cases) {
        answer(c.reply, c.err, c.exit);
        const Outcome outcome = chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"),
                                     conversation, c.tools ? oneTool() : std::vector<ToolSpec>{});
        EXPECT_EQ(outcome.kind, c.kind) << c.err.constData();
        EXPECT_EQ(outcome.empty, c.empty) << c.err.constData();
        // Empty outcomes come from an LLMError whose text is not compared.
        if (!c.empty) {
            EXPECT_EQ(outcome.text, c.text) << c.err.constData();
        }
        // The turn folder is removed on every outcome, errors included.
        EXPECT_FALSE(QFileInfo::exists(readText(QStringLiteral("turnpath"))));
    }
}

// The sign-in is asked first: signed out, the turn never starts (codex would retry until the
// turn's time runs out) and the person is told to sign in.
TEST_F(CodexTurnTest, ASignedOutCodexFailsBeforeTheTurn) {
    // A non-zero status exit, or "not logged in" in any letter case, stops the turn; only exit 0
    // without that text goes on to exec.
    const struct {
        QByteArray status;
        int exit;
        bool turns;
    } cases[] = {
        {"Not logged in", 1, false},
        {"not logged in", 0, false},
        {"Logged in using ChatGPT", 1, false},
        {"Logged in using ChatGPT", 0, true},
        {"Logged in using an API key - sk-proj-***", 0, true},
    };
    for (const auto& c : cases) {
        qputenv("FAKE_STATUS", c.status);
        qputenv("FAKE_STATUS_EXIT", QByteArray::number(c.exit));
        answer("oi");
        const Outcome outcome =
            chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"), conversation);
        // args() holds the last recorded call, which is exec when the turn ran and "login status"
        // when it did not.
        EXPECT_EQ(args().value(0) == QStringLiteral("exec"), c.turns) << c.status.constData();
        if (c.turns) {
            EXPECT_EQ(outcome.text, QStringLiteral("oi")) << c.status.constData();
        } else {
            EXPECT_EQ(args(), (QStringList{"login", "status"}));
            EXPECT_EQ(outcome.kind, Kind::notLoggedIn) << c.status.constData();
            EXPECT_EQ(outcome.text, QStringLiteral("Entre na sua conta pelo Codex (Ajustes › IA)"));
        }
    }
}

// The reply file is read no further than a reply may be: one of hundreds of megabytes is
// refused without being taken into memory.
TEST_F(CodexTurnTest, AReplyFilePastTheCapIsRefusedUnread) {
    // After writing two bytes, the fake extends the reply file to 300 MB with truncate, which
    // needs no real data to be written.
    writeTool(QStringLiteral("codex"),
              QByteArray(codexStatus) + "printf 'oi' > \"$out\"; truncate -s 300M \"$out\"");
    // Measures memory growth from this point on.
    const test::PeakMemory memory;
    const Outcome outcome = chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"), conversation);
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_EQ(outcome.text, QStringLiteral("Codex: resposta grande demais (mais de 8 MB)"));
    // Checked only where peak memory can be measured; 32 MiB is far below the file's 300 MB, so
    // the file was not read whole.
    if (test::PeakMemory::measures()) {
        EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
    }
    EXPECT_FALSE(QFileInfo::exists(readText(QStringLiteral("turnpath"))));
    memory.print("codex reply file of 300 MB");
}

// The fake records its own pid as "leader" and then sleeps far past the limit.
TEST_F(CodexTurnTest, FolderIsRemovedAfterATimeout) {
    writeTool(QStringLiteral("codex"),
              QByteArray(codexStatus) + "echo $$ > \"$r/leader\"\nsleep 600");
    auto task = AccountBridge::chat(AIProvider::chatgptAccount, QStringLiteral("gpt-6"),
                                    conversation, std::nullopt, 120);
    // Waits until the fake is running, so the turn folder exists before the clock moves.
    ASSERT_TRUE(test::spinUntil([&] { return !readText(QStringLiteral("leader")).isEmpty(); }));
    EXPECT_TRUE(QFileInfo::exists(readText(QStringLiteral("turnpath"))));
    // Moving the manual clock by the full 120 s given to chat makes the limit fire.
    m_clock.advance(std::chrono::seconds(120));
    try {
        test::await(std::move(task));
        FAIL() << "no timeout";
    } catch (const BridgeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Codex: não respondeu em 120 s"));
    }
    // The folder is removed after a timeout too, not only after a finished turn.
    EXPECT_FALSE(QFileInfo::exists(readText(QStringLiteral("turnpath"))));
}

} // namespace
} // namespace nolvea

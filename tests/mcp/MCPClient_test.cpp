// The MCP client against a scripted server of our own, which misbehaves on request.
#include "mcp/MCPClient.h"
#include "mcp/MCPError.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/PeerText.h"
#include "support/fakes/ManualClock.h"

#include "mcp/MCPTestServers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nolvea {
namespace {

// Runs the MCP client end to end against a scripted child server, whose behaviour each scenario
// chooses. The ScriptedServer fixture starts a client on the "normal" scenario before each test
// and stops it afterwards. Its call and raw helpers send tools/call requests and block on the
// reply through test::await. Tests that need another scenario, no start at all, or controlled time
// build their own client, and TimedServer installs a ManualClock so timers fire only when the test
// advances it. flattenToolResult and childPath are static and checked directly on literal input,
// and json parses literal text, flagging a test failure and yielding a default JSONValue when it
// does not parse.
JSONValue json(const char* text) {
    auto v = JSONValue::parse(QString::fromUtf8(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(JSONValue());
}

// The error a finished task threw, as an MCPError.
class ScriptedServer : public ::testing::Test {
protected:
    // Replaces any current client with one for the scenario and blocks on its start task, so every
    // test begins after the handshake has finished.
    void startWith(const QString& scenario, QMap<QString, QString> env = {}) {
        client = test::scriptedClient(scenario, std::move(env));
        test::await(client->start());
    }
    void SetUp() override { startWith(QStringLiteral("normal")); }
    // The null check covers a client that was never assigned; stopping also fails any call still
    // waiting, as StopFailsAWaitingCallAtOnce shows.
    void TearDown() override {
        if (client) client->stop();
    }

    // Arguments arrive as JSON text and pass through json(), so a malformed literal fails the test
    // and sends a default JSONValue instead of aborting the run.
    QString call(const QString& tool, const char* arguments = "{}") {
        return test::await(client->callTool(tool, json(arguments)));
    }
    // A tools/call whose reply is written verbatim by the server ($ID: this call's id).
    JSONValue raw(const QStringList& lines) {
        // Each line becomes one JSON string in the "lines" argument, so tests can send noise,
        // crafted ids and broken replies that callTool would never produce.
        JSONValue::Array list;
        for (const QString& l : lines)
            list.emplace_back(l);
        // Goes through request rather than callTool, so the raw JSON result comes back unflattened
        // and error replies are not rewritten; it uses the same timeout as a tool call.
        return test::await(client->request(
            QStringLiteral("tools/call"),
            JSONValue::object({{QStringLiteral("name"), "raw"},
                               {QStringLiteral("arguments"),
                                JSONValue::object({{QStringLiteral("lines"), JSONValue(list)}})}}),
            MCPClient::callTimeout));
    }

    std::shared_ptr<MCPClient> client;
};

// The handshake tool answers with what the server recorded of the initialize request and whether
// the initialized notice arrived; id 1 shows initialize is the client's first request.
TEST_F(ScriptedServer, HandshakeSendsVersionAndClientInfoThenTheInitializedNotice) {
    const JSONValue seen = json(call(QStringLiteral("handshake")).toUtf8().constData());
    const JSONValue init = *seen[QStringLiteral("initialize")];
    EXPECT_EQ(init[QStringLiteral("id")], JSONValue::number(1));
    EXPECT_EQ(init[QStringLiteral("jsonrpc")], JSONValue("2.0"));
    EXPECT_EQ(init[QStringLiteral("params")],
              json(R"({"protocolVersion":"2025-06-18","capabilities":{},)"
                   R"("clientInfo":{"name":"Nolvea","version":"1.0"}})"));
    EXPECT_EQ(seen[QStringLiteral("initialized")], JSONValue(true));
}

// The list keeps the server's order rather than sorting by name (b-tool before a-tool), and the
// entries that are not tools leave exactly two. a-tool shows the defaults: an empty description
// and an object schema with no properties and no required names.
TEST_F(ScriptedServer, ToolListSkipsWhatIsNotAToolAndFillsTheDefaults) {
    const auto tools = test::await(client->listTools());
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].name, "b-tool");
    EXPECT_EQ(tools[0].title, QStringLiteral("B"));
    EXPECT_EQ(tools[0].description, "second");
    EXPECT_TRUE(tools[0].readOnly);
    EXPECT_EQ(tools[0].inputSchema,
              json(R"({"type":"object","properties":{"x":{"type":"string"}}})"));
    EXPECT_EQ(tools[1].name, "a-tool");
    EXPECT_EQ(tools[1].title, QStringLiteral("Annotated title"));
    EXPECT_EQ(tools[1].description, "");
    EXPECT_FALSE(tools[1].readOnly) << "a hint that is not a JSON boolean counts as false";
    EXPECT_EQ(tools[1].inputSchema, json(R"({"type":"object","properties":{},"required":[]})"));
}

// The paged scenario spreads three tools over more than one tools/list page; listTools sends each
// cursor back until none comes and keeps the tools in arrival order.
TEST(MCPClientPaging, FollowsCursorsInOrder) {
    auto client = test::scriptedClient(QStringLiteral("paged"));
    test::await(client->start());
    const auto tools = test::await(client->listTools());
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].name, "tool-1");
    EXPECT_EQ(tools[2].name, "tool-3");
    client->stop();
}

// endless keeps handing out cursors and loop repeats them; either way listTools gives up with a
// protocol error and stops the client, so a later call fails as notRunning without reaching the
// child.
TEST(MCPClientPaging, AServerThatPagesForeverFailsOnlyItsClient) {
    for (const char* scenario : {"endless", "loop"}) {
        SCOPED_TRACE(scenario);
        auto client = test::scriptedClient(QString::fromUtf8(scenario));
        test::await(client->start());
        const MCPError e = test::failureOf(client->listTools());
        EXPECT_EQ(e.kind(), MCPError::Kind::protocol);
        EXPECT_EQ(e.message(), "Servidor MCP não terminou a lista de ferramentas.");
        EXPECT_FALSE(client->isRunning());
        EXPECT_EQ(test::failureOf(client->callTool("result", {})).kind(),
                  MCPError::Kind::notRunning);
    }
}

// Text parts are joined by newlines, an image becomes a placeholder line, and a resource adds its
// text. Blobs, audio and parts without a type or a text add nothing. When content gives nothing,
// structuredContent is printed as compact JSON with sorted keys and "/" unescaped; with neither,
// the result is "OK". A non-string text such as 42 is printed in its JSON form.
TEST(MCPClientToolResult, FlattensContentToText) {
    const QString long8001(8001, u'x');
    const struct {
        const char* result;
        QString text;
    } cases[] = {
        {R"({"content":[{"type":"text","text":"um"},{"type":"image","data":"AA=="},)"
         R"({"type":"text","text":"dois"}]})",
         QStringLiteral("um\n[imagem]\ndois")},
        {R"({"content":[{"type":"resource","resource":{"uri":"x","text":"corpo"}},)"
         R"({"type":"resource","resource":{"uri":"y","blob":"AA=="}},{"type":"audio"},)"
         R"({"type":"text"},{"text":"sem tipo"}]})",
         QStringLiteral("corpo")},
        {R"({"content":[],"structuredContent":{"b":1,"a":"/"}})", R"({"a":"/","b":1})"},
        {R"({"content":"not a list","structuredContent":[true]})", "[true]"},
        {R"({})", "OK"},
        {R"(null)", "OK"},
        {R"({"content":[{"type":"text","text":42}]})", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(MCPClient::flattenToolResult(json(c.result)), c.text);
    }
    // 8001 characters come back as the first 8000 plus a marker line, so the cap is 8000
    // characters of text.
    const JSONValue big = JSONValue::object(
        {{QStringLiteral("content"),
          JSONValue::array({JSONValue::object(
              {{QStringLiteral("type"), "text"}, {QStringLiteral("text"), long8001}})})}});
    EXPECT_EQ(MCPClient::flattenToolResult(big),
              QString(8000, u'x') + QStringLiteral("\n…(cortado)"));
}

// isError true throws a server MCPError carrying the flattened text, or a fixed message when no
// text exists; the string "true" is not the boolean, so that result is flattened as usual.
TEST(MCPClientToolResult, IsErrorFailsWithTheTextOrAFixedMessage) {
    const struct {
        const char* result;
        const char* message;
    } cases[] = {
        {R"({"isError":true})", "Erro na ferramenta."},
        {R"({"isError":true,"content":[{"type":"text","text":"arquivo sumiu"}]})", "arquivo sumiu"},
    };
    for (const auto& c : cases) {
        try {
            MCPClient::flattenToolResult(json(c.result));
            ADD_FAILURE() << c.result;
        } catch (const MCPError& e) {
            EXPECT_EQ(e.kind(), MCPError::Kind::server);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(MCPClient::flattenToolResult(json(R"({"isError":"true"})")), "OK")
        << "only the JSON value true is an error";
}

// The same flattening applies over the pipe. A JSON-RPC error for an unknown tool surfaces as a
// server error carrying the server's own message.
TEST_F(ScriptedServer, ToolResultsTravelThroughTheWire) {
    EXPECT_EQ(call("result", R"({"result":{"content":[{"type":"text","text":"olá"}]}})"), "olá");
    const MCPError e =
        test::failureOf(client->callTool("result", json(R"({"result":{"isError":true}})")));
    EXPECT_EQ(e.message(), "Erro na ferramenta.");
    const MCPError unknown = test::failureOf(client->callTool("no-such-tool", {}));
    EXPECT_EQ(unknown.kind(), MCPError::Kind::server);
    EXPECT_EQ(unknown.message(), "Unknown tool: no-such-tool");
}

// A megabyte of error from the server, as its refusal of a call or as a tool's failure, comes
// in as a few hundred characters.
TEST_F(ScriptedServer, AHugeErrorFromTheServerIsCutWhereItComesIn) {
    // 1 << 20 = 1,048,576 characters, used once as a tool name the server echoes in its refusal
    // and once as a tool's failure text.
    const QString huge(1 << 20, u'é');
    const auto failing = JSONValue::parse(
        QStringLiteral(R"({"result":{"isError":true,"content":[{"type":"text","text":"%1"}]}})")
            .arg(huge));
    ASSERT_TRUE(failing);
    const MCPError errors[] = {
        test::failureOf(client->callTool(huge, {})),
        test::failureOf(client->callTool("result", *failing)),
    };
    for (const MCPError& e : errors) {
        EXPECT_EQ(e.kind(), MCPError::Kind::server);
        // Both paths cut the text to about PeerText::kCharacters and end it with an ellipsis,
        // whichever way the error arrived.
        EXPECT_LT(e.message().size(), PeerText::kCharacters + 20);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("éé…"))) << e.message().toStdString();
    }
}

// Lines that are empty, not JSON, arrays, bare numbers, or replies whose id matches no pending
// request are dropped. Ids are compared by their text form, so the digits sent as a string still
// meet the numeric request id.
TEST_F(ScriptedServer, MalformedLinesAreSkippedAndIdsReadByTheirTextForm) {
    // Noise first, then a reply whose id is a string of digits.
    EXPECT_EQ(raw({"", "não é JSON", "[1,2]", "42", R"({"id":"abc","result":"wrong"})",
                   R"({"jsonrpc":"2.0","id":"$ID","result":"right"})"}),
              JSONValue("right"));
    // A fractional id matches nothing; the real reply follows.
    EXPECT_EQ(raw({R"({"id":$ID.5,"result":"wrong"})", R"({"id":$ID,"result":"right"})"}),
              JSONValue("right"));
    EXPECT_EQ(raw({R"({"jsonrpc":"2.0","id":$ID})"}), JSONValue()) << "no result: JSON null";
    // A notification from the server is no reply.
    EXPECT_EQ(raw({R"({"jsonrpc":"2.0","method":"notifications/message","params":{}})",
                   R"({"id":$ID,"result":1})"}),
              JSONValue::number(1));
}

// An error member wins even when a result is present. Its message is used when present and turned
// into text when it is not a string (7 gives "7"). An error without a message, or one that is not
// an object, gives the fixed server message.
TEST_F(ScriptedServer, ErrorRepliesFailTheRequestEvenBesideAResult) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {R"({"id":$ID,"error":{"code":1,"message":"quebrou"},"result":{}})", "quebrou"},
        {R"({"id":$ID,"error":{"code":1}})", "Erro do servidor MCP."},
        {R"({"id":$ID,"error":"texto"})", "Erro do servidor MCP."},
        {R"({"id":$ID,"error":{"message":7}})", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            raw({QString::fromUtf8(c.line)});
            ADD_FAILURE();
        } catch (const MCPError& e) {
            EXPECT_EQ(e.kind(), MCPError::Kind::server);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(ScriptedServer, RepliesSplitOverChunksOrSharingOneAreEachHandledOnce) {
    // The chunks scenario writes each piece separately, and the first piece splits the reply
    // inside a word, so the client must buffer until the newline before parsing.
    EXPECT_EQ(call("chunks", R"({"chunks":["{\"id\":$ID,\"result\":{\"content\":[{\"type\":\"te",)"
                             R"("xt\",\"text\":\"inteiro\"}]}}\n"]})"),
              "inteiro");
    // Two calls; the second one's server writes both replies in one chunk.
    auto first = client->callTool("hang", {});
    // $PREV stands for the hanging first call's id. Both replies come in one chunk, and each must
    // reach its own request exactly once.
    auto second = client->callTool(
        "raw", json(R"({"lines":["{\"id\":$PREV,\"result\":{\"content\":[{\"type\":\"text\",)"
                    R"(\"text\":\"primeiro\"}]}}","{\"id\":$ID,\"result\":{}}"]})"));
    // second is awaited first; its empty result flattens to "OK", and first was already settled
    // from that same chunk.
    EXPECT_EQ(test::await(std::move(second)), "OK");
    EXPECT_EQ(test::await(std::move(first)), "primeiro");
}

// banner writes a non-JSON line before it answers; the handshake still completes and the usual two
// tools follow.
TEST(MCPClientBanner, ANonJSONBannerBeforeTheHandshakeIsSkipped) {
    auto client = test::scriptedClient(QStringLiteral("banner"));
    test::await(client->start());
    EXPECT_EQ(test::await(client->listTools()).size(), 2u);
    client->stop();
}

// The ask tool makes the server send the given request to the client and return the client's
// answer as text. ping and roots/list get fixed results, anything else gets -32601 (method not
// found), and each id keeps its type: "s-1" stays a string and 7 a number.
TEST_F(ScriptedServer, ServerRequestsAreAnsweredWithTheirIdAsReceived) {
    const struct {
        const char* arguments;
        const char* answer;
    } cases[] = {
        {R"({"id":"s-1","method":"ping"})", R"({"jsonrpc":"2.0","id":"s-1","result":{}})"},
        {R"({"id":7,"method":"roots/list"})", R"({"jsonrpc":"2.0","id":7,"result":{"roots":[]}})"},
        {R"({"id":8,"method":"sampling/createMessage"})",
         R"({"jsonrpc":"2.0","id":8,"error":{"code":-32601,"message":"Método não suportado"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(json(call("ask", c.arguments).toUtf8().constData()), json(c.answer));
    }
}

// stop settles pending calls at once with notRunning instead of letting them time out, removes the
// child process, and leaves the client refusing further calls.
TEST_F(ScriptedServer, StopFailsAWaitingCallAtOnce) {
    auto waiting = client->callTool("hang", {});
    client->stop();
    const MCPError e = test::failureOf(std::move(waiting));
    EXPECT_EQ(e.kind(), MCPError::Kind::notRunning);
    EXPECT_EQ(e.message(), "Servidor MCP não está rodando.");
    EXPECT_FALSE(client->hasProcess());
    EXPECT_EQ(test::failureOf(client->callTool("result", {})).kind(), MCPError::Kind::notRunning);
}

// The exit tool ends the child with code 4. The hang call already waiting and the exit call itself
// both fail as notRunning, and so does any request made afterwards.
TEST_F(ScriptedServer, AChildThatExitsFailsItsWaitingCallsAndLaterOnes) {
    auto waiting = client->callTool("hang", {});
    auto exiting = client->callTool("exit", json(R"({"code":4})"));
    EXPECT_EQ(test::failureOf(std::move(waiting)).kind(), MCPError::Kind::notRunning);
    EXPECT_EQ(test::failureOf(std::move(exiting)).kind(), MCPError::Kind::notRunning);
    EXPECT_FALSE(client->isRunning());
    EXPECT_EQ(test::failureOf(client->listTools()).kind(), MCPError::Kind::notRunning);
}

// The server writes maxLineBytes + 4 MiB (4,194,304 bytes) with no newline. The client fails with
// a protocol error and stops rather than buffering it all, and the unrelated waiting call fails
// with the same kind.
TEST_F(ScriptedServer, ALineThatNeverEndsFailsTheClientNotTheApp) {
    auto waiting = client->callTool("hang", {});
    const MCPError e = test::failureOf(client->callTool(
        "endless-line",
        JSONValue::object({{QStringLiteral("bytes"),
                            JSONValue::number(double(MCPClient::maxLineBytes + (4 << 20)))}})));
    EXPECT_EQ(e.kind(), MCPError::Kind::protocol);
    EXPECT_EQ(e.message(), "Servidor MCP mandou uma mensagem grande demais, sem fim de linha.");
    EXPECT_EQ(test::failureOf(std::move(waiting)).kind(), MCPError::Kind::protocol);
    EXPECT_FALSE(client->isRunning());
}

TEST(MCPClientStderr, TheTailHoldsTheLastSixHundredCharacters) {
    // 1,000 characters, the last 600 of them two bytes long in UTF-8.
    const QString noise = QString(400, u'a') + QString(599, u'ç') + u'\n';
    // The child writes NOISE to its stderr; with 1,000 characters sent, only the 599 ç and the
    // newline survive, so the tail is counted in characters, not in UTF-8 bytes.
    auto client = test::scriptedClient(QStringLiteral("normal"), {{"NOISE", noise}});
    test::await(client->start());
    // stderr is read asynchronously after start, so the test spins until enough has arrived.
    ASSERT_TRUE(test::spinUntil([&] { return client->stderrTail().size() >= 600; }));
    EXPECT_EQ(client->stderrTail(), QString(599, u'ç') + u'\n');
    // The last line is given without its trailing newline.
    EXPECT_EQ(client->stderrLastLine(), QString(599, u'ç'));
    client->stop();
}

// A program that is not installed is named before anything is started, whatever language the
// system speaks.
TEST(MCPClientLaunch, ACommandThatDoesNotExistIsNamedAsNotInstalled) {
    // create takes a display name, the command and its arguments; start fails as notInstalled,
    // with a message naming the command, and no process object is left.
    auto client = MCPClient::create("nada", "nolvea-no-such-command", {"--x"});
    const MCPError e = test::failureOf(client->start());
    EXPECT_EQ(e.kind(), MCPError::Kind::notInstalled);
    EXPECT_EQ(e.message(), "nolvea-no-such-command não está instalado");
    EXPECT_FALSE(client->hasProcess());
}

// The command of mcp.json is only ever the program to run: "env" must not read it as one of its
// options ("-S" splits its value into a command line of its own) or as a variable to set
// before the real command ("X=1" runs what follows). A program whose path holds "=" still runs.
TEST(MCPClientLaunch, TheCommandIsOnlyEverAProgram) {
    // The server script sits in a folder named a=b, so its path holds "="; it execs node on the
    // scripted server with the normal scenario.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath("executado");
    const QString server = dir.filePath("a=b/servidor");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a=b")));
    QFile script(server);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec node '" + QFile::encodeName(test::scriptedServer()) +
                 "' normal\n");
    script.close();
    // Owner-only permissions with execute set make the script runnable directly as the command.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In the two rejected cases the arguments would create marker if anything ran them, so its
    // absence shows that nothing did.
    const struct {
        const char* what;
        QString command;
        QStringList args;
        bool starts;
    } cases[] = {
        {"an option of env", "-S", {"touch " + marker}, false},
        {"a variable to set", "X=1", {"touch", marker}, false},
        {"a program whose path holds =", server, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = MCPClient::create("teste", c.command, c.args);
        if (c.starts) {
            test::await(client->start());
            EXPECT_FALSE(test::await(client->listTools()).empty());
            client->stop();
            continue;
        }
        const MCPError e = test::failureOf(client->start());
        EXPECT_EQ(e.kind(), MCPError::Kind::notInstalled) << e.message().toStdString();
        EXPECT_FALSE(QFile::exists(marker));
    }
}

TEST(MCPClientLaunch, AStopWhileTheChildStartsLeavesNoChildBehind) {
    // Stopping before the start task finishes fails that task as notRunning and leaves no child; a
    // later start is refused as well.
    auto client = test::scriptedClient();
    auto starting = client->start();
    client->stop();
    EXPECT_EQ(test::failureOf(std::move(starting)).kind(), MCPError::Kind::notRunning);
    EXPECT_FALSE(client->hasProcess());
    EXPECT_EQ(test::failureOf(client->start()).kind(), MCPError::Kind::notRunning)
        << "a stopped client is never started again";
}

TEST(MCPClientLaunch, ChildPathPutsTheUsersToolFoldersFirst) {
    // The user's .local/bin, two system-wide folders, then .bun/bin and .cargo/bin under the home
    // come before the inherited PATH. An empty PATH is replaced by /usr/bin:/bin:/usr/sbin:/sbin
    // after them.
    EXPECT_EQ(
        MCPClient::childPath("/h", "/usr/bin:/bin"),
        "/h/.local/bin:/opt/homebrew/bin:/usr/local/bin:/h/.bun/bin:/h/.cargo/bin:/usr/bin:/bin");
    EXPECT_TRUE(
        MCPClient::childPath("/h", "").endsWith(":/h/.cargo/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
}

// Installs a ManualClock as the process-wide clock around each test, so timers fire only when the
// test advances it.
class TimedServer : public ::testing::Test {
protected:
    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }
    ManualClock clock;
};

// silent never answers initialize. Once the request is out a single timer is pending; advancing
// one second short of initializeTimeout leaves it pending, and the last second fires it.
TEST_F(TimedServer, AHandshakeWithoutAnswerTimesOutNamingInitialize) {
    auto client = test::scriptedClient(QStringLiteral("silent"));
    auto starting = client->start();
    ASSERT_TRUE(test::spinUntil([&] { return clock.pendingTimers() == 1; }));
    clock.advance(MCPClient::initializeTimeout - std::chrono::seconds(1));
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(std::chrono::seconds(1));
    const MCPError e = test::failureOf(std::move(starting));
    EXPECT_EQ(e.message(), "Servidor MCP não respondeu (initialize).");
    EXPECT_TRUE(client->isRunning()) << "a failed handshake does not stop the client";
    client->stop();
}

TEST_F(TimedServer, ACallTimesOutAndOnlyItself) {
    auto client = test::scriptedClient();
    auto starting = client->start();
    // The handshake's timer also runs on the manual clock, so the test spins until start finishes
    // before advancing any time.
    ASSERT_TRUE(test::spinUntil([&] { return starting.isReady(); }));
    test::await(std::move(starting));
    // Each call has its own timer. slow starts at 0 s and later at 60 s. At 120 s only slow has
    // expired, and a fresh call still succeeds; at 180 s later expires too, as a timeout. So the
    // call timeout is over 60 s and at most 120 s.
    auto slow = client->callTool("hang", {});
    clock.advance(std::chrono::seconds(60));
    auto later = client->callTool("hang", {});
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(test::failureOf(std::move(slow)).message(),
              "Servidor MCP não respondeu (tools/call).");
    EXPECT_FALSE(later.isReady());
    EXPECT_EQ(test::await(client->callTool("result", json(R"({"result":{}})"))), "OK");
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(test::failureOf(std::move(later)).kind(), MCPError::Kind::timeout);
    client->stop();
}

} // namespace
} // namespace nolvea

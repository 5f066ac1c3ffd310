/*
 * Drives the agent's turn loop against a scripted model and a recording UI: each test queues model
 * replies, runs a turn, then checks the outcome, the messages kept for the turn, the UI events in
 * order and the arguments each test tool was run with. The fixture gives the agent four tools, a
 * read, an action, a light one and an action that always confirms, with confirmation off, so each
 * test switches on only what it checks. Other tests pin the system and context messages sent, the
 * call log, model failures and cancellation at several points. Shared singletons such as the
 * settings' user name and the MCP manager are set back for the tests that follow.
 */
#include "agent/Agent.h"
#include "agent/ToolArguments.h"
#include "agent/ToolError.h"
#include "agent/tools/ContactTools.h"
#include "agent/tools/ShortcutTools.h"
#include "ai/LLMError.h"
#include "core/AppSettings.h"
#include "mcp/MCPManager.h"
#include "platform/Platform.h"
#include "platform/linux/PasswdUserAccount.h"
#include "support/Async.h"
#include "support/FileTree.h"
#include "support/ProcessState.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/fakes/RecordingAgentUI.h"
#include "support/json/Schema.h"

#include <QFile>
#include <gtest/gtest.h>

#include <signal.h>

using namespace nolvea;
using Call = test::ScriptedModel::Call;
using Kind = AgentTool::Kind;

namespace {

// What the test tools were run with, by tool name.
struct Runs {
    // Kept in run order with duplicates, so a tool run twice shows twice in `names()`.
    QList<QPair<QString, JSONValue>> list;
    QStringList names() const {
        QStringList n;
        for (const auto& r : list)
            n << r.first;
        return n;
    }
};

// The tool records its name and arguments in `runs` and returns `body`'s result, or "feito <name>"
// without one; `runs` is captured by reference and must outlive the tool. A throwing `body` stands
// for a failing tool.
AgentTool makeTool(const QString& name, Kind kind, Runs& runs,
                   std::function<QString(const JSONValue&)> body = {}) {
    AgentTool t;
    t.name = name;
    t.description = "Ferramenta " + name;
    t.parameters = Schema::object({{"x", Schema::string("x")}}, {});
    t.kind = kind;
    t.symbol = "sym." + name;
    t.progress = "fazendo " + name;
    t.group = "Testes";
    // The preview title "Fazer <name>" is what a confirmation shows, as the "confirm Fazer agir"
    // event, and what a dry run returns after "(teste) ".
    t.preview = [name](const JSONValue& args) {
        ActionPreview p;
        p.symbol = "sym." + name;
        p.title = "Fazer " + name;
        p.details = {args.compactString()};
        return p;
    };
    // The run is recorded before `body` is called, so a tool whose body throws still appears in
    // `runs`.
    t.run = [name, &runs, body](JSONValue args) -> QCoro::Task<QString> {
        runs.list << qMakePair(name, args);
        co_return body ? body(args) : "feito " + name;
    };
    return t;
}

class AgentTest : public ::testing::Test {
protected:
    test::ScriptedModel model;
    test::RecordingAgentUI ui;
    Runs runs;
    Agent agent;
    QStringList logLines;

    // The user name is emptied because another test sets it and the context message would
    // otherwise gain a "Como chamar" line.
    void SetUp() override {
        AppSettings::shared().setUserName("");
        agent.client = model.client();
        agent.confirmActions = false;
        // Each call logs "→ <name> <arguments>" and then "← <result>", as the log tests show.
        agent.log = [this](const QString& line) { logLines << line; };
        agent.tools = {makeTool("ler", Kind::read, runs), makeTool("agir", Kind::action, runs),
                       makeTool("leve", Kind::light, runs), makeTool("sempre", Kind::action, runs)};
        // The settings below go by position: 3 is "sempre" and 1 is "agir", so reordering the list
        // above moves them.
        agent.tools[3].alwaysConfirm = true;
        agent.tools[1].editableKey = "texto";
    }

    // An empty history and `false`, which ends the context message with "Pedido: <request>"; with
    // `true` the last line reads "Resposta da pessoa à sua última pergunta: <request>".
    AgentOutcome run(const QString& request = "pedido") {
        return test::await(agent.run(request, {}, false, ui));
    }

    // role: text of each kept message, tool messages with their call id.
    QStringList kept() const {
        QStringList out;
        // An assistant message with calls and empty text shows as "assistant:  {2 calls}", with
        // two spaces.
        for (const ChatMessage& m : agent.turnMessages) {
            QString line = m.role + ": " + m.text();
            if (m.toolCallID) line += " [" + *m.toolCallID + "]";
            if (m.toolCalls) line += QString(" {%1 calls}").arg(m.toolCalls->size());
            out << line;
        }
        // Entry 0 of the turn is always the user message carrying the context, so the lists below
        // start after it.
        if (!out.isEmpty()) out.removeFirst(); // the context message
        return out;
    }
};

// A text reply is trimmed and becomes the answer; an empty one becomes "Feito". Action and light
// calls alone end the run at once with a summary of their results, joined by " · " in the outcome
// and by "; " in the kept message. A read sends the loop back to the model, and the outcome lists
// only the action's result. An unknown tool's error goes back to the model.
TEST_F(AgentTest, RunEnds) {
    struct Case {
        const char* label;
        std::function<void(test::ScriptedModel&)> script;
        AgentOutcome outcome;
        QStringList kept;
        int modelCalls;
    };
    const QList<Case> cases = {
        {"text answer",
         [](auto& m) { m.reply(" \n Oi! \n"); },
         AgentOutcome::answer("Oi!"),
         {"assistant: Oi!"},
         1},
        {"empty answer",
         [](auto& m) { m.reply(""); },
         AgentOutcome::done("Feito"),
         {"assistant: Feito."},
         1},
        {"only actions",
         [](auto& m) {
             m.reply("", {{"a", "agir", "{}"}, {"b", "leve", "{}"}});
         },
         AgentOutcome::done("feito agir · feito leve"),
         {"assistant:  {2 calls}", "tool: feito agir [a]", "tool: feito leve [b]",
          "assistant: Feito: feito agir; feito leve."},
         1},
        {"action and read, then text",
         [](auto& m) {
             m.reply("vou ver", {{"a", "agir", "{}"}, {"b", "ler", "{}"}});
             m.reply("Pronto.");
         },
         AgentOutcome::done("feito agir"),
         {"assistant: vou ver {2 calls}", "tool: feito agir [a]", "tool: feito ler [b]",
          "assistant: Pronto."},
         2},
        {"unknown tool",
         [](auto& m) {
             m.reply("", {{"a", "sumida", "{}"}});
             m.reply("Não deu.");
         },
         AgentOutcome::answer("Não deu."),
         {"assistant:  {1 calls}", "tool: Erro: ferramenta desconhecida sumida. [a]",
          "assistant: Não deu."},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clearing the requests sets `model.calls()` back to zero, and clearing the turn keeps
        // `kept()` to this case.
        model.server.clearRequests();
        agent.turnMessages.clear();
        c.script(model);
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(kept(), c.kept);
        EXPECT_EQ(model.calls(), c.modelCalls);
    }
}

// Nine reads are queued but only eight model calls are made: the loop stops at eight steps.
TEST_F(AgentTest, StepLimit) {
    for (int i = 0; i < 9; ++i)
        model.reply("", {{QString("c%1").arg(i), "ler", "{}"}});
    // With only reads done there is nothing to summarise, so the run ends with a fixed answer.
    EXPECT_EQ(run(), AgentOutcome::answer("Não consegui concluir o pedido."));
    EXPECT_EQ(model.calls(), 8);
    EXPECT_EQ(kept().last(), "assistant: Não consegui concluir o pedido.");

    // With an action done along the way, the summary instead.
    model.server.clearRequests();
    model.reply("", {{"a", "agir", "{}"}, {"b", "ler", "{}"}});
    for (int i = 0; i < 8; ++i)
        model.reply("", {{QString("c%1").arg(i), "ler", "{}"}});
    // The read results stay out of the summary; only the action done in the first step is
    // reported.
    EXPECT_EQ(run(), AgentOutcome::done("feito agir"));
    EXPECT_EQ(model.calls(), 8);
    EXPECT_EQ(kept().last(), "assistant: Feito: feito agir.");
}

// Asking depends on kind: a read never asks, not even with both switches on; a light tool never
// asks and in a dry run is not run either; an action asks when confirmation is on, in a dry run or
// when marked to always confirm. For example "agir" with only `dryRun` asks, is not run, and
// returns "(teste) Fazer agir".
TEST_F(AgentTest, ConfirmationTable) {
    struct Case {
        QString tool;
        bool confirmActions, dryRun;
        bool asks;
        QString result;
    };
    const QList<Case> cases = {
        {"ler", true, true, false, "feito ler"},
        {"agir", false, false, false, "feito agir"},
        {"agir", true, false, true, "feito agir"},
        {"sempre", false, false, true, "feito sempre"},
        {"agir", false, true, true, "(teste) Fazer agir"},
        {"leve", true, false, false, "feito leve"},
        {"leve", false, true, false, "(teste) Fazer leve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.tool + (c.confirmActions ? " confirm" : "") + (c.dryRun ? " dry" : ""))
                         .toStdString());
        ui.events.clear();
        runs.list.clear();
        agent.confirmActions = c.confirmActions;
        agent.dryRun = c.dryRun;
        model.reply("", {{"a", c.tool, "{}"}});
        if (c.tool == "ler") model.reply("ok"); // only a read sends the loop back to the model
        run();
        EXPECT_EQ(ui.events.contains("confirm Fazer " + c.tool), c.asks);
        EXPECT_EQ(runs.names().contains(c.tool), !c.result.startsWith("(teste)"));
        // Entry 2 of the turn is the tool message: 0 is the context, 1 the assistant's call.
        EXPECT_EQ(agent.turnMessages.at(2).text(), c.result);
        // The tool's symbol is shown first, then any confirmation, then its progress text, even in
        // a dry run.
        QStringList expected{"tool sym." + c.tool};
        if (c.asks) expected << "confirm Fazer " + c.tool;
        expected << "progress fazendo " + c.tool;
        EXPECT_EQ(ui.events, expected);
    }
}

// Two answers for three calls: "ler" is a read and asks nothing. The approved action runs, the
// declined one gets a cancellation text, and the call after it is answered "Não executada."
// without being run or asked.
TEST_F(AgentTest, ADeclineMidBatchAnswersEveryCall) {
    agent.confirmActions = true;
    ui.answers = {Confirmation{Confirmation::Choice::approve},
                  Confirmation{Confirmation::Choice::decline}};
    model.reply("", {{"a", "agir", "{}"}, {"b", "sempre", "{}"}, {"c", "ler", "{}"}});
    EXPECT_EQ(run(), AgentOutcome::cancelled());
    EXPECT_EQ(kept(), (QStringList{"assistant:  {3 calls}", "tool: feito agir [a]",
                                   "tool: A pessoa cancelou esta ação. [b]",
                                   "tool: Não executada. [c]", "assistant: Ok, cancelei."}));
    EXPECT_EQ(runs.names(), QStringList{"agir"});

    // The next turn, built on these messages, is accepted: every call id has its answer.
    model.reply("Tudo bem.");
    // A fresh agent with default settings receives the cancelled turn as history, as the next turn
    // would.
    const auto history = agent.turnMessages;
    Agent next;
    next.client = model.client();
    test::await(next.run("e agora?", history, false, ui));
    QStringList ids, answered;
    // In order, collects the ids of the calls the assistant made and the ids the tool messages
    // answer, from the last request; equal lists mean each call is answered once, in the same
    // order.
    for (const auto& m : model.messages(model.calls() - 1)) {
        if (const auto calls = m["tool_calls"])
            for (const auto& c : calls->asArray())
                ids << c["id"]->asString().value_or("");
        if (const auto id = m["tool_call_id"]) answered << id->asString().value_or("");
    }
    EXPECT_EQ(answered, ids);
}

// A sign-in request from a read tool ends the run with its message as the answer, repeated as the
// kept assistant message. A failing tool's error leaves the run instead, after the rest of its
// batch is answered.
TEST_F(AgentTest, ASignInRequestOrAFailedActionEndsTheBatchAnsweringTheRest) {
    agent.tools.push_back(makeTool("entrar", Kind::read, runs, [](const JSONValue&) -> QString {
        throw ToolError::needsLogin("Entre na sua conta do Drive.");
    }));
    agent.tools.push_back(makeTool("quebrar", Kind::light, runs, [](const JSONValue&) -> QString {
        throw ToolError::invalid("Arquivo não existe.");
    }));
    model.reply("", {{"a", "entrar", "{}"}, {"b", "ler", "{}"}});
    EXPECT_EQ(run(), AgentOutcome::answer("Entre na sua conta do Drive."));
    EXPECT_EQ(kept(),
              (QStringList{"assistant:  {2 calls}", "tool: Entre na sua conta do Drive. [a]",
                           "tool: Não executada. [b]", "assistant: Entre na sua conta do Drive."}));

    model.reply("", {{"a", "agir", "{}"}, {"b", "quebrar", "{}"}, {"c", "leve", "{}"}});
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const ToolError& e) {
        // Thrown as `invalid` by the tool, it reaches the caller as `failed` with the same
        // message, and no closing assistant message is kept.
        EXPECT_EQ(e.kind(), ToolError::Kind::failed);
        EXPECT_EQ(e.message(), "Arquivo não existe.");
    }
    EXPECT_EQ(kept(),
              (QStringList{"assistant:  {3 calls}", "tool: feito agir [a]",
                           "tool: Erro: Arquivo não existe. [b]", "tool: Não executada. [c]"}));
}

// Arguments that are not JSON are read as an empty object, as the log line "{}" shows; the missing
// field's error goes back to the model, whose next reply is the answer.
TEST_F(AgentTest, ReadToolErrorsGoBackToTheModel) {
    agent.tools.push_back(makeTool("buscar", Kind::read, runs, [](const JSONValue& args) {
        return requiredArgument(args, "query");
    }));
    model.reply("", {{"a", "buscar", "não é json"}});
    model.reply("Faltou a busca.");
    EXPECT_EQ(run(), AgentOutcome::answer("Faltou a busca."));
    EXPECT_EQ(agent.turnMessages.at(2).text(), "Erro: Faltou o campo \"query\".");
    EXPECT_EQ(logLines, (QStringList{"→ buscar {}", "← Erro: Faltou o campo \"query\"."}));
}

TEST_F(AgentTest, ConfirmationEditsReachTheTool) {
    agent.confirmActions = true;
    // Approving with a new text replaces only the editable key's value and keeps the other
    // arguments.
    Confirmation edited{Confirmation::Choice::approve, QString("novo"), {}};
    // Choosing the alternate replaces the arguments with its own map and adds "open_only": true;
    // the map's "texto" wins over the edited "novo".
    Confirmation overridden{Confirmation::Choice::alternate,
                            QString("novo"),
                            {{"texto", JSONValue("do cartão")}, {"para", JSONValue("ana")}}};
    ui.answers = {edited, overridden};
    model.reply("", {{"a", "agir", R"({"texto":"velho","x":1})"}});
    run();
    // The preview carries the tool's editable key and the value it has in the call's arguments.
    EXPECT_EQ(ui.previews.at(0).editableKey, QString("texto"));
    EXPECT_EQ(ui.previews.at(0).editableValue, "velho");
    EXPECT_EQ(runs.list.at(0).second, *JSONValue::parse(QByteArray(R"({"texto":"novo","x":1})")));
    model.reply("", {{"a", "agir", R"({"texto":"velho"})"}});
    run();
    EXPECT_EQ(
        runs.list.at(1).second,
        *JSONValue::parse(QByteArray(R"({"texto":"do cartão","para":"ana","open_only":true})")));
}

// A text to something that is no phone number is refused at once: no card is shown for an
// action that could never be done, and the run ends saying why; a phone number gets its card.
TEST_F(AgentTest, ArgumentsThatCanNeverBeCarriedOutGetNoCard) {
    agent.confirmActions = true;
    agent.tools.push_back(ContactTools::sendMessage());
    model.reply("", {{"a", "send_imessage", R"({"to":"ana@ex.com","text":"oi"})"}});
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const ToolError& e) {
        // The message names the rejected recipient.
        EXPECT_EQ(e.message(), "SMS só vai para um número de telefone, não para \"ana@ex.com\".");
    }
    // Only the tool's symbol was shown: no confirmation and no progress, since the call is refused
    // before either.
    EXPECT_EQ(ui.events, QStringList{"tool message.fill"});

    ui.events.clear();
    ui.answers = {Confirmation{Confirmation::Choice::decline}};
    model.reply("", {{"a", "send_imessage", R"({"to":"+5511999998888","text":"oi"})"}});
    // A phone number passes, so the card is shown with the number in its title, and declining it
    // cancels the run.
    EXPECT_EQ(run(), AgentOutcome::cancelled());
    EXPECT_EQ(ui.events,
              (QStringList{"tool message.fill", "confirm Enviar mensagem para +5511999998888"}));
}

TEST_F(AgentTest, LogsEachCallAndItsResultCut) {
    agent.tools.push_back(
        makeTool("longo", Kind::light, runs, [](const JSONValue&) { return QString(500, u'é'); }));
    model.reply("", {{"a", "longo", R"({"b":2,"a":"x/y"})"}});
    run();
    // The logged arguments come out compact with their keys sorted, so {"b":2,"a":"x/y"} logs as
    // {"a":"x/y","b":2}, and the result is logged cut to 300 characters.
    EXPECT_EQ(logLines,
              (QStringList{"→ longo {\"a\":\"x/y\",\"b\":2}", "← " + QString(300, u'é')}));
    EXPECT_EQ(agent.turnMessages.at(2).text(), QString(500, u'é')); // the model gets it whole
}

TEST_F(AgentTest, SendsTheSystemHistoryAndContextMessages) {
    // A real account is installed so the context gets a line with the account's full name.
    Platform::install<UserAccount>(std::make_shared<PasswdUserAccount>());
    // The spaces and tabs around the name are trimmed, giving "Como chamar a pessoa: Ana".
    AppSettings::shared().setUserName(" \tAna\t ");
    agent.context.appName = "Editor";
    agent.context.windowTitle = "notas.txt";
    agent.context.textBeforeCursor = QString(400, 'a') + "fim";
    agent.context.selectedText = QString(10000, 'b');
    agent.connectedIntegrations = [] { return QStringList{"drive", "notion"}; };
    ChatMessage earlier;
    earlier.role = "user";
    earlier.content = MessageContent::text("antes");
    model.reply("Oi");
    // With `true` the request is phrased as the answer to the last question, and the earlier
    // message goes between the system and context messages.
    test::await(agent.run("que horas são", {earlier}, true, ui));
    // Uninstalled so later tests do not see the account.
    Platform::uninstall<UserAccount>();

    const auto messages = model.messages(0);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0]["role"]->asString(), "system");
    const QString system = messages[0]["content"]->asString().value_or("");
    // The whole system text is pinned by length, so any change to its wording changes this number.
    EXPECT_EQ(system.size(), 3311);
    // Where the person's calendars, reminders and contacts live, as the tools find them.
    EXPECT_TRUE(system.contains("as agendas, listas de tarefas e catálogos de endereços das "
                                "contas configuradas no computador"));
    EXPECT_FALSE(system.contains("vdir"));
    EXPECT_TRUE(
        system.startsWith("Você é a Nolvea, uma assistente de voz no computador Linux da pessoa."));
    EXPECT_TRUE(system.endsWith("se a data não estiver nela, não diga o dia da semana."));
    EXPECT_EQ(messages[1]["content"]->asString(), "antes");

    const QStringList lines = messages[2]["content"]->asString().value_or("").split('\n');
    EXPECT_EQ(lines[0], "<contexto>");
    EXPECT_TRUE(lines[1].startsWith("Agora: "));
    EXPECT_TRUE(lines[2].startsWith("Próximos dias: "));
    EXPECT_EQ(lines[3], "Nome da pessoa (para assinar e-mails): " + PasswdUserAccount().fullName());
    EXPECT_EQ(lines[4], "Como chamar a pessoa: Ana");
    EXPECT_EQ(lines[5], "App em foco: Editor — janela \"notas.txt\"");
    // Of the 403 characters before the cursor, the last 300 are kept: 297 "a" and "fim".
    EXPECT_EQ(lines[6], "Texto antes do cursor: «" + QString(297, 'a') + "fim»");
    EXPECT_EQ(lines[7], "Texto selecionado:");
    EXPECT_EQ(lines[8], "<selecao>");
    // The 10 000-character selection is cut to 6000 characters, inside its own tags.
    EXPECT_EQ(lines[9], QString(6000, 'b'));
    EXPECT_EQ(lines[10], "</selecao>");
    EXPECT_EQ(lines[11], "Integrações conectadas: drive, notion");
    EXPECT_EQ(lines[12], "</contexto>");
    EXPECT_EQ(lines[13], "Resposta da pessoa à sua última pergunta: que horas são");
    EXPECT_EQ(lines.size(), 14);

    const auto request = model.request(0);
    // Each agent tool is sent as one entry of the request's tool list.
    EXPECT_EQ(request["temperature"]->asNumber(), 0.2);
    EXPECT_EQ(request["tools"]->asArray().size(), agent.tools.size());
    // The history is sent but not kept in the turn.
    EXPECT_EQ(agent.turnMessages.size(), 2u); // context and answer; not the history
}

// A name of only spaces, an empty text before the cursor and an empty app name leave their lines
// out; a selection of only white space is reported as "Nenhum texto selecionado."; no integrations
// read "nenhuma".
TEST_F(AgentTest, ContextLinesLeftOutOrReplaced) {
    AppSettings::shared().setUserName("  ");
    agent.context.appName = "Terminal";
    agent.context.selectedText = " \n\t ";
    const QString text = agent.userMessage("oi", false);
    EXPECT_TRUE(text.contains("\nApp em foco: Terminal\n"));
    EXPECT_FALSE(text.contains("Como chamar"));
    EXPECT_FALSE(text.contains("Texto antes do cursor"));
    EXPECT_TRUE(text.contains("\nNenhum texto selecionado.\n"));
    EXPECT_TRUE(text.contains("\nIntegrações conectadas: nenhuma\n"));
    EXPECT_TRUE(text.endsWith("</contexto>\nPedido: oi"));
    agent.context.appName.clear();
    EXPECT_FALSE(agent.userMessage("oi", false).contains("App em foco"));
}

TEST_F(AgentTest, WithoutItsOwnListTheContextNamesTheRunningServersOfTheManager) {
    // Without the agent's own list, the names attached to the shared manager are listed, in attach
    // order.
    agent.connectedIntegrations = nullptr;
    EXPECT_TRUE(agent.userMessage("oi", false).contains("\nIntegrações conectadas: nenhuma\n"));
    MCPManager::shared().attach("drive", nullptr, {});
    MCPManager::shared().attach("agenda", nullptr, {});
    EXPECT_TRUE(
        agent.userMessage("oi", false).contains("\nIntegrações conectadas: drive, agenda\n"));
    // Back to the servers of the (empty) configuration, for the tests that follow.
    MCPManager::shared().reload();
}

// On a server error the exception leaves the run after the user's context message is kept, with no
// assistant message.
TEST_F(AgentTest, ModelFailuresPropagateAfterKeepingTheTurn) {
    model.fail(500, R"({"error":{"message":"quebrou"}})");
    EXPECT_ANY_THROW(run());
    EXPECT_EQ(agent.turnMessages.size(), 1u);
    EXPECT_EQ(agent.turnMessages[0].role, "user");
}

TEST_F(AgentTest, CancellationStopsTheRun) {
    // While the model thinks.
    model.replyLate("tarde demais", 5000);
    auto task = agent.run("pedido", {}, false, ui);
    // Waiting for the request ensures the cancel hits the model call and not the start of the run.
    ASSERT_TRUE(test::spinUntil([&] { return model.calls() == 1; }));
    agent.cancel.cancel();
    EXPECT_THROW(test::await(std::move(task)), Cancelled);
    // Only the context message is kept from a turn cancelled at the model.
    EXPECT_EQ(agent.turnMessages.size(), 1u);

    // While a confirmation is open: the approved action still runs, then the run stops
    // before asking the model again.
    Agent second;
    second.client = model.client();
    // The copied tools still record into the fixture's `runs`.
    second.tools = agent.tools;
    second.confirmActions = true;
    // The cancel happens inside the confirmation; the action still runs, and the four kept
    // messages are the context, the call and both tool messages, with no second model call.
    ui.onConfirm = [&] { second.cancel.cancel(); };
    model.server.clearRequests();
    model.reply("", {{"a", "agir", "{}"}, {"b", "ler", "{}"}});
    EXPECT_THROW(test::await(second.run("pedido", {}, false, ui)), Cancelled);
    EXPECT_EQ(model.calls(), 1);
    EXPECT_EQ(second.turnMessages.size(), 4u);

    // A tool that reports the cancellation: the rest of its batch is answered.
    Agent third;
    third.client = model.client();
    third.tools = {
        makeTool("parar", Kind::read, runs, [](const JSONValue&) -> QString { throw Cancelled(); }),
        makeTool("ler", Kind::read, runs)};
    model.reply("", {{"a", "parar", "{}"}, {"b", "ler", "{}"}});
    EXPECT_THROW(test::await(third.run("pedido", {}, false, ui)), Cancelled);
    ASSERT_EQ(third.turnMessages.size(), 4u);
    EXPECT_EQ(third.turnMessages[2].text(), "Erro: Cancelado.");
    EXPECT_EQ(third.turnMessages[3].text(), "Não executada.");
}

TEST_F(AgentTest, CancellationStopsARunningShortcut) {
    // Escape while a shortcut runs: the shortcut ends with the turn, not a minute later.
    const QString started = test::home() + "/iniciado";
    // `exec` keeps the shell's process id, so the id written to the file is the sleeping process
    // that the cancel has to end.
    test::writeFile(ShortcutTools::folder() + "/Lento",
                    "#!/bin/sh\necho $$ > '" + started.toUtf8() + "'\nexec sleep 60\n", 0755);
    agent.tools = {ShortcutTools::runShortcut()};
    model.reply("", {{"a", "run_shortcut", R"({"name":"Lento"})"}});
    auto task = agent.run("pedido", {}, false, ui);
    int pid = 0;
    ASSERT_TRUE(test::spinUntil([&] {
        QFile f(started);
        return f.open(QIODevice::ReadOnly) && (pid = f.readAll().trimmed().toInt()) > 0;
    }));
    agent.cancel.cancel();
    EXPECT_THROW(test::await(std::move(task)), Cancelled);
    // The shortcut's process is gone once the cancelled run returns.
    EXPECT_FALSE(test::running(pid));
}

} // namespace

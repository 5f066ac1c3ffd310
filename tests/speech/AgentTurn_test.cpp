#include "speech/AgentTurn.h"

#include "core/AppState.h"
#include "speech/AgentBackend.h"
#include "support/Async.h"
#include "support/Error.h"
#include "support/ScriptedModel.h"
#include "support/fakes/ManualClock.h"
#include "support/fakes/MemoryRecords.h"
#include "support/fakes/RecordingAgentUI.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Call = test::ScriptedModel::Call;

namespace {

// The agent over a scripted model, offered the tools a test gives.
struct ScriptedBackend : AgentBackend {
    test::ScriptedModel model;
    std::vector<AgentTool> offered;

    void warm() override {}
    LLMClient client() override { return model.client(); }
    std::vector<AgentTool> tools(const ScreenContext&) override { return offered; }
};

} // namespace

// A question of the agent awaits its reply for 90 s from the last time it was asked.
TEST(AgentTurn, TheReplyWindowRunsFromTheLastQuestion) {
    ManualClock clock;
    AppState state;
    ScriptedBackend backend;
    test::MemoryRecords records;
    AgentTurn turn(state, clock, backend, records, [] {});
    turn.setAwaitingReply(true);
    clock.advance(Clock::Duration(60'000));
    turn.setAwaitingReply(true); // asked again
    clock.advance(Clock::Duration(89'999));
    EXPECT_TRUE(state.awaitingReply());
    clock.advance(Clock::Duration(1));
    EXPECT_FALSE(state.awaitingReply());

    turn.setAwaitingReply(true);
    turn.newConversation();
    EXPECT_FALSE(state.awaitingReply());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(records.logged, QStringList{QStringLiteral("○ nova conversa")});
}

namespace {

// A tool of `kind` that fires `during` while it runs and says "<name> feito".
AgentTool tool(const QString& name, AgentTool::Kind kind, std::function<void()> during) {
    AgentTool t;
    t.name = name;
    t.kind = kind;
    t.parameters = JSONValue(JSONValue::Object{});
    t.preview = [name](const JSONValue&) { return ActionPreview{.title = name}; };
    t.run = [name, during](JSONValue) -> QCoro::Task<QString> {
        if (during) during();
        co_return name + QStringLiteral(" feito");
    };
    return t;
}

} // namespace

// An action once begun is not taken back: a cancel during it (or after it, before the model's
// next reply) leaves the turn done with what it did, logged, remembered and recorded. A cancel
// before any action leaves nothing.
TEST(AgentTurn, ACancelAfterAnActionBeganKeepsWhatWasDone) {
    using Kind = AgentTool::Kind;
    struct Case {
        const char* label;
        std::vector<Call> calls; // of the model's first reply
        const char* cancelIn;    // the tool during which the cancel comes
        bool done;
    } cases[] = {
        {"during the only action", {{"a", "enviar", "{}"}}, "enviar", true},
        {"during an action, a read in the batch",
         {{"a", "enviar", "{}"}, {"b", "ler", "{}"}},
         "enviar",
         true},
        {"during a read, no action", {{"b", "ler", "{}"}}, "ler", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        ScriptedBackend backend;
        backend.model.reply(QString(), k.calls);
        backend.model.replyLate(QStringLiteral("Pronto."), 60'000); // never reached once cancelled
        ManualClock clock;
        AppState state;
        test::MemoryRecords records;
        const std::vector<HistoryEntry>& history = records.history;
        int committed = 0;
        CancelToken token;
        const auto cancelIn = [&](const char* name) {
            return [&, name] {
                if (QString::fromUtf8(k.cancelIn) == QString::fromUtf8(name)) token.cancel();
            };
        };
        backend.offered = {tool(QStringLiteral("enviar"), Kind::action, cancelIn("enviar")),
                           tool(QStringLiteral("ler"), Kind::read, cancelIn("ler"))};
        AgentTurn turn(state, clock, backend, records, [&] { ++committed; });
        test::RecordingAgentUI ui;
        ScreenContext context = ScreenContext::empty();
        context.appName = QStringLiteral("Correio");
        auto run = turn.run(QStringLiteral("manda o e-mail"), context, false, ui, token);
        if (!k.done) {
            EXPECT_THROW(test::await(std::move(run)), Cancelled);
            EXPECT_TRUE(history.empty());
            EXPECT_EQ(committed, 0);
            continue;
        }
        const AgentTurn::Result result = test::await(std::move(run));
        EXPECT_EQ(result.kind, AgentTurn::Result::Kind::done);
        EXPECT_EQ(result.text, QStringLiteral("enviar feito"));
        EXPECT_EQ(committed, 1);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, HistoryEntry::Kind::agent);
        EXPECT_EQ(history[0].output, QStringLiteral("enviar feito"));
        EXPECT_EQ(records.logged.last(), QStringLiteral("■ done(\"enviar feito\")"));
        EXPECT_FALSE(turn.conversation().turns.empty());
        EXPECT_TRUE(state.hasUnseenResult());
    }
}

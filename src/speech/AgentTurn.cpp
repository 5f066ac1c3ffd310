/*
 * Runs one agent request over the remembered conversation. It builds an Agent from the backend's
 * client and tools, and wraps every non-read tool so that it checks cancellation, reports the
 * commit and keeps its result; then it awaits the agent. A cancelled or failed run still ends as
 * done once any action ran. The outcome is logged, added to the conversation and recorded. The
 * shared alive flag tells late coroutines and timers that the turn is gone.
 */
#include "speech/AgentTurn.h"

#include "agent/Agent.h"
#include "agent/AnswerSanitizer.h"
#include "core/AppState.h"
#include "speech/AgentBackend.h"
#include "speech/VoiceRecords.h"
#include "support/Error.h"
#include "support/Graphemes.h"

namespace nolvea {

namespace {

using ToolRun = std::function<QCoro::Task<QString>(JSONValue)>;

// Runs an action unless the turn was cancelled first, telling when it begins.
QCoro::Task<QString> performing(ToolRun run, JSONValue args, CancelToken token,
                                std::function<void()> committing,
                                std::shared_ptr<QStringList> performed) {
    // Cancelled before this action begins: this throws, so neither committing nor the run happens.
    token.check();
    committing();
    QString result = co_await run(std::move(args));
    // Appended only once the action finished; an action that throws adds nothing.
    performed->append(result);
    co_return result;
}

bool isCancellation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

AgentTurn::AgentTurn(AppState& state, Clock& clock, AgentBackend& backend, VoiceRecords& records,
                     std::function<void()> committing)
    : m_state(state)
    , m_clock(clock)
    , m_backend(backend)
    , m_records(records)
    , m_committing(std::move(committing)) {}

AgentTurn::~AgentTurn() {
    *m_alive = false;
}

QCoro::Task<AgentTurn::Result> AgentTurn::run(QString request, ScreenContext context,
                                              bool confirmActions, AgentUI& host,
                                              CancelToken token) {
    // Copied before the first await: if the turn is destroyed meanwhile, this copy still holds the
    // flag the destructor set to false.
    const auto alive = m_alive;
    const bool hasSelection = !context.selectedText.trimmed().isEmpty();
    m_state.setStatusText(hasSelection ? QStringLiteral("Lendo a seleção…")
                                       : QStringLiteral("Pensando…"));
    m_state.setLastRequest(request);
    m_state.setToolSymbol(std::nullopt);

    Agent agent;
    agent.client = m_backend.client();
    agent.context = context;
    agent.tools = m_backend.tools(context);
    // What the actions did, as they end: kept whatever happens to the run afterwards.
    const auto performed = std::make_shared<QStringList>();
    // Read tools keep their own run; the others are wrapped so that cancellation stops them before
    // they begin and their results survive in performed.
    for (AgentTool& tool : agent.tools) {
        if (tool.kind == AgentTool::Kind::read) continue;
        tool.run = [run = std::move(tool.run), performed, token,
                    committing = m_committing](JSONValue args) {
            return performing(run, std::move(args), token, committing, performed);
        };
    }
    agent.confirmActions = confirmActions;
    agent.dryRun = false;
    agent.log = [&records = m_records](const QString& line) { records.log(line); };
    agent.cancel = token;

    // The conversation continues only when it has turns and is still fresh; a pending agent
    // question counts as answered only within such a conversation.
    const bool continuing = !m_conversation.turns.empty() && m_conversation.isFresh();
    const bool isReply = m_state.awaitingReply() && continuing;
    // Cleared, with its timer dropped, whatever this request turns out to be.
    setAwaitingReply(false);
    QString line = QStringLiteral("▶ [") + context.appName + QStringLiteral("] ") + request;
    if (continuing)
        line += m_conversation.turns.size() == 1
                    ? QStringLiteral(" (continuação, 1 turno)")
                    : QStringLiteral(" (continuação, %1 turnos)").arg(m_conversation.turns.size());
    m_records.log(line);

    std::optional<AgentOutcome> ended;
    std::exception_ptr failure;
    try {
        ended = co_await agent.run(request, m_conversation.history(), isReply, host);
    } catch (...) {
        failure = std::current_exception();
    }
    // The turn was destroyed during the await: none of its members may be touched, so the
    // coroutine only throws.
    if (!*alive) throw Cancelled();
    const bool cancelled = token.isCancelled() || (failure && isCancellation(failure)) ||
                           (ended && ended->kind == AgentOutcome::Kind::cancelled);
    // Once an action ran, its results become the outcome and any failure is dropped. For example,
    // actions returning "A" then "B" give a done outcome "A · B".
    if (cancelled && !performed->isEmpty()) {
        ended = AgentOutcome::done(performed->join(QStringLiteral(" · ")));
        failure = nullptr;
    }
    if (failure) {
        if (!cancelled) m_records.log(QStringLiteral("■ Erro: ") + describe(failure));
        std::rethrow_exception(failure);
    }
    // Escape ended the run before any action: it said "Cancelado" already.
    if (performed->isEmpty()) token.check();
    const AgentOutcome outcome = *ended;

    m_records.log(QStringLiteral("■ ") + outcome.printed());
    m_conversation.append(agent.turnMessages);
    // The turn count is shown only while the conversation is fresh, and 0 otherwise.
    m_state.setConversationTurns(m_conversation.isFresh() ? int(m_conversation.turns.size()) : 0);

    switch (outcome.kind) {
    case AgentOutcome::Kind::cancelled:
        co_return Result{Result::Kind::cancelled, {}};
    case AgentOutcome::Kind::answer: {
        const QString text = AnswerSanitizer::clean(outcome.text);
        m_records.record(
            HistoryEntry::make(HistoryEntry::Kind::agent, context.appName, request, text));
        m_state.setHasUnseenResult(true);
        co_return Result{Result::Kind::answer, text};
    }
    case AgentOutcome::Kind::done:
        break;
    }
    // A done summary that mentions "Seleção" after a non-blank selection is recorded as an edit;
    // anything else is recorded as an agent entry.
    const bool edit = hasSelection && outcome.text.contains(QStringLiteral("Seleção"));
    m_records.record(HistoryEntry::make(edit ? HistoryEntry::Kind::edit : HistoryEntry::Kind::agent,
                                        context.appName, request, outcome.text));
    m_state.setHasUnseenResult(true);
    co_return Result{Result::Kind::done, outcome.text};
}

QString AgentTurn::status(const QString& summary) {
    // Counted in graphemes: 48 pass unchanged, while 49 become the first 46 plus an ellipsis, 47
    // in all.
    if (Graphemes::count(summary) < 49) return summary;
    return Graphemes::first(summary, 46) + QStringLiteral("…");
}

void AgentTurn::setAwaitingReply(bool on) {
    // The previous window's timer goes first, so an old expiry cannot clear a newer wait.
    m_awaitingReplyTask.reset();
    m_state.setAwaitingReply(on);
    if (!on) return;
    // Fires once; the alive copy keeps the callback from touching the state after the turn is
    // gone.
    m_awaitingReplyTask = m_clock.schedule(awaitingReplyWindow, false, [this, alive = m_alive] {
        if (*alive) m_state.setAwaitingReply(false);
    });
}

void AgentTurn::newConversation() {
    m_conversation.turns.clear();
    m_conversation.lastActivity = Conversation::distantPast();
    setAwaitingReply(false);
    m_state.setConversationTurns(0);
    m_records.log(QStringLiteral("○ nova conversa"));
}

} // namespace nolvea

/*
 * Carries one request through its awaited steps. `spoken` waits for the listening transcript, ends
 * with an error outcome when the transcript has no letter or digit, completes the front capture,
 * then runs the dictation or hands the text to `ask`. `typed` skips the transcript. `ask` turns
 * the agent turn's result into an End: a cancelled or done turn becomes an outcome, and an answer
 * comes back as text with no outcome. `m_alive` is shared with each coroutine, so one that resumes
 * after the pipeline is gone throws Cancelled before it touches a member.
 */
#include "speech/RequestPipeline.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "speech/AgentTurn.h"
#include "speech/Dictation.h"
#include "speech/FrontCapture.h"
#include "speech/ListeningSession.h"
#include "support/Error.h"

#include <algorithm>

namespace nolvea {

namespace {

// A transcript made only of punctuation or blanks gives false and counts as nothing heard.
bool hasLetterOrNumber(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

RequestPipeline::RequestPipeline(AppState& state, AppSettings& settings,
                                 ListeningSession& listening, FrontCapture& front,
                                 Dictation& dictation, AgentTurn& turn, AgentUI& host)
    : m_state(state)
    , m_settings(settings)
    , m_listening(listening)
    , m_front(front)
    , m_dictation(dictation)
    , m_turn(turn)
    , m_host(host) {}

RequestPipeline::~RequestPipeline() {
    *m_alive = false;
}

QCoro::Task<RequestPipeline::End> RequestPipeline::spoken(VoiceMode mode, CancelToken token) {
    // The coroutine keeps its own copy of the flag, because the destructor sets it false while
    // this frame may still be waiting.
    const auto alive = m_alive;
    const QString text = co_await m_listening.finish();
    if (!*alive) throw Cancelled();
    token.check();
    // An empty-sounding transcript ends with an error outcome rather than a throw, and it never
    // replaces the live text.
    if (!hasLetterOrNumber(text))
        co_return End{VoiceOutcome::error(QStringLiteral("Não ouvi nada")), {}};
    m_state.setLiveText(text);
    // The text before the caret decides the joining, the selection what the agent reads.
    co_await m_front.complete(token);
    if (mode == VoiceMode::agent) co_return co_await ask(text, token);
    // Awaited apart from the result's braces, where the compiler mishandles an await.
    VoiceOutcome outcome = co_await m_dictation.run(
        text, m_front.context(), m_settings.aiCleanupEnabled(), m_settings.vocabulary(), token);
    co_return End{std::move(outcome), {}};
}

QCoro::Task<RequestPipeline::End> RequestPipeline::typed(QString text, CancelToken token) {
    co_await m_front.complete(token);
    co_return co_await ask(text, token);
}

QCoro::Task<RequestPipeline::End> RequestPipeline::ask(QString request, CancelToken token) {
    const AgentTurn::Result result =
        co_await m_turn.run(request, m_front.context(), m_settings.confirmActions(), m_host, token);
    switch (result.kind) {
    case AgentTurn::Result::Kind::cancelled:
        co_return End{VoiceOutcome::cancelled(), {}};
    case AgentTurn::Result::Kind::answer:
        // An answer has no outcome: `End::outcome` is left empty so the caller shows `answer`
        // instead.
        co_return End{std::nullopt, result.text};
    case AgentTurn::Result::Kind::done:
        break;
    }
    // A done turn is shown as a success with the status text `AgentTurn` derives from its text.
    co_return End{VoiceOutcome::success(AgentTurn::status(result.text)), {}};
}

} // namespace nolvea

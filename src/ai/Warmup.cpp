/*
 * Sends throwaway chat requests to the configured model so it is warm before a real one: one
 * request for text cleanup and one for the agent with its tools. run() skips a request when the
 * provider is neither local nor the Vornel server, when the same key is already in flight, or when
 * the key last started less than minimumGap ago. It records the start time, marks the key as
 * running and detaches send(). send() ignores any failure, clears the running mark, and runs the
 * agent warm-up again if agentToolsChanged asked for that while it was in flight.
 */
#include "ai/Warmup.h"

#include "ai/LLMClient.h"
#include "ai/TextCleaner.h"
#include "ai/Vornel.h"
#include "core/AppSettings.h"
#include "support/Detached.h"

namespace nolvea {

Warmup& Warmup::shared() {
    static auto* warmup = new Warmup;
    return *warmup;
}

void Warmup::cleanup() {
    if (!AppSettings::shared().aiCleanupEnabled()) return;
    std::vector<ChatMessage> messages = TextCleaner::fixedMessages();
    // The prompt is the cleaner's fixed messages, then its examples, then a one-word transcription
    // as the user turn.
    messages.insert(messages.end(), TextCleaner::examples().begin(), TextCleaner::examples().end());
    messages.push_back(ChatMessage::ofText(QStringLiteral("user"),
                                           QStringLiteral("<transcricao>oi</transcricao>")));
    run(QStringLiteral("cleanup"), std::move(messages));
}

namespace {
const QString kAgent = QStringLiteral("agent");
} // namespace

void Warmup::agent() {
    // Without an agent-turn supplier, nothing is sent even when the agent is enabled.
    if (!AppSettings::shared().agentEnabled() || !m_agentTurn) return;
    AgentTurn turn = m_agentTurn();
    turn.prompt.push_back(ChatMessage::ofText(QStringLiteral("user"), QStringLiteral("oi")));
    run(kAgent, std::move(turn.prompt), std::move(turn.tools));
}

void Warmup::agentToolsChanged() {
    // Forgetting the last start lets the new tools be warmed despite minimumGap. A warm-up already
    // in flight is not doubled; it is flagged to run once more when it ends.
    m_lastRun.remove(kAgent);
    if (m_running.contains(kAgent))
        m_again.insert(kAgent);
    else
        agent();
}

void Warmup::resetLastRun() {
    m_lastRun.clear();
    m_again.clear();
}

void Warmup::run(const QString& key, std::vector<ChatMessage> messages,
                 std::optional<std::vector<ToolSpec>> tools) {
    const LLMClient client = LLMClient::fromSettings();
    if (!client.provider.isLocal() && !Vornel::matches(client)) return;
    if (m_running.contains(key)) return;
    const Clock::Duration now = Clock::shared().uptime();
    // The start time is recorded before sending, so a failed warm-up still holds back the next one
    // for minimumGap.
    if (auto last = m_lastRun.find(key); last != m_lastRun.end() && now - *last < minimumGap)
        return;
    m_lastRun.insert(key, now);
    m_running.insert(key);
    detach(send(key, std::move(messages), std::move(tools)), QStringLiteral("Aquecimento"));
}

QCoro::Task<> Warmup::send(QString key, std::vector<ChatMessage> messages,
                           std::optional<std::vector<ToolSpec>> tools) {
    try {
        co_await LLMClient::fromSettings().chat(std::move(messages), std::move(tools), 0.0, 1,
                                                120.0);
    } catch (...) {
        // A warm-up that fails costs nothing: the real request reports the problem.
    }
    m_running.remove(key);
    // Only the agent key is ever flagged, so only agent() is rerun, with its last start cleared so
    // the gap does not block it.
    if (m_again.remove(key)) {
        m_lastRun.remove(key);
        if (key == kAgent) agent();
    }
}

} // namespace nolvea

#pragma once

#include "agent/AgentUI.h"
#include "agent/Conversation.h"
#include "support/Clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

class AgentBackend;
class AgentTurn;
class AppState;
class ConfirmationDesk;
class CuePlayer;
class MailLookUp;
class VoiceRecords;

// The agent's side of the voice requests: its turns over one conversation, and their host,
// which shows their progress and tool on the state and holds their actions on the
// confirmation cards of the desk until the person answers. Owns the turn and the desk.
// Main thread.
class AgentHost : public AgentUI {
public:
    // The services outlive the host; `committing` is told the moment an action begins.
    AgentHost(AppState& state, Clock& clock, AgentBackend& agent, VoiceRecords& records,
              MailLookUp& mail, CuePlayer& cues, std::function<void()> committing);
    ~AgentHost() override;

    // Forgets the conversation.
    void newConversation();
    const Conversation& conversation() const;

    void agentProgress(const QString& text) override;
    void agentTool(const QString& symbol) override;
    QCoro::Task<Confirmation> agentConfirm(ActionPreview preview) override;

    // Answers the waiting card; nothing when none waits.
    void resolveConfirmation(bool approved);
    void resolveAlternate();
    bool hasPendingConfirmation() const;

protected:
    AgentTurn& turn() const { return *m_turn; }
    ConfirmationDesk& desk() const { return *m_desk; }
    // When the last card went up, on the monotonic clock.
    std::optional<Clock::Duration> cardShownAt() const { return m_cardShownAt; }

private:
    AppState& m_state;
    Clock& m_clock;
    std::unique_ptr<AgentTurn> m_turn;
    std::unique_ptr<ConfirmationDesk> m_desk;
    std::optional<Clock::Duration> m_cardShownAt;
};

} // namespace nolvea

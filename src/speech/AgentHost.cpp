/*
 * Passes the agent's progress text and tool symbol straight to the app state, and its confirmation
 * requests to the owned desk, which finishes them when the person answers. The turn and the desk
 * are built here from the given services and live exactly as long as the host.
 */
#include "speech/AgentHost.h"

#include "core/AppState.h"
#include "speech/AgentTurn.h"
#include "speech/ConfirmationDesk.h"

namespace nolvea {

AgentHost::AgentHost(AppState& state, Clock& clock, AgentBackend& agent, VoiceRecords& records,
                     MailLookUp& mail, CuePlayer& cues, std::function<void()> committing)
    : m_state(state)
    , m_clock(clock)
    , m_turn(std::make_unique<AgentTurn>(state, clock, agent, records, std::move(committing)))
    , m_desk(std::make_unique<ConfirmationDesk>(state, mail, cues)) {}

AgentHost::~AgentHost() = default;

void AgentHost::newConversation() {
    m_turn->newConversation();
}

const Conversation& AgentHost::conversation() const {
    return m_turn->conversation();
}

void AgentHost::agentProgress(const QString& text) {
    m_state.setStatusText(text);
}

void AgentHost::agentTool(const QString& symbol) {
    m_state.setToolSymbol(symbol);
}

QCoro::Task<Confirmation> AgentHost::agentConfirm(ActionPreview preview) {
    // Stamped before the desk puts the card up, so that derived classes can read through
    // cardShownAt when it was shown.
    m_cardShownAt = m_clock.uptime();
    return m_desk->confirm(std::move(preview));
}

void AgentHost::resolveConfirmation(bool approved) {
    m_desk->resolve(approved ? Confirmation::Choice::approve : Confirmation::Choice::decline);
}

void AgentHost::resolveAlternate() {
    m_desk->resolve(Confirmation::Choice::alternate);
}

bool AgentHost::hasPendingConfirmation() const {
    return m_desk->hasPending();
}

} // namespace nolvea

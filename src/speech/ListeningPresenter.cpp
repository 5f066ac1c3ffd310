/*
 * Routes a ListeningSession's callbacks into AppState: its levels, partial text, status lines and
 * the moment of first audio, each checked against the current stage so that a late callback cannot
 * overwrite what came after.
 */
#include "speech/ListeningPresenter.h"

#include "core/AppState.h"
#include "speech/CuePlayer.h"
#include "speech/ListeningSession.h"

namespace nolvea {

namespace {

using Stage = AppState::Stage;

const QString kTranscribing = QStringLiteral("Transcrevendo…");

} // namespace

ListeningPresenter::ListeningPresenter(AppState& state, ListeningSession& listening, Clock& clock,
                                       CuePlayer& cues)
    : m_state(state)
    , m_listening(listening) {
    listening.onLevel = [this](float level) { m_state.pushLevel(level); };
    listening.onPartial = [this](const QString& text) {
        // Partials that arrive after listening ended are dropped, leaving the processing line
        // alone.
        if (m_state.stage() == Stage::listening) m_state.setLiveText(text);
    };
    listening.onStatus = [this](const QString& text) { statusChanged(text); };
    listening.onHearing = [this, &clock, &cues] {
        if (m_state.stage() != Stage::listening) return;
        // The listening time counts from the first audio, not from the key press.
        m_state.setListeningSince(clock.now());
        cues.play(Sounds::Cue::start);
    };
}

void ListeningPresenter::clear() {
    m_state.setLiveText({});
    m_state.setStatusText({});
    // The level row keeps its kLevelCount length, all at zero.
    m_state.setLevels(QList<float>(AppState::kLevelCount, 0.0f));
}

void ListeningPresenter::statusChanged(const QString& text) {
    const Stage stage = m_state.stage();
    if (stage != Stage::listening && stage != Stage::processing) return;
    m_state.setFetchingSpeechModel(m_listening.isFetchingModel());
    // An empty line while processing means the speech model is in place, so the transcribing line
    // shows instead.
    if (stage == Stage::processing && text.isEmpty())
        m_state.setStatusText(kTranscribing);
    else
        m_state.setStatusText(text);
}

void ListeningPresenter::processingBegan() {
    // While the speech model is still on its way, that is what the words wait for.
    m_state.setStatusText(m_listening.isFetchingModel() ? m_listening.status() : kTranscribing);
}

} // namespace nolvea

/*
 * Maps a VoiceOutcome to what the interface shows (stage, status line, cue and a delay before
 * going idle) and applies it to the shared AppState. The static helpers shape an outcome before it
 * is shown: `failure` turns a thrown exception into one, `cutShort` puts a broken-off recording's
 * message ahead of what was heard, and `errorShown` sizes an error's display time from its word
 * count. `present` sets the state and keeps the pending return to idle in `m_return`. Resetting
 * that timer, whether by a new `present`, `cancelReturn` or `dismiss`, drops a return that has not
 * happened yet.
 */
#include "speech/OutcomePresenter.h"

#include "agent/ToolError.h"
#include "speech/CuePlayer.h"
#include "support/Error.h"

#include <QPointer>

#include <algorithm>

namespace nolvea {

using Stage = AppState::Stage;

// Worked numbers: 6 words give 1000 + 6000/3 = 3000; 3 words give 2000, which is raised to
// errorDelay (2600); 90 words give 31000, which is capped at errorLongest (25000).
Clock::Duration OutcomePresenter::errorShown(const QString& text) {
    // Three words a second, and a moment to find the line.
    const qint64 words = text.split(u' ', Qt::SkipEmptyParts).size();
    return std::clamp(Clock::Duration(1000 + words * 1000 / 3), errorDelay, errorLongest);
}

VoiceOutcome OutcomePresenter::cutShort(const QString& cutBy, const VoiceOutcome& heard) {
    // The trailing full stop goes so that the "; …" clause can follow directly: "X." becomes "X;
    // …".
    QString cut = cutBy;
    if (cut.endsWith(u'.')) cut.chop(1);
    switch (heard.kind) {
    case VoiceOutcome::Kind::success:
        return VoiceOutcome::error(cut + QStringLiteral("; o que ouvi antes foi colado"));
    case VoiceOutcome::Kind::error:
    case VoiceOutcome::Kind::notice:
        // Its line says where the words are (on the clipboard) or why they are not.
        return VoiceOutcome::error(cut + QStringLiteral("; o que ouvi antes: ") + heard.text);
    // A cancelled dictation is returned unchanged, so it stays cancelled and does not become an
    // error.
    case VoiceOutcome::Kind::cancelled:
        break;
    }
    return heard;
}

VoiceOutcome OutcomePresenter::failure(const std::exception& e, bool cancelled) {
    // Cancellation is checked first, so a `Cancelled` exception never shows as an error and never
    // adds to the error count.
    if (cancelled || dynamic_cast<const Cancelled*>(&e)) return VoiceOutcome::cancelled();
    // An action the person approved failed: what became of it stays until it is read.
    if (dynamic_cast<const ToolError*>(&e)) return VoiceOutcome::heldError(describe(e));
    // Any other failure gets an unheld error, so `of` gives it a timed delay.
    return VoiceOutcome::error(describe(e));
}

OutcomePresenter::Presentation OutcomePresenter::of(const VoiceOutcome& outcome, VoiceMode mode) {
    switch (outcome.kind) {
    case VoiceOutcome::Kind::success:
        return {Stage::success, outcome.text, Sounds::Cue::success,
                mode == VoiceMode::agent ? agentSuccessDelay : dictationSuccessDelay, false};
    case VoiceOutcome::Kind::error:
        // A held error gets no delay, so `present` schedules no return and the error stays until
        // `dismiss`.
        return {Stage::error, outcome.text, Sounds::Cue::failure,
                outcome.held ? std::nullopt : std::optional(errorShown(outcome.text)), true};
    case VoiceOutcome::Kind::notice:
        // As long as an error: it names the key to press.
        return {Stage::notice, outcome.text, Sounds::Cue::stop, errorShown(outcome.text), false};
    case VoiceOutcome::Kind::cancelled:
        break;
    }
    // A cancelled outcome shows on the error stage, but it has a delay and does not count as an
    // error, so it is neither held nor counted.
    return {Stage::error, QStringLiteral("Cancelado"), Sounds::Cue::cancel, cancelDelay, false};
}

OutcomePresenter::OutcomePresenter(AppState& state, Clock& clock, CuePlayer& cues)
    : m_state(state)
    , m_clock(clock)
    , m_cues(cues) {}

OutcomePresenter::~OutcomePresenter() = default;

void OutcomePresenter::present(const VoiceOutcome& outcome) {
    // Dropping the earlier outcome's pending return first keeps it from sending this outcome to
    // idle too early.
    m_return.reset();
    const Presentation shown = of(outcome, m_state.mode());
    m_state.setStatusText(shown.status);
    // Held means exactly an error stage with no delay; the cancelled line also uses the error
    // stage, but it has a delay.
    m_state.setErrorHeld(shown.stage == Stage::error && !shown.delay);
    if (shown.countsAsError) m_state.setErrorCount(m_state.errorCount() + 1);
    m_state.setStage(shown.stage);
    m_cues.play(shown.cue);
    if (!shown.delay) return;
    m_return = m_clock.schedule(*shown.delay, false, [state = QPointer<AppState>(&m_state)] {
        if (state) state->setStage(Stage::idle);
    });
}

void OutcomePresenter::cancelReturn() {
    m_return.reset();
}

void OutcomePresenter::dismiss() {
    // Only an error can be dismissed; a success or a notice keeps its own timer.
    if (m_state.stage() != Stage::error) return;
    m_return.reset();
    m_state.setStage(Stage::idle);
}

} // namespace nolvea

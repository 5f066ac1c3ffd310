/*
 * Shows an answer on the state. Unspoken, it plays a success cue and times its dismissal; spoken,
 * the end of the speech chooses between a follow-up listening and a later dismissal. Every change
 * of answer or speech bumps m_run, and each callback, timer and wait acts only if the run it
 * captured still matches. Dismissals and follow-ups first wait while the notch is engaged, and
 * m_hold cancels an older such wait.
 */
#include "speech/AnswerPresenter.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "speech/CuePlayer.h"
#include "speech/Speaker.h"
#include "support/Error.h"

#include <QPointer>

#include <algorithm>

namespace nolvea {

AnswerPresenter::AnswerPresenter(AppState& state, AppSettings& settings, Speaker& speaker,
                                 Clock& clock, CuePlayer& cues, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_speaker(speaker)
    , m_clock(clock)
    , m_cues(cues) {}

AnswerPresenter::~AnswerPresenter() {
    // A wait for the notch ends here, before anything it would touch goes.
    m_hold.cancel();
}

bool AnswerPresenter::endsWithQuestion(const QString& text) {
    return text.trimmed().endsWith(QLatin1Char('?'));
}

Clock::Duration AnswerPresenter::answerDelay(const QString& text, bool afterSpeech) {
    // After speech the wait is a flat 6 s. Otherwise it is a third of a second per word plus 2 s,
    // held between 5 and 25 s: 6 words give 4 s, raised to 5; 30 give 12 s; 90 give 32 s, cut to
    // 25.
    if (afterSpeech) return Clock::Duration(6000);
    const int words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    const double seconds = std::clamp(double(words) / 3.0 + 2.0, 5.0, 25.0);
    return Clock::Duration(qint64(seconds * 1000.0));
}

bool AnswerPresenter::shouldListenForFollowUp(const QString& text) const {
    if (!m_settings.agentEnabled()) return false;
    switch (m_settings.followUpMode()) {
    case FollowUpMode::never:
        return false;
    case FollowUpMode::always:
        return true;
    case FollowUpMode::whenAsked:
        return endsWithQuestion(text);
    }
    return false;
}

void AnswerPresenter::show(const QString& text) {
    cancelDismissal();
    // Any speech completion or timer of the earlier answer now carries an old run and does
    // nothing.
    ++m_run;
    m_state.setAnswerText(text);
    m_state.setStage(AppState::Stage::answer);
    if (!m_settings.speakAnswers()) {
        m_cues.play(Sounds::Cue::success);
        scheduleDismiss(text, false);
        return;
    }
    speak(text, true);
}

void AnswerPresenter::speak(const QString& text, bool mayFollowUp) {
    const quint64 run = m_run;
    m_state.setIsSpeaking(true);
    // The speaker may call back after this presenter is deleted; the guard and the captured run
    // make that callback a no-op then.
    QPointer<AnswerPresenter> self(this);
    m_speaker.speak(text, [self, run, text, mayFollowUp] {
        if (self) self->spoken(run, text, mayFollowUp);
    });
}

void AnswerPresenter::spoken(quint64 run, const QString& text, bool mayFollowUp) {
    // The speech of an answer no longer shown, or stopped by the person.
    if (run != m_run) return;
    m_state.setIsSpeaking(false);
    // The answer stage was left during the speech, so nothing more is scheduled.
    if (m_state.stage() != AppState::Stage::answer) return;
    if (mayFollowUp && shouldListenForFollowUp(text))
        followUpWhenFree(run, newHold());
    else
        scheduleDismiss(text, true);
}

void AnswerPresenter::scheduleDismiss(const QString& text, bool afterSpeech) {
    cancelDismissal();
    const quint64 run = m_run;
    QPointer<AnswerPresenter> self(this);
    m_dismissTask = m_clock.schedule(answerDelay(text, afterSpeech), false, [self, run] {
        // The hold is made when the timer fires, replacing any earlier hold.
        if (self) self->dismissWhenFree(run, self->newHold());
    });
}

QCoro::Task<> AnswerPresenter::dismissWhenFree(quint64 run, CancelToken hold) {
    try {
        co_await waitWhileNotchEngaged(hold);
    } catch (const Cancelled&) {
        co_return;
    }
    // The run is checked again after the wait, because a newer answer may have come while the
    // notch was engaged.
    if (run == m_run) dismiss();
}

QCoro::Task<> AnswerPresenter::followUpWhenFree(quint64 run, CancelToken hold) {
    try {
        co_await waitWhileNotchEngaged(hold);
    } catch (const Cancelled&) {
        co_return;
    }
    if (run == m_run && m_state.stage() == AppState::Stage::answer && onFollowUp) onFollowUp();
}

QCoro::Task<> AnswerPresenter::waitWhileNotchEngaged(CancelToken cancel) {
    while (notchEngaged && notchEngaged())
        co_await m_clock.sleep(notchRecheck, cancel);
}

CancelToken AnswerPresenter::newHold() {
    // Cancelling the old token ends any earlier wait before the new one is handed out.
    m_hold.cancel();
    m_hold = CancelToken();
    return m_hold;
}

void AnswerPresenter::cancelDismissal() {
    m_dismissTask.reset();
    m_hold.cancel();
}

void AnswerPresenter::dismiss() {
    if (m_state.stage() != AppState::Stage::answer) return;
    cancelDismissal();
    ++m_run;
    stopSpeech();
    m_state.setStage(AppState::Stage::idle);
}

void AnswerPresenter::stopSpeech() {
    ++m_run;
    m_speaker.stop();
    m_state.setIsSpeaking(false);
}

void AnswerPresenter::stopSpeechByPerson() {
    // The stopped speech's completion must not open the microphone.
    stopSpeech();
    // The dismissal is rescheduled with the after-speech delay only while a non-empty answer is
    // still shown.
    if (m_state.stage() == AppState::Stage::answer && !m_state.answerText().isEmpty())
        scheduleDismiss(m_state.answerText(), true);
}

void AnswerPresenter::toggleSpeech() {
    if (m_speaker.isSpeaking()) {
        stopSpeechByPerson();
        return;
    }
    if (m_state.stage() != AppState::Stage::answer || m_state.answerText().isEmpty()) return;
    cancelDismissal();
    // Replayed speech passes mayFollowUp as false, so it ends in a dismissal and never in a
    // follow-up.
    ++m_run;
    speak(m_state.answerText(), false);
}

void AnswerPresenter::leave() {
    cancelDismissal();
    ++m_run;
    stopSpeech();
}

void AnswerPresenter::returnTo(const QString& text) {
    ++m_run;
    m_state.setStage(AppState::Stage::answer);
    scheduleDismiss(text, false);
}

} // namespace nolvea

/*
 * Turns key gestures and typed text into listening, processing, answers and outcomes on the shared
 * AppState. Hotkey callbacks go through GestureReader, which reads a Situation snapshot and
 * returns an Action that act carries out. When listening ends by stopAndProcess or a microphone
 * failure, the audio is processed through RequestPipeline inside a RequestRuns run, and process
 * shows the result as an outcome or an answer only while that run is still current. Cancelling a
 * run also declines any pending confirmation card, and the commit callbacks handed to AgentHost
 * and Dictation mark the current run committed.
 */
#include "speech/VoiceController.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "input/HotkeyMonitor.h"
#include "speech/AgentBackend.h"
#include "speech/AgentTurn.h"
#include "speech/AnswerPresenter.h"
#include "speech/ConfirmationDesk.h"
#include "speech/CuePlayer.h"
#include "speech/Dictation.h"
#include "speech/FrontCapture.h"
#include "speech/ListeningPresenter.h"
#include "speech/ListeningSession.h"
#include "speech/LiveTranscriber.h"
#include "speech/MicrophoneAccess.h"
#include "speech/OutcomePresenter.h"
#include "speech/PasteOnRelease.h"
#include "speech/RequestPipeline.h"
#include "speech/Speaker.h"
#include "speech/TextCleanup.h"
#include "support/Error.h"

#include <QPointer>

namespace nolvea {

namespace {

using Action = GestureReader::Action;
using Stage = AppState::Stage;

// Shown as the error while the microphone permission is missing; beginListening asks for the
// permission at the same time.
const QString kAllowMicrophone = QStringLiteral("Permita o acesso ao microfone");

} // namespace

// The commit lambdas given to AgentHost and Dictation read m_runs only when called, so they may be
// built before it.
VoiceController::VoiceController(AppState& state, AppSettings& settings,
                                 std::unique_ptr<AudioRecorder> recorder,
                                 std::unique_ptr<LiveTranscriber> transcriber, Speaker& speaker,
                                 Services services, QObject* parent)
    : QObject(parent)
    , AgentHost(state, services.clock, services.agent, services.records, services.mail,
                services.cues, [this] { m_runs->commit(); })
    , m_state(state)
    , m_settings(settings)
    , m_speaker(speaker)
    , m_services(services)
    , m_clock(services.clock)
    , m_hotkeys(std::make_unique<HotkeyMonitor>(services.keys))
    , m_listening(std::make_unique<ListeningSession>(std::move(recorder), std::move(transcriber)))
    , m_shownListening(
          std::make_unique<ListeningPresenter>(state, *m_listening, m_clock, services.cues))
    , m_gestures(std::make_unique<GestureReader>(m_clock))
    , m_front(std::make_unique<FrontCapture>(state, services.front))
    , m_paste(std::make_unique<PasteOnRelease>(services.paste))
    // A paste or an action begins only while its run's token holds: the controller is there.
    , m_dictation(std::make_unique<Dictation>(state, services.cleanup, *m_paste, services.records,
                                              [this] { m_runs->commit(); }))
    , m_outcomes(std::make_unique<OutcomePresenter>(state, m_clock, services.cues))
    , m_answers(std::make_unique<AnswerPresenter>(state, settings, speaker, m_clock, services.cues))
    , m_pipeline(std::make_unique<RequestPipeline>(state, settings, *m_listening, *m_front,
                                                   *m_dictation, turn(), *this))
    , m_runs(std::make_unique<RequestRuns>()) {
    // After the settle signals are connected, wireCallbacks hooks keys, microphone failures, tap
    // expiry and follow-ups.
    connect(m_runs.get(), &RequestRuns::settled, this, &VoiceController::turnSettled);
    connect(&desk(), &ConfirmationDesk::lookUpsSettled, this, &VoiceController::cardLookUpsSettled);
    wireCallbacks();
}

VoiceController::~VoiceController() {
    m_listening.reset(); // the audio thread is done with us before anything else goes
    // The run is interrupted and pending cards declined only after the listening, with its audio
    // thread, is gone.
    m_runs->interrupt();
    desk().declinePending();
}

void VoiceController::wireCallbacks() {
    // Each call checks that the controller is still there.
    const auto call = [self = QPointer<VoiceController>(this)](auto method) {
        // The generic lambda forwards any arguments, so one wrapper fits the argumentless
        // callbacks and controlChanged's bool.
        return [self, method](auto... args) {
            if (self) (self.data()->*method)(args...);
        };
    };
    m_hotkeys->onTriggerDown = call(&VoiceController::triggerDown);
    m_hotkeys->onTriggerUp = call(&VoiceController::triggerUp);
    m_hotkeys->onControlChange = call(&VoiceController::controlChanged);
    m_hotkeys->onEscape = call(&VoiceController::escapePressed);
    m_hotkeys->onOtherKey = call(&VoiceController::otherKeyPressed);
    // The microphone opens on the audio thread: one that would not start ends the listening.
    // One that fails once it has heard (its audio server went away) ends it too, but a
    // dictation goes on with the words heard before; a request for the agent cut short is not
    // sent.
    m_listening->onFailure = [this](const QString& message) {
        // A failure that arrives after the stage left listening is ignored.
        if (m_state.stage() != Stage::listening) return;
        // A dictation that has already heard (listeningSince set) goes on to processing with the
        // message as its cut; any other listening is abandoned and the message becomes the error.
        if (m_state.listeningSince() && m_state.mode() == VoiceMode::dictation) {
            endListening(message);
            return;
        }
        abandonListening();
        finish(VoiceOutcome::error(message));
    };
    // A tap that ran out ends the listening silently, back to idle.
    m_gestures->onTapExpired = [this] { cancelListening(false); };
    // A follow-up listens for the agent with autoStop, so silence ends it.
    m_answers->onFollowUp = [this] { beginListening(VoiceMode::agent, true); };
}

// ---------------------------------------------------------------------------------------------
// Gestures

GestureReader::Situation VoiceController::situation() const {
    // What a guest shows is no interaction: keys act as they would at rest.
    const bool live = !guestPlays();
    // While a guest plays, stage, mode, hands-free, awaiting reply and card keyboard take their
    // resting values, but speaking, agentEnabled and the card's shown time pass through.
    return {.stage = live ? m_state.stage() : Stage::idle,
            .mode = live ? m_state.mode() : VoiceMode::dictation,
            .handsFree = live && m_state.handsFree(),
            .speaking = m_speaker.isSpeaking(),
            .agentEnabled = m_settings.agentEnabled(),
            .awaitingReply = live && m_state.awaitingReply(),
            .cardShownAt = cardShownAt(),
            .cardHasKeyboard = live && m_state.cardHasKeyboard()};
}

void VoiceController::act(Action action) {
    switch (action) {
    case Action::none:
        break;
    case Action::listenForDictation:
        beginListening(VoiceMode::dictation, false);
        break;
    case Action::listenForAgent:
        beginListening(VoiceMode::agent, false);
        break;
    case Action::goHandsFree:
        m_state.setHandsFree(true);
        break;
    case Action::stopAndProcess:
        stopAndProcess();
        break;
    case Action::cancelSilently:
        cancelListening(false);
        break;
    case Action::cancelWithFeedback:
        cancelListening(true);
        break;
    case Action::cancelProcessing:
        if (m_runs->isCommitted()) {
            // A paste or an action under way is not taken back: what can still stop stops,
            // and the request tells what happened.
            m_runs->interrupt();
            break;
        }
        // A run not yet committed is cancelled outright and the person sees the cancelled outcome.
        cancelProcessing();
        finish(VoiceOutcome::cancelled());
        break;
    case Action::stopSpeech:
        // Only the speech: a second Escape dismisses.
        m_answers->stopSpeechByPerson();
        break;
    case Action::declineConfirmation:
        resolveConfirmation(false);
        break;
    case Action::dismissAnswer:
        dismissAnswer();
        break;
    case Action::dismissOutcome:
        dismissOutcome();
        break;
    case Action::switchToAgent:
        m_state.setMode(VoiceMode::agent);
        // Switching to agent mode also warms the agent.
        m_services.agent.warm();
        break;
    }
}

void VoiceController::triggerDown() {
    // keyDown reaches the paste even while suspended, when no gesture is read from the press;
    // triggerUp reads the release either way.
    m_paste->keyDown();
    if (m_isSuspended) return;
    m_answers->stopSpeech();
    act(m_gestures->down(situation()));
}

void VoiceController::triggerUp() {
    // The gesture is read first and the paste's keyUp comes after, the reverse of triggerDown's
    // order.
    act(m_gestures->up(situation()));
    m_paste->keyUp();
}

void VoiceController::escapePressed() {
    act(m_gestures->escape(situation()));
}

void VoiceController::otherKeyPressed() {
    act(m_gestures->otherKey(situation()));
}

void VoiceController::controlChanged(bool down) {
    act(m_gestures->control(down, situation()));
}

// ---------------------------------------------------------------------------------------------
// Listening

void VoiceController::sendGuestAway() {
    if (guestPlays()) m_guest->stop();
}

void VoiceController::beginListening(VoiceMode mode, bool autoStop) {
    sendGuestAway();
    // No device is not a permission the person could grant.
    if (auto missing = m_listening->missingInput()) {
        refuseListening(missing->message());
        return;
    }
    if (!m_services.microphone.isGranted()) {
        m_services.microphone.ask();
        refuseListening(kAllowMicrophone);
        return;
    }
    // Clears what the last interaction left: a pending return, a running request and the answer on
    // show.
    m_outcomes->cancelReturn();
    cancelProcessing();
    m_answers->leave();

    m_state.setMode(mode);
    m_state.setHandsFree(false);
    m_shownListening->clear();
    m_front->take();

    // A start that throws becomes an error outcome, and the stage is never set to listening.
    try {
        m_listening->start(m_settings.localeID(), m_settings.vocabulary());
    } catch (const std::exception& e) {
        finish(VoiceOutcome::error(describe(e)));
        return;
    }
    m_gestures->listeningBegan(autoStop);
    // Its time and its cue start once the microphone hears.
    m_state.setListeningSince(std::nullopt);
    m_state.setStage(Stage::listening);
    // Lets returnToAnswerFromFollowUp act only on a listening begun by a follow-up.
    m_isFollowUpListening = autoStop;
    if (autoStop) {
        m_state.setHandsFree(true);
        startAutoStop();
    }
    // Warms whichever model will take the result: the agent, or the clean-up for dictation.
    if (mode == VoiceMode::agent)
        m_services.agent.warm();
    else
        m_services.cleanup.warm();
}

void VoiceController::refuseListening(const QString& message) {
    // The words of the last interaction are not this press's.
    m_state.setLiveText({});
    finish(VoiceOutcome::error(message));
}

void VoiceController::stopAndProcess() {
    endListening(std::nullopt);
}

// cutBy holds a microphone failure message when a dictation was cut short; the outcome is then
// shown as cut short.
void VoiceController::endListening(std::optional<QString> cutBy) {
    m_autoStop.reset();
    m_listening->stop();
    m_state.setHandsFree(false);
    m_state.setStage(Stage::processing);
    m_shownListening->processingBegan();
    m_services.cues.play(Sounds::Cue::stop);
    // The mode is copied into the work, so a later mode change does not alter this run.
    const VoiceMode mode = m_state.mode();
    startProcessing([this, mode, cutBy](CancelToken token, int run) {
        return process(m_pipeline->spoken(mode, token), token, run, cutBy);
    });
}

void VoiceController::startProcessing(const RequestRuns::Work& work) {
    // Every new run cancels the previous one first, with the same card decline as a manual cancel.
    cancelProcessing();
    m_runs->start(work);
}

void VoiceController::cancelProcessing() {
    // Cards are declined only when cancel reports that a run was cancelled.
    if (!m_runs->cancel()) return;
    // An agent waiting on a card goes on with a decline (its result is then dropped).
    desk().declinePending();
}

// Awaits the pipeline and shows its end only if the controller exists and run is still current: an
// end with an outcome becomes that outcome, wrapped by cutShort when cutBy is set, and one without
// becomes an answer; exceptions become failure outcomes that are told whether the token was
// cancelled.
QCoro::Task<> VoiceController::process(QCoro::Task<RequestPipeline::End> work, CancelToken token,
                                       int run, std::optional<QString> cutBy) {
    QPointer<VoiceController> self(this);
    try {
        const RequestPipeline::End end = co_await std::move(work);
        if (!self || !m_runs->isCurrent(run)) co_return;
        if (end.outcome)
            finish(cutBy ? OutcomePresenter::cutShort(*cutBy, *end.outcome) : *end.outcome);
        else
            showAnswer(end.answer);
    } catch (const std::exception& e) {
        // A request cancelled before it committed was told by whoever cancelled it, and one
        // replaced by another no longer owns the stage.
        if (self && m_runs->isCurrent(run))
            finish(OutcomePresenter::failure(e, token.isCancelled()));
    }
}

// Shared by every way listening ends without processing: the silence watcher goes, gestures are
// told, recording is cancelled and hands-free and model fetching are cleared; the stage is left to
// the caller.
void VoiceController::abandonListening() {
    m_autoStop.reset();
    m_gestures->listeningEnded();
    m_listening->cancel();
    m_state.setHandsFree(false);
    m_state.setFetchingSpeechModel(false);
}

// With feedback the person sees a cancelled outcome; without it the stage just goes idle.
void VoiceController::cancelListening(bool feedback) {
    abandonListening();
    if (feedback)
        finish(VoiceOutcome::cancelled());
    else
        m_state.setStage(Stage::idle);
}

void VoiceController::finish(const VoiceOutcome& outcome) {
    // Any scheduled answer dismissal is cancelled before the outcome is presented.
    m_state.setFetchingSpeechModel(false);
    m_answers->cancelDismissal();
    m_outcomes->present(outcome);
}

void VoiceController::startAutoStop() {
    // The watcher reads the listening level through the first callback; its verdict is ignored
    // once the stage left listening, stop processes the audio and any other verdict cancels
    // silently.
    m_autoStop = std::make_unique<SilenceWatcher>(
        m_clock, [this] { return m_listening->lastLevel(); },
        [this](SilenceWatcher::Verdict verdict) {
            if (m_state.stage() != Stage::listening) return;
            if (verdict == SilenceWatcher::Verdict::stop)
                stopAndProcess();
            else
                cancelListening(false);
        });
}

// ---------------------------------------------------------------------------------------------
// Typed requests

std::optional<TypedRequestError> VoiceController::submitTyped(const QString& text) {
    const QString request = text.trimmed();
    // Blank text is refused before the guest is sent away, a busy stage after; either way the
    // caller keeps the text.
    if (request.isEmpty()) return TypedRequestError(TypedRequestError::Kind::blank);
    sendGuestAway();
    if (auto busy = TypedRequestError::during(m_state.stage())) return busy;
    m_outcomes->cancelReturn();
    m_answers->leave();
    m_front->take();
    m_state.setMode(VoiceMode::agent);
    // A typed request shows as live text and goes straight to processing in agent mode, with no
    // listening.
    m_state.setLiveText(request);
    m_state.setStage(Stage::processing);
    m_services.agent.warm();
    // The trimmed request is copied into the work.
    startProcessing([this, request](CancelToken token, int run) {
        return process(m_pipeline->typed(request, token), token, run, std::nullopt);
    });
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Answers and follow-up

void VoiceController::showAnswer(const QString& text) {
    m_outcomes->cancelReturn();
    // Whether the answer ends with a question sets awaitingReply, which situation passes to the
    // gestures.
    turn().setAwaitingReply(AnswerPresenter::endsWithQuestion(text));
    m_answers->show(text);
}

void VoiceController::dismissAnswer() {
    if (m_state.stage() != Stage::answer) return;
    m_outcomes->cancelReturn();
    m_answers->dismiss();
}

void VoiceController::dismissOutcome() {
    m_outcomes->dismiss();
}

void VoiceController::returnToAnswerFromFollowUp() {
    // Only a follow-up listening that has heard nothing returns, and only when an answer text is
    // kept to return to.
    if (!m_isFollowUpListening || m_state.stage() != Stage::listening) return;
    if (!m_state.liveText().trimmed().isEmpty()) return; // the reply has begun
    const QString answer = m_state.answerText();
    if (answer.isEmpty()) return;
    // Straight back to the answer: the views never see idle in between.
    abandonListening();
    m_isFollowUpListening = false;
    m_answers->returnTo(answer);
}

void VoiceController::toggleSpeech() {
    m_answers->toggleSpeech();
}

void VoiceController::setNotchEngaged(std::function<bool()> engaged) {
    m_answers->notchEngaged = std::move(engaged);
}

QCoro::Task<> VoiceController::waitWhileNotchEngaged(CancelToken cancel) {
    return m_answers->waitWhileNotchEngaged(std::move(cancel));
}

} // namespace nolvea

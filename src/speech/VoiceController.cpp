#include "speech/VoiceController.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "input/HotkeyMonitor.h"
#include "speech/AgentTurn.h"
#include "speech/AnswerPresenter.h"
#include "speech/ConfirmationDesk.h"
#include "speech/Dictation.h"
#include "speech/ListeningSession.h"
#include "speech/LiveTranscriber.h"
#include "speech/OutcomePresenter.h"
#include "speech/Speaker.h"
#include "support/Detached.h"
#include "support/Error.h"

#include <QPointer>

#include <algorithm>

namespace nolvea {

namespace {

using Action = GestureReader::Action;
using Stage = AppState::Stage;

const QString kAllowMicrophone = QStringLiteral("Permita o acesso ao microfone");

bool hasLetterOrNumber(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

VoiceController::VoiceController(AppState& state, AppSettings& settings,
                                 std::unique_ptr<AudioRecorder> recorder,
                                 std::unique_ptr<LiveTranscriber> transcriber, Speaker& speaker,
                                 Services services, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_settings(settings)
    , m_speaker(speaker)
    , m_services(std::move(services).completed())
    , m_systemClock(m_services.clock ? nullptr : std::make_unique<Clock>())
    , m_clock(m_services.clock ? *m_services.clock : *m_systemClock)
    , m_hotkeys(std::make_unique<HotkeyMonitor>(m_services.keys))
    , m_listening(std::make_unique<ListeningSession>(std::move(recorder), std::move(transcriber)))
    , m_gestures(std::make_unique<GestureReader>(m_clock)) {
    m_dictation = std::make_unique<Dictation>(Dictation::Services{
        m_services.cleanUp,
        [self = QPointer<VoiceController>(this), insert = m_services.insertText](QString text) {
            return insertOnceReleased(self, insert, std::move(text));
        },
        m_services.record,
        [s = QPointer<AppState>(&m_state)] {
            if (s) s->setStatusText(QStringLiteral("Refinando…"));
        },
        [self = QPointer<VoiceController>(this)] {
            if (self) self->commit();
        }});
    m_turn = std::make_unique<AgentTurn>(
        m_state, m_clock,
        AgentTurn::Services{m_services.agentClient, m_services.agentTools, m_services.log,
                            m_services.record, [this] { commit(); }});
    m_outcomes = std::make_unique<OutcomePresenter>(m_state, m_clock, m_services.playCue);
    m_answers = std::make_unique<AnswerPresenter>(m_state, m_settings, m_speaker, m_clock,
                                                  m_services.playCue);
    m_desk = std::make_unique<ConfirmationDesk>(
        m_state, ConfirmationDesk::Services{m_services.resolveRecipients, m_services.mailAccounts,
                                            m_services.mailMessage, m_services.playCue});
    connect(m_desk.get(), &ConfirmationDesk::lookUpsSettled, this,
            &VoiceController::cardLookUpsSettled);
    wireCallbacks();
}

VoiceController::~VoiceController() {
    m_listening.reset(); // the audio thread is done with us before anything else goes
    if (m_processing) m_processing->token.cancel();
    m_desk->declinePending();
}

void VoiceController::wireCallbacks() {
    QPointer<VoiceController> self(this);
    m_hotkeys->onTriggerDown = [self] {
        if (self) self->triggerDown();
    };
    m_hotkeys->onTriggerUp = [self] {
        if (self) self->triggerUp();
    };
    m_hotkeys->onControlChange = [self](bool down) {
        if (self) self->controlChanged(down);
    };
    m_hotkeys->onEscape = [self] {
        if (self) self->escapePressed();
    };
    m_hotkeys->onOtherKey = [self] {
        if (self) self->otherKeyPressed();
    };
    m_listening->onLevel = [this](float level) { m_state.pushLevel(level); };
    m_listening->onPartial = [this](const QString& text) {
        if (m_state.stage() == Stage::listening) m_state.setLiveText(text);
    };
    m_listening->onStatus = [this](const QString& text) { m_state.setStatusText(text); };
    // The microphone opens on the audio thread: one that would not start ends the listening.
    m_listening->onFailure = [this](const QString& message) {
        if (m_state.stage() != Stage::listening) return;
        abandonListening();
        finish(VoiceOutcome::error(message));
    };
    // Listening is announced once the microphone hears: a person starts talking at the cue, and
    // a busy machine opens the device a while after the press.
    m_listening->onHearing = [this] {
        if (m_state.stage() != Stage::listening) return;
        m_state.setListeningSince(m_clock.now());
        m_services.playCue(Sounds::Cue::start);
    };
    m_gestures->onTapExpired = [this] { cancelListening(false); };
    m_answers->onFollowUp = [this] { beginListening(VoiceMode::agent, true); };
}

// ---------------------------------------------------------------------------------------------
// Gestures

GestureReader::Situation VoiceController::situation() const {
    // What a guest shows is no interaction: keys act as they would at rest.
    if (guestPlays())
        return {Stage::idle,
                VoiceMode::dictation,
                false,
                m_speaker.isSpeaking(),
                m_settings.agentEnabled(),
                false,
                m_cardShownAt};
    return {m_state.stage(),
            m_state.mode(),
            m_state.handsFree(),
            m_speaker.isSpeaking(),
            m_settings.agentEnabled(),
            m_state.awaitingReply(),
            m_cardShownAt};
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
        if (m_processing && m_processing->committed) {
            // A paste or an action under way is not taken back: what can still stop stops,
            // and the request tells what happened.
            m_processing->token.cancel();
            break;
        }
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
    case Action::switchToAgent:
        m_state.setMode(VoiceMode::agent);
        m_services.warmAgent();
        break;
    }
}

void VoiceController::triggerDown() {
    m_triggerHeld = true;
    if (m_isSuspended) return;
    m_answers->stopSpeech();
    act(m_gestures->down(situation()));
}

void VoiceController::triggerUp() {
    m_triggerHeld = false;
    act(m_gestures->up(situation()));
    for (Promise<>& waiter : std::exchange(m_releaseWaiters, {}))
        waiter.resolve();
}

QCoro::Task<> VoiceController::insertOnceReleased(QPointer<VoiceController> self,
                                                  std::function<QCoro::Task<>(QString)> insert,
                                                  QString text) {
    // The press that ends hands-free listening may still be held when the text is ready.
    if (self && self->m_triggerHeld) {
        Promise<> released;
        self->m_releaseWaiters.push_back(released);
        co_await released;
    }
    co_await insert(std::move(text));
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

void VoiceController::captureFront() {
    m_snapshot = m_services.captureContext();
    m_context = m_snapshot.context();
    m_state.setTargetAppIcon(m_context.processID != 0 ? m_services.appIcon(m_context.processID)
                                                      : QVariant());
    m_state.setTargetAppName(m_context.appName);
}

QCoro::Task<> VoiceController::completeContext(CancelToken token) {
    QPointer<VoiceController> self(this);
    // A copy: a new request takes a snapshot of its own, and cancels this one.
    const ScreenSnapshot snapshot = m_snapshot;
    ScreenContext whole = co_await snapshot.completed(token);
    if (!self) throw Cancelled();
    m_context = std::move(whole);
}

void VoiceController::sendGuestAway() {
    if (guestPlays()) m_guest.stop();
}

void VoiceController::beginListening(VoiceMode mode, bool autoStop) {
    sendGuestAway();
    // No device is not a permission the person could grant.
    if (auto missing = m_listening->missingInput()) {
        finish(VoiceOutcome::error(missing->message()));
        return;
    }
    if (!m_services.microphoneGranted()) {
        m_services.askForMicrophone();
        finish(VoiceOutcome::error(kAllowMicrophone));
        return;
    }
    m_outcomes->cancelReturn();
    cancelProcessing();
    m_answers->leave();

    m_state.setMode(mode);
    m_state.setHandsFree(false);
    m_state.setLiveText({});
    m_state.setStatusText({});
    m_state.setLevels(QList<float>(AppState::kLevelCount, 0.0f));
    captureFront();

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
    m_isFollowUpListening = autoStop;
    if (autoStop) {
        m_state.setHandsFree(true);
        startAutoStop();
    }
    if (mode == VoiceMode::agent)
        m_services.warmAgent();
    else
        m_services.warmCleanup();
}

void VoiceController::stopAndProcess() {
    m_autoStop.reset();
    m_listening->stop();
    m_state.setHandsFree(false);
    m_state.setStage(Stage::processing);
    m_state.setStatusText(QStringLiteral("Transcrevendo…"));
    m_services.playCue(Sounds::Cue::stop);
    const VoiceMode mode = m_state.mode();
    startProcessing([this, mode](CancelToken token, int run) { return process(mode, token, run); });
}

void VoiceController::startProcessing(std::function<QCoro::Task<>(CancelToken, int)> work) {
    cancelProcessing();
    m_processing = Processing{CancelToken(), ++m_runs};
    // Runs on by itself; it checks the token after every wait.
    detach(settle(work(m_processing->token, m_processing->run)),
           QStringLiteral("Processamento da fala"));
}

void VoiceController::commit() {
    if (m_processing) m_processing->committed = true;
}

void VoiceController::failed(int run, const std::exception& e, const CancelToken& token) {
    // A request cancelled before it committed was told by whoever cancelled it, and one
    // replaced by another no longer owns the stage.
    if (!isCurrent(run)) return;
    if (token.isCancelled() || dynamic_cast<const Cancelled*>(&e))
        finish(VoiceOutcome::cancelled());
    else
        finish(VoiceOutcome::error(describe(e)));
}

QCoro::Task<> VoiceController::settle(QCoro::Task<> work) {
    QPointer<VoiceController> self(this);
    try {
        co_await std::move(work);
    } catch (...) {
        if (self) Q_EMIT turnSettled();
        throw;
    }
    if (self) Q_EMIT turnSettled();
}

void VoiceController::cancelProcessing() {
    if (!m_processing) return;
    m_processing->token.cancel();
    m_processing.reset();
    // An agent waiting on a card goes on with a decline (its result is then dropped).
    m_desk->declinePending();
}

QCoro::Task<> VoiceController::process(VoiceMode mode, CancelToken token, int run) {
    QPointer<VoiceController> self(this);
    try {
        const QString text = co_await m_listening->finish();
        if (!self) co_return;
        token.check();
        if (!hasLetterOrNumber(text)) {
            finish(VoiceOutcome::error(QStringLiteral("Não ouvi nada")));
            co_return;
        }
        m_state.setLiveText(text);
        // The text before the caret decides the joining, the selection what the agent reads.
        co_await completeContext(token);
        if (mode == VoiceMode::agent) {
            co_await runAgent(text, token, run);
        } else {
            const VoiceOutcome outcome = co_await m_dictation->run(
                text, m_context, m_settings.aiCleanupEnabled(), m_settings.vocabulary(), token);
            if (self && isCurrent(run)) finish(outcome);
        }
    } catch (const std::exception& e) {
        if (self) failed(run, e, token);
    }
}

void VoiceController::abandonListening() {
    m_autoStop.reset();
    m_gestures->listeningEnded();
    m_listening->cancel();
    m_state.setHandsFree(false);
}

void VoiceController::cancelListening(bool feedback) {
    abandonListening();
    if (feedback)
        finish(VoiceOutcome::cancelled());
    else
        m_state.setStage(Stage::idle);
}

void VoiceController::finish(const VoiceOutcome& outcome) {
    m_answers->cancelDismissal();
    m_outcomes->present(outcome);
}

void VoiceController::startAutoStop() {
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
// Agent turns

QCoro::Task<> VoiceController::runAgent(QString request, CancelToken token, int run) {
    QPointer<VoiceController> self(this);
    const AgentTurn::Result result =
        co_await m_turn->run(request, m_context, m_settings.confirmActions(), *this, token);
    if (!self || !isCurrent(run)) co_return;
    switch (result.kind) {
    case AgentTurn::Result::Kind::cancelled:
        finish(VoiceOutcome::cancelled());
        break;
    case AgentTurn::Result::Kind::answer:
        showAnswer(result.text);
        break;
    case AgentTurn::Result::Kind::done:
        finish(VoiceOutcome::success(AgentTurn::status(result.text)));
        break;
    }
}

std::optional<TypedRequestError> VoiceController::submitTyped(const QString& text) {
    const QString request = text.trimmed();
    if (request.isEmpty()) return TypedRequestError(TypedRequestError::Kind::blank);
    sendGuestAway();
    switch (m_state.stage()) {
    case Stage::listening:
    case Stage::processing:
    case Stage::confirming:
        return TypedRequestError(TypedRequestError::Kind::busy);
    case Stage::idle:
    case Stage::success:
    case Stage::error:
    case Stage::answer:
        break;
    }
    m_outcomes->cancelReturn();
    m_answers->leave();
    captureFront();
    m_state.setMode(VoiceMode::agent);
    m_state.setLiveText(request);
    m_state.setStage(Stage::processing);
    m_services.warmAgent();
    startProcessing(
        [this, request](CancelToken token, int run) { return processTyped(request, token, run); });
    return std::nullopt;
}

QCoro::Task<> VoiceController::processTyped(QString text, CancelToken token, int run) {
    QPointer<VoiceController> self(this);
    try {
        co_await completeContext(token);
        co_await runAgent(text, token, run);
    } catch (const std::exception& e) {
        if (self) failed(run, e, token);
    }
}

void VoiceController::newConversation() {
    m_turn->newConversation();
}

const Conversation& VoiceController::conversation() const {
    return m_turn->conversation();
}

// ---------------------------------------------------------------------------------------------
// Answers and follow-up

void VoiceController::showAnswer(const QString& text) {
    m_outcomes->cancelReturn();
    m_turn->setAwaitingReply(AnswerPresenter::endsWithQuestion(text));
    m_answers->show(text);
}

void VoiceController::dismissAnswer() {
    if (m_state.stage() != Stage::answer) return;
    m_outcomes->cancelReturn();
    m_answers->dismiss();
}

void VoiceController::returnToAnswerFromFollowUp() {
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

// ---------------------------------------------------------------------------------------------
// The agent's host

void VoiceController::agentProgress(const QString& text) {
    m_state.setStatusText(text);
}

void VoiceController::agentTool(const QString& symbol) {
    m_state.setToolSymbol(symbol);
}

QCoro::Task<Confirmation> VoiceController::agentConfirm(ActionPreview preview) {
    m_cardShownAt = m_clock.uptime();
    return m_desk->confirm(std::move(preview));
}

void VoiceController::resolveConfirmation(bool approved) {
    m_desk->resolve(approved ? Confirmation::Choice::approve : Confirmation::Choice::decline);
}

void VoiceController::resolveAlternate() {
    m_desk->resolve(Confirmation::Choice::alternate);
}

bool VoiceController::hasPendingConfirmation() const {
    return m_desk->hasPending();
}

} // namespace nolvea

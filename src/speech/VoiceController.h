#pragma once

#include "agent/AgentTool.h"
#include "agent/AgentUI.h"
#include "agent/Confirmation.h"
#include "agent/Conversation.h"
#include "ai/LLMClient.h"
#include "audio/Sounds.h"
#include "core/ActionPreview.h"
#include "core/EmailRecipient.h"
#include "core/EmailSummary.h"
#include "core/HistoryEntry.h"
#include "core/VoiceMode.h"
#include "speech/GestureReader.h"
#include "speech/SilenceWatcher.h"
#include "speech/TypedRequestError.h"
#include "speech/VoiceOutcome.h"
#include "support/CancelToken.h"
#include "support/Clock.h"
#include "support/Promise.h"
#include "system/ScreenContext.h"
#include "system/ScreenSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nolvea {

class AgentTurn;
class AnswerPresenter;
class AppSettings;
class AppState;
class AudioRecorder;
class ConfirmationDesk;
class Dictation;
class HotkeyMonitor;
class KeyEventSource;
class ListeningSession;
class LiveTranscriber;
class OutcomePresenter;
class Speaker;

// Turns hotkey gestures into one voice interaction at a time and drives `AppState` through
// its stages: listening, transcription, then a dictation pasted into the front application
// or an agent turn answered on screen and aloud. The only writer of the interaction stages;
// each job is done by a helper of its own (gestures, listening, the silence watch, dictation,
// the agent turn, the outcome, the answer, the confirmation cards). Main thread.
class VoiceController : public QObject, public AgentUI {
    Q_OBJECT

public:
    // What the controller reaches outside itself, given by whoever makes it (the application
    // fills every one from the desktop and its stores); one left empty does nothing (or
    // grants, or answers nothing).
    struct Services {
        // The front application, its selection and the text before the caret; the last two
        // may complete the snapshot later.
        std::function<ScreenSnapshot()> captureContext;
        // The icon of the application with that process id, or nothing.
        std::function<QVariant(qint32 pid)> appIcon;
        // Pastes text into the front application.
        std::function<QCoro::Task<>(QString)> insertText;
        // The desktop key listener the hotkey monitor hears; the installed one when null.
        std::shared_ptr<KeyEventSource> keys;

        // Time and timers; the system clock when null.
        Clock* clock = nullptr;
        // Whether the microphone may be used; asks the person (or opens the settings).
        std::function<bool()> microphoneGranted;
        std::function<void()> askForMicrophone;
        std::function<void(Sounds::Cue)> playCue;
        // Wake the model for a clean-up or an agent turn.
        std::function<void()> warmCleanup;
        std::function<void()> warmAgent;
        // The dictation's clean-up by the model; throws when it could not be done.
        std::function<QCoro::Task<QString>(QString text, ScreenContext context,
                                           QStringList vocabulary)>
            cleanUp;
        // The agent's model and tools.
        std::function<LLMClient()> agentClient;
        std::function<std::vector<AgentTool>(const ScreenContext&)> agentTools;
        // The agent log and the history.
        std::function<void(const QString& line)> log;
        std::function<void(const HistoryEntry&)> record;
        // What an e-mail card looks up.
        std::function<QCoro::Task<std::vector<EmailRecipient>>(std::vector<EmailRecipient>)>
            resolveRecipients;
        std::function<QCoro::Task<QStringList>()> mailAccounts;
        std::function<QCoro::Task<std::optional<EmailSummary>>(QString id)> mailMessage;

        // These, each one left empty filled by one that does nothing (or grants, or answers
        // nothing).
        Services completed() &&;
    };

    VoiceController(AppState& state, AppSettings& settings, std::unique_ptr<AudioRecorder> recorder,
                    std::unique_ptr<LiveTranscriber> transcriber, Speaker& speaker,
                    Services services, QObject* parent = nullptr);
    ~VoiceController() override;

    AppSettings& settings() const { return m_settings; }
    AppState& state() const { return m_state; }
    // The push-to-talk key's listener; its callbacks are the gestures below.
    HotkeyMonitor& hotkeys() const { return *m_hotkeys; }

    // While set, every trigger-down is ignored (the onboarding's hotkey test).
    bool isSuspended() const { return m_isSuspended; }
    void setSuspended(bool suspended) { m_isSuspended = suspended; }

    // Something else that plays on the live state while no interaction runs (the demo).
    // While it plays the keys read the state as at rest, and an interaction stops it before
    // its first write.
    struct Guest {
        std::function<bool()> isPlaying;
        std::function<void()> stop;
    };
    void setGuest(Guest guest) { m_guest = std::move(guest); }

    // The hotkey gestures.
    void triggerDown();
    void triggerUp();
    void escapePressed();
    void otherKeyPressed();
    void controlChanged(bool down);

    void beginListening(VoiceMode mode, bool autoStop);
    void stopAndProcess();
    void cancelListening(bool feedback);
    // Shows how the interaction ended; the stage goes back to idle after a while.
    void finish(const VoiceOutcome& outcome);

    // Answers and follow-up.
    void showAnswer(const QString& text);
    void dismissAnswer();
    void newConversation();
    // Runs a typed request as a spoken agent request, when nothing else is under way.
    // Nothing when it was taken; else why not (the caller keeps the text).
    std::optional<TypedRequestError> submitTyped(const QString& text);
    // While listening for a follow-up that has not been spoken yet: back to the answer.
    void returnToAnswerFromFollowUp();
    // Stops the answer's speech (it then leaves after its delay; nothing is listened for),
    // or speaks the shown answer again.
    void toggleSpeech();
    const Conversation& conversation() const;

    // Whether the person points at or types in the notch: an answer's dismissal and a
    // follow-up listening wait while it holds. None: never engaged.
    void setNotchEngaged(std::function<bool()> engaged);
    // Resumes once the notch is not engaged; throws `Cancelled` once `cancel` fired.
    QCoro::Task<> waitWhileNotchEngaged(CancelToken cancel = {});

    // The agent's host.
    void agentProgress(const QString& text) override;
    void agentTool(const QString& symbol) override;
    QCoro::Task<Confirmation> agentConfirm(ActionPreview preview) override;
    void resolveConfirmation(bool approved);
    void resolveAlternate();
    bool hasPendingConfirmation() const;

    const ScreenContext& context() const { return m_context; }
    bool isFollowUpListening() const { return m_isFollowUpListening; }

Q_SIGNALS:
    // A spoken or typed request's processing ended, a cancelled one too, after it wrote what
    // it had: nothing of it arrives later.
    void turnSettled();
    // The look-ups of an e-mail card ended, or were dropped with their card.
    void cardLookUpsSettled();

private:
    void wireCallbacks();
    void cancelProcessing();
    // Stops the microphone and drops the transcription; the stage is the caller's.
    void abandonListening();
    void act(GestureReader::Action action);
    GestureReader::Situation situation() const;
    bool guestPlays() const { return m_guest.isPlaying && m_guest.isPlaying(); }
    // Stops the guest before the controller writes the live state.
    void sendGuestAway();
    void captureFront();
    // Waits for the snapshot taken as the request began to be whole, and keeps it.
    QCoro::Task<> completeContext(CancelToken token);
    // Listens for a follow-up until the person fell silent or said nothing.
    void startAutoStop();
    void startProcessing(std::function<QCoro::Task<>(CancelToken, int run)> work);
    // Awaits `work`, then tells that the turn settled.
    QCoro::Task<> settle(QCoro::Task<> work);
    // Whether `run` is still the request under way (not cancelled and replaced).
    bool isCurrent(int run) const { return m_processing && m_processing->run == run; }
    void commit();
    // Ends the request under way with a failure: an error, or a cancel nobody has told yet.
    void failed(int run, const std::exception& e, const CancelToken& token);
    QCoro::Task<> process(VoiceMode mode, CancelToken token, int run);
    QCoro::Task<> processTyped(QString text, CancelToken token, int run);
    QCoro::Task<> runAgent(QString request, CancelToken token, int run);
    // Pastes once the push-to-talk key is up: while it is held the application would read the
    // paste keystroke with it (Super+Control+V pastes nothing), and the key's release would
    // then reach the application.
    static QCoro::Task<> insertOnceReleased(QPointer<VoiceController> self,
                                            std::function<QCoro::Task<>(QString)> insert,
                                            QString text);

    AppState& m_state;
    AppSettings& m_settings;
    Speaker& m_speaker;
    Services m_services;
    std::unique_ptr<Clock> m_systemClock; // when none was given
    Clock& m_clock;
    std::optional<Clock::Duration> m_cardShownAt; // when the last confirmation card went up
    std::unique_ptr<HotkeyMonitor> m_hotkeys;
    std::unique_ptr<ListeningSession> m_listening;
    std::unique_ptr<GestureReader> m_gestures;
    std::unique_ptr<Dictation> m_dictation;
    std::unique_ptr<AgentTurn> m_turn;
    std::unique_ptr<OutcomePresenter> m_outcomes;
    std::unique_ptr<AnswerPresenter> m_answers;
    std::unique_ptr<ConfirmationDesk> m_desk;

    // The request under way: its token, its number among the runs, and whether it has begun
    // work that cannot be taken back (a paste, an action), after which it tells what happened.
    struct Processing {
        CancelToken token;
        int run = 0;
        bool committed = false;
    };
    std::optional<Processing> m_processing;
    int m_runs = 0;
    ScreenSnapshot m_snapshot;
    ScreenContext m_context; // what `m_snapshot` held when last looked at
    std::unique_ptr<SilenceWatcher> m_autoStop;
    bool m_isFollowUpListening = false;
    bool m_isSuspended = false;
    bool m_triggerHeld = false;
    std::vector<Promise<>> m_releaseWaiters; // settled as the key goes up
    Guest m_guest;
};

} // namespace nolvea

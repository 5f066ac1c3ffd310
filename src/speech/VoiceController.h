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
#include "speech/AgentHost.h"
#include "speech/FrontCapture.h"
#include "speech/GestureReader.h"
#include "speech/RequestPipeline.h"
#include "speech/RequestRuns.h"
#include "speech/SilenceWatcher.h"
#include "speech/TypedRequestError.h"
#include "speech/VoiceGuest.h"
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

class AgentBackend;
class AnswerPresenter;
class AppSettings;
class AppState;
class AudioRecorder;
class CuePlayer;
class Dictation;
class FrontApplication;
class HotkeyMonitor;
class KeyEventSource;
class ListeningPresenter;
class ListeningSession;
class LiveTranscriber;
class MailLookUp;
class MicrophoneAccess;
class OutcomePresenter;
class PasteOnRelease;
class Speaker;
class TextCleanup;
class TextPaste;
class VoiceRecords;

// Turns hotkey gestures into one voice interaction at a time and drives `AppState` through
// its stages: listening, transcription, then a dictation pasted into the front application
// or an agent turn answered on screen and aloud. The only writer of the interaction stages;
// each job is done by a helper of its own, which it owns (gestures, the listening and what it
// shows, the silence watch, the front application's capture, the request's steps and runs, the
// paste after the key's release, the outcome, the answer); the agent's turns and cards are its
// base, `AgentHost`. The services it is given outlive it. Main thread.
class VoiceController : public QObject, public AgentHost {
    Q_OBJECT

public:
    // What the controller reaches outside itself, each given by whoever makes it (the
    // application binds them to the desktop and its stores) and outliving the controller.
    struct Services {
        FrontApplication& front;
        TextPaste& paste;
        MicrophoneAccess& microphone;
        CuePlayer& cues;
        TextCleanup& cleanup;
        AgentBackend& agent;
        VoiceRecords& records;
        MailLookUp& mail;
        Clock& clock;
        // The desktop key listener the hotkey monitor hears; the installed one when null.
        std::shared_ptr<KeyEventSource> keys;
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

    // The guest on the live state, none when null; it outlives the controller's use of it.
    void setGuest(VoiceGuest* guest) { m_guest = guest; }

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
    // Takes an error down once the person is done with it.
    void dismissOutcome();
    // Runs a typed request as a spoken agent request, when nothing else is under way.
    // Nothing when it was taken; else why not (the caller keeps the text).
    std::optional<TypedRequestError> submitTyped(const QString& text);
    // While listening for a follow-up that has not been spoken yet: back to the answer.
    void returnToAnswerFromFollowUp();
    // Stops the answer's speech (it then leaves after its delay; nothing is listened for),
    // or speaks the shown answer again.
    void toggleSpeech();

    // Whether the person points at or types in the notch: an answer's dismissal and a
    // follow-up listening wait while it holds. None: never engaged.
    void setNotchEngaged(std::function<bool()> engaged);
    // Resumes once the notch is not engaged; throws `Cancelled` once `cancel` fired.
    QCoro::Task<> waitWhileNotchEngaged(CancelToken cancel = {});

    // The front application as the last request found it.
    const ScreenContext& context() const { return m_front->context(); }
    bool isFollowUpListening() const { return m_isFollowUpListening; }

Q_SIGNALS:
    // A spoken or typed request's processing ended, a cancelled one too, after it wrote what
    // it had: nothing of it arrives later.
    void turnSettled();
    // The look-ups of an e-mail card ended, or were dropped with their card.
    void cardLookUpsSettled();

private:
    void wireCallbacks();
    // A press that cannot listen ends at once with `message`.
    void refuseListening(const QString& message);
    void cancelProcessing();
    // Stops the microphone and drops the transcription; the stage is the caller's.
    void abandonListening();
    void act(GestureReader::Action action);
    GestureReader::Situation situation() const;
    bool guestPlays() const { return m_guest && m_guest->isPlaying(); }
    // Stops the guest before the controller writes the live state.
    void sendGuestAway();
    // Listens for a follow-up until the person fell silent or said nothing.
    void startAutoStop();
    // Cancels the request under way (a card it waits on is declined) and starts `work`.
    void startProcessing(const RequestRuns::Work& work);
    // Stops listening and processes what was heard; `cutBy`: why the microphone stopped first.
    void endListening(std::optional<QString> cutBy);
    // Awaits the request's `work`, then shows how it ended while it is still the current run;
    // a listening cut short says so before it.
    QCoro::Task<> process(QCoro::Task<RequestPipeline::End> work, CancelToken token, int run,
                          std::optional<QString> cutBy);

    AppState& m_state;
    AppSettings& m_settings;
    Speaker& m_speaker;
    Services m_services;
    Clock& m_clock;
    std::unique_ptr<HotkeyMonitor> m_hotkeys;
    std::unique_ptr<ListeningSession> m_listening;
    std::unique_ptr<ListeningPresenter> m_shownListening; // its levels, words and lines
    std::unique_ptr<GestureReader> m_gestures;
    std::unique_ptr<FrontCapture> m_front;
    std::unique_ptr<PasteOnRelease> m_paste;
    std::unique_ptr<Dictation> m_dictation;
    std::unique_ptr<OutcomePresenter> m_outcomes;
    std::unique_ptr<AnswerPresenter> m_answers;
    std::unique_ptr<RequestPipeline> m_pipeline;
    std::unique_ptr<RequestRuns> m_runs;
    std::unique_ptr<SilenceWatcher> m_autoStop;
    bool m_isFollowUpListening = false;
    bool m_isSuspended = false;
    VoiceGuest* m_guest = nullptr;
};

} // namespace nolvea

#pragma once

#include "app/DesktopFrontApplication.h"
#include "app/DesktopMailLookUp.h"
#include "app/ModelAgentBackend.h"
#include "app/ModelTextCleanup.h"
#include "app/StoreRecords.h"
#include "core/AppState.h"
#include "speech/MicrophoneAccess.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "speech/TextPaste.h"
#include "speech/VoiceController.h"
#include "support/Clock.h"
#include "support/LoopbackServer.h"
#include "support/fakes/ManualClock.h"
#include "support/fakes/RecordingCues.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>

namespace nolvea {
class AudioInput;
class FileAudioInput;
class SpeechEngine;
} // namespace nolvea

namespace nolvea::test {

// A voice controller over the real recorder (fed from a recording), the real transcriber,
// a scripted model and speech server on loopback, the application's own services for the
// model, the agent, the stores and the mail, and a desktop of the rig's own that records what
// it is asked: the screen context handed out and every paste. The microphone is granted, and
// the cues are kept, not played.
class VoiceRig : public FrontApplication, public TextPaste, public MicrophoneAccess {
public:
    // `recording`: a raw 16 kHz mono 16-bit file the "microphone" hears at each listening;
    // `engine`: the speech engine (pocketsphinx when null).
    explicit VoiceRig(const QString& recording, std::shared_ptr<SpeechEngine> engine = nullptr);
    // Over a microphone of the test's own (`input()` is then not there).
    VoiceRig(std::unique_ptr<AudioInput> microphone, std::shared_ptr<SpeechEngine> engine);
    ~VoiceRig();

    VoiceController& controller() { return *m_controller; }
    AppState& state() { return m_state; }
    ManualClock& clock() { return m_clock; }
    LoopbackServer& model() { return m_model; }
    LoopbackServer& speech() { return m_speech; }
    Speaker& speaker() { return *m_speaker; }
    FileAudioInput& input() { return *m_input; }

    // The front application each request reads, unless `snapshots` takes them.
    ScreenContext context;
    std::function<ScreenSnapshot()> snapshots;
    QStringList pasted;
    // Runs as a paste begins; what it throws fails the paste.
    std::function<void(const QString& text)> onPaste;
    bool microphoneGranted = true;
    int microphoneAsked = 0;
    // The agent's tools, when not every tool this computer offers.
    std::function<std::vector<AgentTool>(const ScreenContext&)> agentTools;
    test::RecordingCues cues;

    ScreenSnapshot snapshot() override;
    QVariant icon(qint32 pid) override { return m_desktop.icon(pid); }
    QCoro::Task<> paste(QString text) override;
    bool isGranted() override { return microphoneGranted; }
    void ask() override { ++microphoneAsked; }

    // The transcripts the model was asked to clean up.
    QStringList cleanupRequests() const;
    // The cleaned text the model answers with, per transcript.
    void answerCleanup(const QString& transcript, const QString& cleaned, int delayMs = 0);
    // Queues the model's answer to the next conversation request that is not a warm-up: the
    // warm-ups of a local model, and its probes and unloads, may come in between and must not
    // take it.
    void enqueueReply(HttpResponse response);
    // A warm-up request (a one-token answer asked for).
    static bool isWarmup(const HttpRequest& request);
    // The agent log's lines, written out first, without their time stamps.
    static QStringList agentLogLines();

    // Holds the key while the whole recording is heard, then lets it go.
    void holdAndSpeak();
    // Waits (real time) until the stage is `stage`.
    // Transcription is slow on a busy machine: the wait is long.
    bool waitForStage(AppState::Stage stage, int ms = 60000);
    void advance(int ms);

private:
    void build(std::unique_ptr<AudioInput> microphone, std::shared_ptr<SpeechEngine> engine);

    // The agent with the rig's tools, when it has them.
    class Agent : public AgentBackend {
    public:
        explicit Agent(VoiceRig& rig);
        void warm() override { m_model.warm(); }
        LLMClient client() override { return m_model.client(); }
        std::vector<AgentTool> tools(const ScreenContext& context) override;

    private:
        VoiceRig& m_rig;
        ModelAgentBackend m_model;
    };

    ManualClock m_clock;
    AppState m_state;
    DesktopFrontApplication m_desktop;
    ModelTextCleanup m_cleanup;
    Agent m_agent{*this};
    StoreRecords m_records;
    DesktopMailLookUp m_mail;
    LoopbackServer m_model;
    LoopbackServer m_speech;
    std::unique_ptr<TTSServer> m_tts;
    std::unique_ptr<Speaker> m_speaker;
    FileAudioInput* m_input = nullptr; // owned by the controller's recorder
    std::unique_ptr<VoiceController> m_controller;
    QMap<QString, QPair<QString, int>> m_cleanups;
    std::mutex m_repliesMutex; // the queue is read on the server's thread
    std::deque<HttpResponse> m_replies;
};

} // namespace nolvea::test

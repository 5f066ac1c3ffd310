/*
 * Builds a VoiceController wired to test doubles: a recorded file or given microphone, a speech
 * engine of its own, a fake model server and a speech server, with a test clock installed
 * process-wide. The model server's handler answers warm-ups, then agent replies queued by
 * `enqueueReply`, then cleanups registered by `answerCleanup`, matched by substring of the last
 * user message. The rig itself serves as the controller's front, paste and microphone services.
 * Tests drive it with `holdAndSpeak`, `advance` and `waitForStage`; the destructor takes the
 * controller down before the servers and uninstalls the clock.
 */
#include "support/VoiceRig.h"

#include "ai/Warmup.h"
#include "audio/AudioRecorder.h"
#include "core/AgentLog.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/KeyEventSource.h"
#include "platform/Platform.h"
#include "platform/linux/FileAudioInput.h"
#include "platform/linux/PocketsphinxEngine.h"
#include "platform/linux/QtAudioPlayer.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nolvea::test {

namespace {

// Each rig hears with an engine of its own: a pooled decoder keeps what it learnt of earlier
// recordings (their loudness), so rigs of one process sharing it heard "ten years" for "ten
// meters" depending on which decoder came back to the pool first.
std::shared_ptr<SpeechEngine> ownEngine() {
    // A new engine on every call, never one taken from a pool.
    return std::make_shared<PocketsphinxEngine>();
}

// Wraps `content` as a compact chat completion:
// {"choices":[{"message":{"role":"assistant","content":...}}]}.
QByteArray chatReply(const QString& content) {
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                        {QStringLiteral("content"), content}};
    QJsonObject choice{{QStringLiteral("message"), message}};
    return QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

// The last user message of a chat request.
QString lastUserText(const QByteArray& body) {
    const auto messages =
        QJsonDocument::fromJson(body).object()[QStringLiteral("messages")].toArray();
    // Searched from the end, so the latest user message wins; a body without messages, or not
    // JSON, gives an empty string.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject m = messages[i].toObject();
        if (m[QStringLiteral("role")].toString() == QStringLiteral("user"))
            return m[QStringLiteral("content")].toString();
    }
    return {};
}

} // namespace

VoiceRig::Agent::Agent(VoiceRig& rig)
    : m_rig(rig)
    , m_model(Warmup::shared()) {}

std::vector<AgentTool> VoiceRig::Agent::tools(const ScreenContext& context) {
    // A rig's `agentTools` callback, when set, replaces the model's tools.
    return m_rig.agentTools ? m_rig.agentTools(context) : m_model.tools(context);
}

VoiceRig::VoiceRig(const QString& recording, std::shared_ptr<SpeechEngine> engine)
    : m_cleanup(Warmup::shared())
    , m_records(HistoryStore::shared(), AgentLog::shared()) {
    // Only this constructor sets `m_input`, whose drain holdAndSpeak waits for; the immediate pace
    // lets it deliver without waiting on real time.
    auto input = std::make_unique<FileAudioInput>(recording, FileAudioInput::Pace::immediate);
    m_input = input.get();
    build(std::move(input), std::move(engine));
}

VoiceRig::VoiceRig(std::unique_ptr<AudioInput> microphone, std::shared_ptr<SpeechEngine> engine)
    : m_cleanup(Warmup::shared())
    , m_records(HistoryStore::shared(), AgentLog::shared()) {
    build(std::move(microphone), std::move(engine));
}

ScreenSnapshot VoiceRig::snapshot() {
    // A `snapshots` callback, when set, takes the place of the fixed `context`.
    return snapshots ? snapshots() : ScreenSnapshot(context);
}

QCoro::Task<> VoiceRig::paste(QString text) {
    if (onPaste) onPaste(text);
    pasted << text;
    co_return;
}

void VoiceRig::build(std::unique_ptr<AudioInput> microphone, std::shared_ptr<SpeechEngine> engine) {
    // Installed first, so everything built below reads the test clock.
    Clock::install(&m_clock);
    // The shared settings are overwritten with fixed values, the server URL pointing at the fake
    // model, so earlier tests leave no trace.
    AppSettings& s = AppSettings::shared();
    s.setAiProvider(AIProvider::lmStudio);
    s.setServerURL(m_model.url());
    s.setModel(QStringLiteral("m"));
    s.setAiCleanupEnabled(true);
    s.setAgentEnabled(true);
    s.setSpeakAnswers(false);
    s.setPlaySounds(false);
    s.setLocaleID(QStringLiteral("en-US"));
    s.setVocabulary({});
    s.setFollowUpMode(FollowUpMode::whenAsked);
    s.setVoiceEngine(VoiceEngine::neural);

    m_model.setHandler([this](const HttpRequest& r) {
        if (isWarmup(r)) return HttpResponse::json(chatReply(QStringLiteral("ok")));
        // The queued answers are the agent's: a probe of the server or a request to unload its
        // model, made as the clock moves on, must not take one meant for a later request.
        const bool conversation =
            QJsonDocument::fromJson(r.body).object().contains(QStringLiteral("messages"));
        if (conversation) {
            std::lock_guard lock(m_repliesMutex);
            // Queued replies are taken in order under the same mutex `enqueueReply` uses.
            if (!m_replies.empty()) {
                HttpResponse next = std::move(m_replies.front());
                m_replies.pop_front();
                return next;
            }
        }
        const QString user = lastUserText(r.body);
        // Iteration order of `m_cleanups` decides which key wins when several appear in the same
        // message.
        for (auto it = m_cleanups.begin(); it != m_cleanups.end(); ++it)
            if (user.contains(it.key())) {
                HttpResponse response = HttpResponse::json(chatReply(it.value().first));
                // The cleaned answer is held back by the registered delay, in milliseconds.
                response.delayMs = it.value().second;
                return response;
            }
        return HttpResponse::json(chatReply(QStringLiteral("ok")));
    });

    TTSServer::Options o;
    o.port = m_speech.port();
    m_tts = std::make_unique<TTSServer>(o);
    m_speaker =
        std::make_unique<Speaker>(nullptr, std::make_unique<QtAudioPlayer>(), m_tts.get(), &s);

    // A null engine falls back to one of the rig's own.
    m_controller = std::make_unique<VoiceController>(
        m_state, s, std::make_unique<AudioRecorder>(std::move(microphone)),
        std::make_unique<LiveTranscriber>(engine ? std::move(engine) : ownEngine()), *m_speaker,
        VoiceController::Services{.front = *this,
                                  .paste = *this,
                                  .microphone = *this,
                                  .cues = cues,
                                  .cleanup = m_cleanup,
                                  .agent = m_agent,
                                  .records = m_records,
                                  .mail = m_mail,
                                  .clock = m_clock,
                                  .keys = Platform::find<KeyEventSource>()});
}

// The controller and speaker go before the servers they call; the clock is uninstalled last.
VoiceRig::~VoiceRig() {
    m_controller.reset();
    m_speaker.reset();
    m_tts.reset();
    // The model's handler reads the replies and cleanups, which go before the servers would.
    m_model.close();
    m_speech.close();
    Clock::install(nullptr);
}

// One request can list several keys, once for each registered transcript its last user message
// contains.
QStringList VoiceRig::cleanupRequests() const {
    QStringList out;
    for (const HttpRequest& r : m_model.requests()) {
        const QString user = lastUserText(r.body);
        for (auto it = m_cleanups.begin(); it != m_cleanups.end(); ++it)
            if (user.contains(it.key())) out << it.key();
    }
    return out;
}

void VoiceRig::answerCleanup(const QString& transcript, const QString& cleaned, int delayMs) {
    // Registering the same transcript again replaces its answer and delay.
    m_cleanups.insert(transcript, {cleaned, delayMs});
}

void VoiceRig::enqueueReply(HttpResponse response) {
    std::lock_guard lock(m_repliesMutex);
    m_replies.push_back(std::move(response));
}

QStringList VoiceRig::agentLogLines() {
    // Flushed first so the file holds everything logged so far; each line loses its first
    // space-separated field, so "A B C" gives "B C".
    AgentLog::shared().flush();
    QFile f(AgentLog::shared().path());
    f.open(QIODevice::ReadOnly);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lines << line.section(u' ', 1);
    return lines;
}

bool VoiceRig::isWarmup(const HttpRequest& request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A warm-up is recognised by a token limit of 1, under either field name.
    return body[QStringLiteral("max_completion_tokens")].toInt() == 1 ||
           body[QStringLiteral("max_tokens")].toInt() == 1;
}

// Presses the trigger, waits until the whole recording has been read, moves the test clock 500 ms
// on, then releases.
void VoiceRig::holdAndSpeak() {
    m_controller->triggerDown();
    spinUntil([&] { return m_input->isDrained(); });
    advance(500);
    m_controller->triggerUp();
}

bool VoiceRig::waitForStage(AppState::Stage stage, int ms) {
    return spinUntil([&] { return m_state.stage() == stage; }, ms);
}

void VoiceRig::advance(int ms) {
    m_clock.advance(Clock::Duration(ms));
}

} // namespace nolvea::test

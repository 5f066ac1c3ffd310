/*
 * Speaks an answer through the system voice or the neural server, chosen per call from the
 * settings. Each speak or stop bumps m_run, and every callback and coroutine compares the run it
 * captured with m_run, so work of a replaced answer leaves without touching the new one. Neural
 * speech fetches the next sentence's audio while the current one plays, and hands the rest to the
 * system voice when the server is down or fails. Completions run later from the event loop, and
 * idle is emitted only once no neural coroutine, pending completion or voice is active.
 */
#include "speech/Speaker.h"

#include "core/AppSettings.h"
#include "platform/AudioPlayerFactory.h"
#include "platform/Platform.h"
#include "platform/SystemVoice.h"
#include "speech/SpeechText.h"
#include "speech/TTSServer.h"
#include "support/Promise.h"

#include <QPointer>
#include <QTimer>

#include <optional>

namespace nolvea {

namespace {
// Upper length given to SpeechText::sentences; each piece becomes one synthesize request.
constexpr int kSentenceLength = 200;

// Null when no AudioPlayerFactory is installed; m_player then stays null and speak never takes the
// neural path.
std::unique_ptr<AudioPlayer> platformPlayer() {
    const auto factory = Platform::find<AudioPlayerFactory>();
    return factory ? factory->create() : nullptr;
}
} // namespace

Speaker::Speaker(std::shared_ptr<SystemVoice> voice, std::unique_ptr<AudioPlayer> player,
                 TTSServer* server, AppSettings* settings, QObject* parent)
    : QObject(parent)
    , m_voice(voice ? std::move(voice) : Platform::find<SystemVoice>())
    , m_player(player ? std::move(player) : platformPlayer())
    , m_server(server ? server : &TTSServer::shared())
    , m_settings(settings ? settings : &AppSettings::shared()) {}

// A suspended neural coroutine sees a stale run when it resumes, and resolving the playback
// promise releases one waiting on a sentence.
Speaker::~Speaker() {
    ++m_run;
    if (m_playback) m_playback->resolve();
}

Speaker& Speaker::shared() {
    static auto* speaker = new Speaker(nullptr, nullptr, nullptr, nullptr);
    return *speaker;
}

std::vector<SystemVoice::Voice> Speaker::voices(const QString& localeID) {
    const auto voice = Platform::find<SystemVoice>();
    return voice ? voice->voices(localeID) : std::vector<SystemVoice::Voice>{};
}

QString Speaker::fallbackNotice(const QString& failure) {
    if (failure == TTSServer::launcherMissingMessage())
        return QStringLiteral("A voz neural precisa do uv, que não está instalado; falo com a voz "
                              "do sistema.");
    return QStringLiteral("A voz neural não iniciou; falo com a voz do sistema.");
}

bool Speaker::isSpeaking() const {
    return m_neural || (m_voice && m_voice->isSpeaking());
}

void Speaker::speak(const QString& text, std::function<void()> completion) {
    // halt retires the previous run and schedules its completion first, so the old completion runs
    // before this one's.
    halt();
    const quint64 run = ++m_run;
    m_completion = std::move(completion);
    const QString prepared = SpeechText::prepare(text);
    // Text that prepares to nothing still completes, and its completion runs later from the event
    // loop.
    if (prepared.isEmpty()) {
        complete(run);
        return;
    }
    if (m_settings->voiceEngine() == VoiceEngine::neural && m_player) {
        // Set before the server is even started, so isSpeaking is true while the first sentence is
        // made.
        m_neural = true;
        Q_EMIT speakingChanged();
        speakNeural(run, SpeechText::sentences(prepared, kSentenceLength));
    } else {
        speakSystem(run, prepared);
    }
}

void Speaker::speakSystem(quint64 run, const QString& text) {
    // Without a system voice the run completes at once, so the caller's completion still runs.
    if (!m_voice) {
        complete(run);
        return;
    }
    // The voice may call back after this speaker is gone or after a newer speak; the QPointer and
    // the run check in complete cover both.
    QPointer<Speaker> self(this);
    m_voice->speak(text, m_settings->voiceIdentifier(), m_settings->speechRate(), [self, run] {
        if (self) self->complete(run);
    });
    Q_EMIT speakingChanged();
}

// m_neuralTasks counts this coroutine until it ends, so idle waits for stopped answers whose
// sentence is still being made.
QCoro::Task<> Speaker::speakNeural(quint64 run, QStringList sentences) {
    QPointer<Speaker> self(this);
    ++m_neuralTasks;
    co_await speakSentences(run, std::move(sentences));
    if (!self) co_return;
    --m_neuralTasks;
    checkIdle();
}

QCoro::Task<> Speaker::speakSentences(quint64 run, QStringList sentences) {
    QPointer<Speaker> self(this);
    const NeuralVoice voice = m_settings->neuralVoice();
    // A rate of zero or less becomes normal speed 1.0.
    const double speed = m_settings->speechRate() > 0 ? m_settings->speechRate() : 1.0;
    const bool up = co_await m_server->ensureRunning();
    if (!self || run != m_run) co_return;
    if (!up) {
        QString text = sentences.join(QLatin1Char(' '));
        // The notice is added only the first time since the neural voice last produced audio; each
        // received sentence clears m_toldFallback.
        if (!std::exchange(m_toldFallback, true))
            text = fallbackNotice(m_server->status().message()) + QLatin1Char(' ') + text;
        speakSystem(run, text);
        co_return;
    }
    // Synthesis overlaps playback: for sentences A, B, C the order is request A, await A, request
    // B, play A, await B, request C, play B, await C, play C, complete.
    std::optional<QCoro::Task<QByteArray>> next =
        m_server->synthesize(sentences.value(0), voice, speed);
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        QByteArray wav;
        try {
            wav = co_await std::move(*next);
        } catch (...) {
            // The server failed mid-answer: the system voice says the rest.
            if (!self || run != m_run) co_return;
            // sentences.mid(i) is the failed sentence and all after it; clearing m_neural lets
            // isSpeaking follow the system voice from here.
            m_neural = false;
            speakSystem(run, sentences.mid(i).join(QLatin1Char(' ')));
            co_return;
        }
        if (!self || run != m_run) co_return;
        m_toldFallback = false; // should it fail again, that is news again
        next.reset();
        if (i + 1 < sentences.size()) next = m_server->synthesize(sentences[i + 1], voice, speed);
        // A fresh promise per sentence, which halt or the destructor resolves to wake this await;
        // when play returns false the sentence is not waited for.
        m_playback = std::make_unique<Promise<>>();
        Promise<> played = *m_playback;
        if (m_player->play(wav, [played]() mutable { played.resolve(); })) co_await played;
        if (!self || run != m_run) co_return;
    }
    complete(run);
}

void Speaker::complete(quint64 run) {
    if (run != m_run) {
        checkIdle(); // the system voice stopped may be the last to end
        return;
    }
    m_neural = false;
    m_playback.reset();
    // Taking the completion out first means it runs once, and deferring it keeps it from running
    // inside speak or a voice callback.
    if (auto done = std::exchange(m_completion, nullptr)) completeLater(std::move(done));
    Q_EMIT speakingChanged();
    checkIdle();
}

void Speaker::completeLater(std::function<void()> done) {
    ++m_pendingCompletions;
    // The QPointer is taken inside the callback because done may destroy the speaker;
    // m_pendingCompletions holds idle back until done has run.
    QTimer::singleShot(0, this, [this, done = std::move(done)] {
        QPointer<Speaker> self(this);
        done();
        if (!self) return;
        --m_pendingCompletions;
        checkIdle();
    });
}

void Speaker::checkIdle() {
    if (m_neuralTasks == 0 && m_pendingCompletions == 0 && !isSpeaking()) Q_EMIT idle();
}

void Speaker::stop() {
    halt();
    checkIdle();
}

void Speaker::halt() {
    // Read before the run is bumped and the voice stopped, since those steps clear what isSpeaking
    // reads.
    const bool active = isSpeaking() || bool(m_completion);
    ++m_run; // work of the run being stopped sees this and leaves
    if (m_voice) m_voice->stop();
    if (m_player) m_player->stop();
    m_neural = false;
    // Moved out first so m_playback is already empty when the woken coroutine resumes.
    if (auto playback = std::move(m_playback)) playback->resolve();
    if (auto done = std::exchange(m_completion, nullptr)) completeLater(std::move(done));
    if (active) Q_EMIT speakingChanged();
}

} // namespace nolvea

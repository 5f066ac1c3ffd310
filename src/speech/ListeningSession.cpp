#include "speech/ListeningSession.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "platform/AudioInputError.h"
#include "platform/SpeechModelDownload.h"
#include "speech/LiveTranscriber.h"
#include "support/Promise.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>

namespace nolvea {

// One listening: settled on the main thread once its microphone is done with it, also when
// it failed: what it heard before is transcribed all the same.
struct ListeningSession::Listening {
    Promise<> audioEnded;
    std::optional<AudioInputError> failure; // main thread, set as the audio ends
    std::atomic<bool> heard = false;        // set on the audio thread
};

ListeningSession::ListeningSession(std::unique_ptr<AudioRecorder> recorder,
                                   std::unique_ptr<LiveTranscriber> transcriber, QObject* parent)
    : QObject(parent)
    , m_recorder(std::move(recorder))
    , m_transcriber(std::move(transcriber)) {
    m_recorder->onLevel = [this, last = m_lastLevel](float level) {
        last->store(level);
        QMetaObject::invokeMethod(
            this,
            [this, level] {
                if (onLevel) onLevel(level);
            },
            Qt::QueuedConnection);
    };
    QPointer<ListeningSession> self(this);
    m_transcriber->onPartial = [self](const QString& text) {
        if (self && self->onPartial) self->onPartial(text);
    };
    m_transcriber->onStatus = [self](const QString& text) {
        if (self) self->transcriberStatus(text);
    };
}

ListeningSession::~ListeningSession() {
    // The audio thread is done with us once the recorder is gone.
    m_recorder.reset();
    m_transcriber->cancel();
    m_transcriber->onPartial = nullptr;
    m_transcriber->onStatus = nullptr;
}

std::optional<AudioRecorderError> ListeningSession::missingInput() const {
    if (m_recorder->isRecording() || m_recorder->hasInput()) return std::nullopt;
    return AudioRecorderError(AudioRecorderError::Code::noInput);
}

void ListeningSession::start(const QString& localeID, const QStringList& vocabulary) {
    forgetStatus();
    m_transcriber->begin(localeID, vocabulary);
    auto listening = std::make_shared<Listening>();
    QPointer<ListeningSession> self(this);
    // The end comes on the audio thread; it is settled on the main one, also once we are
    // gone, so that a finish waiting for it goes on.
    auto ended = [self, listening](const std::optional<AudioInputError>& failure) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, listening, failure] {
                listening->failure = failure;
                if (failure && self && self->m_current == listening && self->onFailure)
                    self->onFailure(failure->message());
                listening->audioEnded.resolve();
            },
            Qt::QueuedConnection);
    };
    // Told on the main thread, once, while this listening is still the one under way.
    auto heard = [self, listening] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, listening] {
                if (self && self->m_current == listening && self->onHearing) self->onHearing();
            },
            Qt::QueuedConnection);
    };
    try {
        // Only a copy of each buffer goes into this listening's transcription.
        m_recorder->start(
            [feed = m_transcriber->input(), listening, heard](const AudioBuffer& buffer) {
                feed(buffer);
                if (!listening->heard.exchange(true)) heard();
            },
            std::move(ended));
    } catch (...) {
        m_transcriber->cancel();
        throw;
    }
    m_current = std::move(listening);
    m_lastLevel->store(0);
}

void ListeningSession::stop() {
    if (m_recorder->isRecording()) m_recorder->stop();
}

void ListeningSession::cancel() {
    stop();
    m_current.reset();
    m_transcriber->cancel();
    forgetStatus();
}

QCoro::Task<QString> ListeningSession::finish() {
    stop();
    auto listening = std::exchange(m_current, nullptr);
    if (!listening) co_return co_await m_transcriber->finish();
    // The status line ends with the transcription, unless another listening has begun.
    const auto ended = [self = QPointer<ListeningSession>(this)] {
        if (self && !self->m_current) self->forgetStatus();
    };
    QString text;
    try {
        text = co_await m_transcriber->finish(listening->audioEnded);
    } catch (...) {
        ended();
        throw;
    }
    ended();
    if (listening->failure && (!listening->heard || text.trimmed().isEmpty()))
        throw *listening->failure;
    co_return text;
}

bool ListeningSession::isRecording() const {
    return m_recorder->isRecording();
}

void ListeningSession::transcriberStatus(const QString& text) {
    m_status = text;
    const bool fetching = text == LiveTranscriber::downloadingStatus();
    if (fetching && !m_download)
        m_download = connect(&SpeechModelDownload::shared(), &SpeechModelDownload::changed, this,
                             &ListeningSession::tellStatus);
    else if (!fetching)
        disconnect(std::exchange(m_download, {}));
    tellStatus();
}

void ListeningSession::tellStatus() {
    const SpeechModelDownload& download = SpeechModelDownload::shared();
    const QString shown =
        m_download && download.isActive()
            ? withProgress(m_status, download.receivedBytes(), download.totalBytes())
            : m_status;
    if (shown == m_shown) return;
    m_shown = shown;
    if (onStatus) onStatus(shown);
}

void ListeningSession::forgetStatus() {
    disconnect(std::exchange(m_download, {}));
    m_status.clear();
    m_shown.clear();
}

QString ListeningSession::withProgress(const QString& status, qint64 received, qint64 total) {
    if (total > 0)
        return status + u' ' + QString::number(std::clamp<qint64>(received * 100 / total, 0, 100)) +
               u'%';
    return status + u' ' + QString::number(received / 1'000'000) + QStringLiteral(" MB");
}

} // namespace nolvea

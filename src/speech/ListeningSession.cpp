#include "speech/ListeningSession.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "speech/LiveTranscriber.h"
#include "support/Promise.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>

namespace nolvea {

// One listening: settled on the main thread once its microphone is done with it.
struct ListeningSession::Listening {
    Promise<> audioEnded;
    std::atomic<bool> heard = false; // set on the audio thread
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
        if (self && self->onStatus) self->onStatus(text);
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
    m_transcriber->begin(localeID, vocabulary);
    auto listening = std::make_shared<Listening>();
    QPointer<ListeningSession> self(this);
    // The end comes on the audio thread; it is settled on the main one, also once we are
    // gone, so that a finish waiting for it goes on.
    auto ended = [self, listening](const std::optional<AudioInputError>& failure) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, listening, failure] {
                if (failure && self && self->m_current == listening && self->onFailure)
                    self->onFailure(failure->message());
                if (failure)
                    listening->audioEnded.reject(std::make_exception_ptr(*failure));
                else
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
}

QCoro::Task<QString> ListeningSession::finish() {
    stop();
    auto listening = std::exchange(m_current, nullptr);
    if (!listening) return m_transcriber->finish();
    return m_transcriber->finish(listening->audioEnded);
}

bool ListeningSession::isRecording() const {
    return m_recorder->isRecording();
}

} // namespace nolvea

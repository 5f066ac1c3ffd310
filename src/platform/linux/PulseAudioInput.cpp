#include "platform/linux/PulseAudioInput.h"

#include "platform/AudioInputError.h"
#include "platform/linux/PulseSource.h"

#include <QDebug>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace nolvea {

namespace {

// At a stop, at most this much of what the server still holds is read.
constexpr pa_usec_t kMaxTail = 1'000'000;

QString noMicrophone() {
    return QStringLiteral("Nenhum microfone disponível.");
}

pa_sample_spec specOf(const AudioFormat& f) {
    return {f.sample == AudioFormat::Sample::int16 ? PA_SAMPLE_S16LE : PA_SAMPLE_FLOAT32LE,
            uint32_t(f.sampleRate), uint8_t(f.channels)};
}

// One capture: its own connection and a thread that reads from it until told to stop, then
// hands on what the server still held, then ends, once.
class Capture {
public:
    Capture(const AudioFormat& format, int frames, AudioInput::Tap tap, AudioInput::End end)
        : m_thread([this, format, frames, tap = std::move(tap), end = std::move(end)] {
            const std::optional<AudioInputError> failure = read(format, frames, tap);
            if (end) end(failure);
        }) {}
    // Stops the capture and waits for its end.
    ~Capture() {
        m_stopping = true;
        m_thread.join();
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

private:
    std::optional<AudioInputError> read(const AudioFormat& format, int frames,
                                        const AudioInput::Tap& tap) {
        const pa_sample_spec spec = specOf(format);
        const std::size_t chunk = std::size_t(frames) * std::size_t(format.bytesPerFrame());
        // The server hands the recording on in pieces of one chunk: the first audio comes a
        // chunk after the start, and so does the tail of a released key.
        const pa_buffer_attr attributes{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1),
                                        uint32_t(chunk)};
        int error = 0;
        pa_simple* stream = pa_simple_new(nullptr, "Nolvea", PA_STREAM_RECORD, nullptr, "Ditado",
                                          &spec, nullptr, &attributes, &error);
        if (!stream) {
            const bool gone = error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_NOENTITY ||
                              error == PA_ERR_INVALIDSERVER;
            return AudioInputError(gone ? noMicrophone()
                                        : QStringLiteral("Não foi possível abrir o microfone."));
        }
        const auto take = [&](std::size_t bytes) {
            QByteArray data(qsizetype(bytes), Qt::Uninitialized);
            if (pa_simple_read(stream, data.data(), bytes, &error) < 0) return false;
            if (tap) tap(AudioBuffer{format, data});
            return true;
        };
        std::optional<AudioInputError> failure;
        std::size_t heard = 0;
        while (!m_stopping) {
            if (!take(chunk)) {
                failure = AudioInputError(QStringLiteral("O sistema de áudio falhou ao gravar."));
                // The person reads only that it failed; the log keeps what stopped and why.
                const double seconds = double(heard) / format.bytesPerFrame() / format.sampleRate;
                qWarning().noquote()
                    << QStringLiteral("Gravação do microfone interrompida após %1 s: o servidor "
                                      "de áudio deixou de entregar o som (%2).")
                           .arg(seconds, 0, 'f', 1)
                           .arg(QString::fromUtf8(pa_strerror(error)));
                break;
            }
            heard += chunk;
        }
        if (!failure) {
            // What the microphone recorded up to the stop and the server still holds.
            const pa_usec_t held = std::min(pa_simple_get_latency(stream, &error), kMaxTail);
            std::size_t tail = pa_usec_to_bytes(held, &spec);
            tail -= tail % std::size_t(format.bytesPerFrame());
            while (tail > 0) {
                const std::size_t piece = std::min(tail, chunk);
                if (!take(piece)) break;
                tail -= piece;
            }
        }
        pa_simple_free(stream);
        return failure;
    }

    std::atomic<bool> m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is in place
};

} // namespace

class PulseAudioInput::Worker final : public QObject {
public:
    ~Worker() override { stop(); }

    // Runs `request` after those asked before it.
    void run(std::function<void()> request) {
        m_requests.push_back(std::move(request));
        if (m_busy) return;
        m_busy = true;
        while (!m_requests.empty()) {
            auto next = std::move(m_requests.front());
            m_requests.pop_front();
            next();
        }
        m_busy = false;
    }

    // Runs on the audio thread, as every member.
    void start(const AudioFormat& format, int frames, Tap tap, End end) {
        stop();
        m_capture = std::make_unique<Capture>(format, frames, std::move(tap), std::move(end));
    }

    void stop() { m_capture.reset(); }

private:
    std::unique_ptr<Capture> m_capture;
    std::deque<std::function<void()>> m_requests;
    bool m_busy = false;
};

PulseAudioInput::PulseAudioInput() {
    m_thread.setObjectName(QStringLiteral("Nolvea.audio"));
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::TimeCriticalPriority);
}

PulseAudioInput::~PulseAudioInput() {
    stop();
    // The stop is the last thing the thread does before it leaves its loop.
    ask([this] { m_thread.quit(); });
    m_thread.wait();
}

AudioFormat PulseAudioInput::format() {
    return PulseSource::defaultFormat();
}

void PulseAudioInput::start(const AudioFormat& format, int frames, Tap tap, End end) {
    ask([worker = m_worker, format, frames, tap = std::move(tap), end = std::move(end)]() mutable {
        worker->start(format, frames, std::move(tap), std::move(end));
    });
}

void PulseAudioInput::stop() {
    ask([worker = m_worker] { worker->stop(); });
}

void PulseAudioInput::ask(std::function<void()> request) {
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, request = std::move(request)]() mutable {
            worker->run(std::move(request));
        },
        Qt::QueuedConnection);
}

} // namespace nolvea

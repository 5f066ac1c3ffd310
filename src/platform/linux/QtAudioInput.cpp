#include "platform/linux/QtAudioInput.h"

#include "platform/AudioInputError.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>

#include <deque>
#include <functional>

namespace nolvea {

namespace {

QAudioFormat toQt(const AudioFormat& f) {
    QAudioFormat q;
    q.setSampleRate(f.sampleRate);
    q.setChannelCount(f.channels);
    q.setSampleFormat(f.sample == AudioFormat::Sample::int16 ? QAudioFormat::Int16
                                                             : QAudioFormat::Float);
    return q;
}

} // namespace

class QtAudioInput::Worker final : public QObject {
public:
    ~Worker() override { teardown(); }

    // Runs `request` after those asked before it. Stopping a source turns the thread's event
    // loop while it waits for the audio server, so that a request may arrive in the middle of
    // another: it waits for its turn.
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
        m_end = std::move(end);
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return fail(QStringLiteral("Nenhum microfone disponível."));
        m_format = format;
        m_chunkBytes = qsizetype(frames) * format.bytesPerFrame();
        m_tap = std::move(tap);
        m_source = std::make_unique<QAudioSource>(device, toQt(format));
        // The audio server hands the recording on in blocks of this size and keeps what is not
        // read yet on its side, so a busy machine loses nothing either way. One chunk: the first
        // audio comes a chunk after the device opens, not a block of many, and so does the
        // tail of a released key.
        m_source->setBufferSize(int(m_chunkBytes));
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError)
            return fail(errorText(m_source->error()));
        QObject::connect(m_io, &QIODevice::readyRead, this, [this] { drain(false); });
    }

    void stop() {
        if (m_source) drain(true);
        teardown();
        if (auto end = std::exchange(m_end, nullptr)) end(std::nullopt);
    }

private:
    static QString errorText(QAudio::Error e) {
        switch (e) {
        case QAudio::OpenError:
            return QStringLiteral("Não foi possível abrir o microfone.");
        case QAudio::IOError:
            return QStringLiteral("Erro de leitura do microfone.");
        case QAudio::FatalError:
            return QStringLiteral("O sistema de áudio falhou ao gravar.");
        default:
            return QStringLiteral("Não foi possível iniciar a gravação.");
        }
    }

    // Hands every whole chunk to the tap; at the end also the rest.
    void drain(bool final) {
        if (m_io) m_pending.append(m_io->readAll());
        const int bpf = m_format.bytesPerFrame();
        qsizetype at = 0;
        while (m_pending.size() - at >= m_chunkBytes) {
            m_tap(AudioBuffer{m_format, m_pending.mid(at, m_chunkBytes)});
            at += m_chunkBytes;
        }
        m_pending.remove(0, at);
        if (final) {
            const qsizetype whole = m_pending.size() / bpf * bpf;
            if (whole > 0) m_tap(AudioBuffer{m_format, m_pending.left(whole)});
            m_pending.clear();
        }
    }

    void fail(const QString& why) {
        teardown();
        if (auto end = std::exchange(m_end, nullptr)) end(AudioInputError(why));
    }

    void teardown() {
        if (auto* io = std::exchange(m_io, nullptr))
            QObject::disconnect(io, nullptr, this, nullptr);
        if (auto source = std::move(m_source)) source->stop();
        m_tap = nullptr;
        m_pending.clear();
    }

    AudioFormat m_format;
    qsizetype m_chunkBytes = 0;
    Tap m_tap;
    End m_end;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    QByteArray m_pending;
    std::deque<std::function<void()>> m_requests;
    bool m_busy = false;
};

QtAudioInput::QtAudioInput() {
    m_thread.setObjectName(QStringLiteral("Nolvea.audio"));
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(QThread::TimeCriticalPriority);
}

QtAudioInput::~QtAudioInput() {
    stop();
    // The stop is the last thing the thread does before it leaves its loop.
    ask([this] { m_thread.quit(); });
    m_thread.wait();
}

AudioFormat QtAudioInput::format() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return {};
    const QAudioFormat preferred = device.preferredFormat();
    AudioFormat f{preferred.sampleRate(), preferred.channelCount(), AudioFormat::Sample::float32};
    if (!f.isValid()) return {};
    if (!device.isFormatSupported(toQt(f))) f.sample = AudioFormat::Sample::int16;
    return f;
}

void QtAudioInput::start(const AudioFormat& format, int frames, Tap tap, End end) {
    ask([worker = m_worker, format, frames, tap = std::move(tap), end = std::move(end)]() mutable {
        worker->start(format, frames, std::move(tap), std::move(end));
    });
}

void QtAudioInput::stop() {
    ask([worker = m_worker] { worker->stop(); });
}

void QtAudioInput::ask(std::function<void()> request) {
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, request = std::move(request)]() mutable {
            worker->run(std::move(request));
        },
        Qt::QueuedConnection);
}

} // namespace nolvea

/*
 * Plays a recording as a capture stream. start reads the whole file, then a worker thread cuts it
 * into buffers of the requested frame count, spaced by the frame period in real-time pace. After
 * the last buffer, the thread waits until stop sets m_stop and then calls end with no error. The
 * thread is joined by the next start or by the destructor.
 */
#include "platform/linux/FileAudioInput.h"

#include "platform/AudioInputError.h"

#include <QFile>

#include <chrono>

namespace nolvea {

namespace {
const AudioFormat kFormat{16000, 1, AudioFormat::Sample::int16};
}

FileAudioInput::FileAudioInput(QString path, Pace pace)
    : m_path(std::move(path))
    , m_pace(pace) {}

FileAudioInput::~FileAudioInput() {
    stop();
    if (m_thread.joinable()) m_thread.join();
}

AudioFormat FileAudioInput::format() {
    // The format is offered only while the file exists, and start accepts no other.
    return QFile::exists(m_path) ? kFormat : AudioFormat{};
}

void FileAudioInput::start(const AudioFormat& format, int frames, Tap tap, End end) {
    stop();
    if (m_thread.joinable()) m_thread.join();
    QFile file(m_path);
    if (format != kFormat || !file.open(QIODevice::ReadOnly))
        throw AudioInputError(QStringLiteral("Não foi possível ler a gravação ") + m_path);
    m_data = file.readAll();
    // The flags are reset only after the old thread has been joined, so that thread never sees
    // them cleared.
    m_stop = false;
    m_drained = false;
    m_thread = std::thread([this, frames, tap = std::move(tap), end = std::move(end)] {
        // For example, 1600 frames at 2 bytes per frame make 3200-byte chunks every 100 ms; the
        // last chunk may be shorter.
        const qsizetype chunk = qsizetype(frames) * kFormat.bytesPerFrame();
        const auto period =
            std::chrono::microseconds(qint64(frames) * 1'000'000 / kFormat.sampleRate);
        // Each deadline advances from the previous one rather than from the actual wake-up, so
        // late wake-ups don't add up to drift.
        auto due = std::chrono::steady_clock::now();
        for (qsizetype at = 0; at < m_data.size() && !m_stop; at += chunk) {
            if (m_pace == Pace::realTime) {
                due += period;
                std::this_thread::sleep_until(due);
            }
            tap(AudioBuffer{kFormat, m_data.mid(at, chunk)});
        }
        m_drained = true;
        // A microphone goes on until it is stopped.
        {
            std::unique_lock lock(m_mutex);
            // stop sets m_stop under the same mutex, so its notify cannot fall between this check
            // and the wait.
            m_stopped.wait(lock, [&] { return bool(m_stop); });
        }
        if (end) end(std::nullopt);
    });
}

void FileAudioInput::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
}

} // namespace nolvea

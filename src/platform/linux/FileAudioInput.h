#pragma once

#include "platform/AudioInput.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace nolvea {

// A capture stream that reads a recording (raw 16 kHz mono 16-bit) instead of a microphone,
// for self-tests: started, it hands the recording's buffers to the tap on a thread of its
// own, at the pace of real time or as fast as they are taken, then falls silent until it is
// stopped. The tap and the end are called on that thread; `stop` may come from any thread. The
// recording is read before the thread starts and not touched by anyone else while it runs; a
// new start, and the destructor, stop the thread and join it first.
class FileAudioInput final : public AudioInput {
public:
    enum class Pace { realTime, immediate };

    explicit FileAudioInput(QString path, Pace pace = Pace::realTime);
    ~FileAudioInput() override;

    AudioFormat format() override;
    void start(const AudioFormat& format, int frames, Tap tap, End end = {}) override;
    void stop() override;

    // All of the recording has gone to the tap.
    bool isDrained() const { return m_drained; }

private:
    QString m_path;
    Pace m_pace;
    QByteArray m_data;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drained{false};
};

} // namespace nolvea

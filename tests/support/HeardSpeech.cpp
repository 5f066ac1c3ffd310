/*
 * Follows the level of each incoming buffer under one mutex, whether it comes from the PulseAudio
 * recording that listen starts or is passed to hear directly. Each buffer adds to a running total
 * of frames and either restarts or lengthens a run of quiet frames. The queries read those
 * counters under the same lock.
 */
#include "support/HeardSpeech.h"

#include "audio/AudioRecorder.h"
#include "platform/linux/PulseAudioInput.h"

namespace nolvea::test {

namespace {
// On the recorder's scale (0 at -55 dBFS, 1 at -12): the recordings' words rise above the
// first; the quiet before and after them stays below the second.
constexpr float kSpeech = 0.3f;
constexpr float kQuiet = 0.1f;
} // namespace

HeardSpeech::HeardSpeech() = default;

HeardSpeech::~HeardSpeech() {
    if (m_input) m_input->stop();
}

bool HeardSpeech::listen() {
    // A second call keeps the recording already running.
    if (m_input) return true;
    auto input = std::make_unique<PulseAudioInput>();
    const AudioFormat format = input->format();
    if (!format.isValid()) return false;
    try {
        input->start(format, AudioRecorder::kFramesPerBuffer,
                     [this](const AudioBuffer& b) { hear(b); });
    } catch (const std::exception&) {
        return false;
    }
    // Kept only once started, so a failed start leaves listen free to be tried again and leaves
    // the destructor nothing to stop.
    m_input = std::move(input);
    return true;
}

void HeardSpeech::hear(const AudioBuffer& buffer) {
    const float level = AudioRecorder::level(buffer);
    std::lock_guard lock(m_mutex);
    m_sampleRate = buffer.format.sampleRate;
    m_frames += buffer.frames();
    // At or above kSpeech marks speech and restarts the quiet run. Below kQuiet lengthens it. A
    // level in between also restarts it, so only unbroken quiet counts.
    if (level >= kSpeech) {
        m_spoke = true;
        m_quietFrames = 0;
    } else if (level < kQuiet) {
        m_quietFrames += buffer.frames();
    } else {
        m_quietFrames = 0;
    }
}

void HeardSpeech::restart() {
    std::lock_guard lock(m_mutex);
    m_spoke = false;
    m_quietFrames = 0;
}

bool HeardSpeech::isPastSpeech() const {
    std::lock_guard lock(m_mutex);
    // A quarter second of quiet: at 48000 Hz that is 12000 frames, since 12000 * 4 = 48000. A zero
    // rate, before any buffer, gives false.
    return m_spoke && m_sampleRate > 0 && m_quietFrames * 4 >= m_sampleRate;
}

qint64 HeardSpeech::milliseconds() const {
    std::lock_guard lock(m_mutex);
    // Total frames over the last rate seen: 96000 frames at 48000 Hz give 2000 ms, and 0 comes
    // before any buffer.
    return m_sampleRate > 0 ? m_frames * 1000 / m_sampleRate : 0;
}

} // namespace nolvea::test

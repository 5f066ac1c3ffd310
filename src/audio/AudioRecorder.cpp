/*
 * Wraps an audio input. `start` opens it in the device's own format with one callback that passes
 * each buffer to the capture's handler and then its level to `onLevel`. `stop` and the destructor
 * close it, and `m_isRecording` makes a repeated start or stop do nothing.
 */
#include "audio/AudioRecorder.h"

#include "audio/AudioRecorderError.h"
#include "platform/AudioInputFactory.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace nolvea {

AudioRecorder::AudioRecorder(std::unique_ptr<AudioInput> input)
    : m_input(input ? std::move(input) : Platform::get<AudioInputFactory>().create()) {}

AudioRecorder::~AudioRecorder() {
    stop();
    // Its end is the audio thread's last use of the callbacks.
    m_input.reset();
}

void AudioRecorder::start(Buffers buffers, AudioInput::End end) {
    if (m_isRecording) return;
    const AudioFormat format = m_input->format();
    if (!format.isValid()) throw AudioRecorderError(AudioRecorderError::Code::noInput);
    // The tap runs until the input is stopped or destroyed, and the input goes first.
    m_input->start(
        format, kFramesPerBuffer,
        [this, buffers = std::move(buffers)](const AudioBuffer& buffer) {
            if (buffers) buffers(buffer);
            if (onLevel) onLevel(level(buffer));
        },
        std::move(end));
    // Set only once `start` has returned: if it throws, the recorder stays idle and a later start
    // tries again.
    m_isRecording = true;
}

bool AudioRecorder::hasInput() const {
    return m_input->format().isValid();
}

void AudioRecorder::stop() {
    if (!m_isRecording) return;
    m_input->stop();
    m_isRecording = false;
}

float AudioRecorder::level(const AudioBuffer& buffer) {
    const qint64 frames = buffer.frames();
    if (frames == 0 || !buffer.format.isValid()) return 0.0f;
    double sum = 0;
    for (qint64 i = 0; i < frames; ++i) {
        // Only channel 0 is measured; the other channels have no effect on the level.
        const double s = buffer.sample(i, 0);
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(frames));
    // Example: an rms of 0.01 is -40 dB, which maps to (-40 + 55) / 43 ≈ 0.35. The 1e-7 floor
    // keeps silence from reaching log10(0).
    const double db = 20.0 * std::log10(std::max(rms, 1e-7));
    return float(std::clamp((db + 55.0) / 43.0, 0.0, 1.0));
}

} // namespace nolvea

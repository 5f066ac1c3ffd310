#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioInput.h"

#include <functional>
#include <memory>

namespace nolvea {

// Captures the microphone in buffers of 1024 frames and hands each buffer, then its level,
// to the owner, on the audio thread. Starting and stopping return at once; the audio thread
// carries them out in order.
class AudioRecorder {
public:
    static constexpr int kFramesPerBuffer = 1024;
    using Buffers = std::function<void(const AudioBuffer&)>;

    // Without an input, one is made by the installed `AudioInputFactory`.
    explicit AudioRecorder(std::unique_ptr<AudioInput> input = nullptr);
    // Waits for the audio thread to be done with the callbacks.
    ~AudioRecorder();

    // Audio thread, every buffer of every capture, after the capture's own `buffers`. Set
    // before the first start.
    std::function<void(float)> onLevel;

    // Starts a capture: `buffers` gets its audio, then `end` is called once after the last
    // buffer (both on the audio thread; `end` with why the device would not start, if it would
    // not). Throws `AudioRecorderError` (no input device) or `AudioInputError`. Nothing while
    // recording.
    void start(Buffers buffers = {}, AudioInput::End end = {});
    // Ends the capture; its last buffers and its end follow on the audio thread. Nothing when
    // not recording.
    void stop();
    bool isRecording() const { return m_isRecording; }
    // Whether there is an input device to record from.
    bool hasInput() const;

    // Loudness of the first channel: -55 dBFS and below is 0, -12 dBFS and above is 1.
    static float level(const AudioBuffer& buffer);

private:
    std::unique_ptr<AudioInput> m_input;
    bool m_isRecording = false;
};

} // namespace nolvea

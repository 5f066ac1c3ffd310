#pragma once

#include "platform/AudioInput.h"
#include "platform/AudioInputError.h"

namespace nolvea::test {

// A capture stream driven by the test: it records what the recorder asked of it, and the
// test feeds buffers through the tap it was given. A stop ends the capture at once, unless
// the test keeps it going (`holdStops`) to end it later with `end`.
class FakeAudioInput final : public AudioInput {
public:
    struct Log {
        AudioFormat format{48000, 2, AudioFormat::Sample::float32};
        bool failStart = false;
        int starts = 0;
        int stops = 0;
        int frames = 0;
        bool holdStops = false;
        Tap tap;
        End end;
    };
    explicit FakeAudioInput(Log& log)
        : m_log(log) {}
    AudioFormat format() override { return m_log.format; }
    void start(const AudioFormat&, int frames, Tap tap, End end) override {
        if (m_log.failStart) throw AudioInputError(QStringLiteral("sem dispositivo"));
        ++m_log.starts;
        m_log.frames = frames;
        m_log.tap = std::move(tap);
        m_log.end = std::move(end);
    }
    void stop() override {
        ++m_log.stops;
        if (!m_log.holdStops) finish(m_log, std::nullopt);
    }
    // Ends the capture as the audio thread would: no buffer after this.
    static void finish(Log& log, const std::optional<AudioInputError>& why) {
        log.tap = nullptr;
        if (auto end = std::exchange(log.end, nullptr)) end(why);
    }

private:
    Log& m_log;
};

} // namespace nolvea::test

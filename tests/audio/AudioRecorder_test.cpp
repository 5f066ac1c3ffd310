/*
 * Checks AudioRecorder against a FakeAudioInput whose shared Log records the recorder's calls
 * (starts, stops, tap size) and lets the test push buffers and end the input by hand. The tests
 * cover how level() maps a buffer's loudness to 0...1, the order in which buffer, level and end
 * callbacks arrive around start() and stop(), and the errors for a missing device or a failing
 * start.
 */
#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "platform/AudioInput.h"
#include "platform/AudioInputError.h"
#include "support/fakes/FakeAudioInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace nolvea;

namespace {

// A 440 Hz tone sampled at `rate`; with amplitude 0 every sample is 0, which level() maps to 0.
AudioBuffer sine(float amplitude, int frames = 1024, int rate = 48000) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[size_t(i)] = amplitude * float(std::sin(2 * std::numbers::pi * 440.0 * i / rate));
    return AudioBuffer::fromFloat(s, rate);
}

} // namespace

TEST(AudioRecorder, LevelMapsMinus55To0AndMinus12To1) {
    const std::vector<float> zeros(1024, 0.0f);
    EXPECT_EQ(AudioRecorder::level(AudioBuffer::fromFloat(zeros, 48000)), 0.0f);
    // A full-scale sine has an RMS of about -3 dBFS, above -12, so its level is held at 1.
    EXPECT_EQ(AudioRecorder::level(sine(1.0f)), 1.0f);
    // An empty buffer has no samples and still maps to 0.
    EXPECT_EQ(AudioRecorder::level(AudioBuffer{}), 0.0f);
    // A sine's RMS is amplitude / sqrt(2): -30 dBFS RMS sits at (55 - 30) / 43.
    const float amplitude = float(std::pow(10.0, -30.0 / 20.0) * std::sqrt(2.0));
    EXPECT_NEAR(AudioRecorder::level(sine(amplitude)), 25.0f / 43.0f, 0.01f);
    // Only the first channel counts.
    const std::vector<qint16> loudRight{0, 32767, 0, -32767, 0, 32767};
    // The samples are interleaved stereo with every left sample 0 and only the right loud, so a
    // level of 0 shows the right channel is ignored.
    EXPECT_EQ(AudioRecorder::level(AudioBuffer::fromInt16(loudRight, 16000, 2)), 0.0f);
}

TEST(AudioRecorder, StartTapsBuffersOf1024FramesThenLevelsThenTheEnd) {
    test::FakeAudioInput::Log log;
    log.holdStops = true;
    AudioRecorder recorder(std::make_unique<test::FakeAudioInput>(log));
    std::vector<std::string> calls;
    // Each level is logged as "level 1" or plain "level", so the expected list shows both the
    // order of callbacks and whether the top of the range was hit.
    recorder.onLevel = [&](float level) { calls.push_back(level == 1.0f ? "level 1" : "level"); };
    auto capture = [&](const char* name) {
        return std::pair{[&calls, name](const AudioBuffer&) { calls.push_back(name); },
                         [&calls, name](const std::optional<AudioInputError>& e) {
                             calls.push_back(std::string("end ") + name + (e ? " failed" : ""));
                         }};
    };
    auto [buffers, end] = capture("first");
    recorder.start(buffers, end);
    EXPECT_TRUE(recorder.isRecording());
    // The tap is installed with 1024 frames per buffer.
    EXPECT_EQ(log.frames, 1024);
    recorder.start(); // a second start while recording does nothing
    EXPECT_EQ(log.starts, 1);
    // Each tapped buffer reaches the buffer callback first, then onLevel.
    log.tap(sine(1.0f));
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(log.stops, 1);
    // The audio thread still hands over what it had, then ends.
    log.tap(sine(0.0f));
    // The silent buffer logs a plain "level". The end callback runs only when the input finishes,
    // and a null error logs "end first" with no "failed".
    test::FakeAudioInput::finish(log, std::nullopt);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "level 1", "first", "level", "end first"}));
    calls.clear();
    auto [again, againEnd] = capture("second");
    recorder.start(again, againEnd);
    EXPECT_EQ(log.starts, 2);
    // The second start has its own callbacks, and an error at the end reaches them as "failed".
    test::FakeAudioInput::finish(log, AudioInputError("ocupado"));
    EXPECT_EQ(calls, (std::vector<std::string>{"end second failed"}));
}

TEST(AudioRecorder, NoInputDeviceThrowsNoInputAndInstallsNoTap) {
    // A zero channel count and a zero sample rate each count as having no input device.
    for (AudioFormat none : {AudioFormat{48000, 0}, AudioFormat{0, 1}}) {
        test::FakeAudioInput::Log log;
        log.format = none;
        AudioRecorder recorder(std::make_unique<test::FakeAudioInput>(log));
        try {
            recorder.start();
            FAIL() << "no error";
        } catch (const AudioRecorderError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nenhum microfone disponível."));
        }
        // The device check comes before the input is ever started.
        EXPECT_EQ(log.starts, 0);
        EXPECT_FALSE(recorder.isRecording());
    }
}

TEST(AudioRecorder, EngineStartFailureLeavesItStoppedAndRetryable) {
    test::FakeAudioInput::Log log;
    log.failStart = true;
    AudioRecorder recorder(std::make_unique<test::FakeAudioInput>(log));
    // The input's own error type passes through start() unchanged.
    EXPECT_THROW(recorder.start(), AudioInputError);
    EXPECT_FALSE(recorder.isRecording());
    // Once the failure is cleared, a plain retry records, so the failed attempt left the recorder
    // stopped.
    log.failStart = false;
    recorder.start();
    EXPECT_TRUE(recorder.isRecording());
}

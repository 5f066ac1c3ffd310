#include "platform/linux/PulseAudioInput.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "platform/linux/LinuxPermissionProbe.h"
#include "platform/linux/PocketsphinxEngine.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"
#include "support/HeardSpeech.h"
#include "support/Missing.h"
#include "support/OwnAudioServer.h"
#include "support/RecordedSpeech.h"
#include "support/VirtualMicrophone.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace nolvea;

// Speech played into the session's PulseAudio microphone is recorded through Qt Multimedia
// in 1024-frame buffers on the audio thread and transcribed.
TEST(PulseAudioInput, RecordsSpeechFromTheMicrophone) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    AudioRecorder recorder(std::make_unique<PulseAudioInput>());
    LiveTranscriber transcriber(std::make_shared<PocketsphinxEngine>());
    std::atomic<int> buffers{0}, fullBuffers{0}, onMainThread{0};
    std::atomic<float> loudest{0};
    std::atomic<bool> ended{false}, failed{false}, afterEnd{false};
    test::HeardSpeech heard;
    recorder.onLevel = [&](float level) {
        if (level > loudest) loudest = level;
    };
    transcriber.begin(QStringLiteral("en-US"), {});
    recorder.start(
        [&](const AudioBuffer& b) {
            if (ended) afterEnd = true;
            ++buffers;
            heard.hear(b);
            if (b.frames() == 1024) ++fullBuffers;
            if (QThread::currentThread() == qApp->thread()) ++onMainThread;
            transcriber.feed(b);
        },
        [&](const std::optional<AudioInputError>& e) {
            failed = e.has_value();
            ended = true;
        });
    ASSERT_TRUE(recorder.isRecording());
    // The device opens on the audio thread: speak once it sends (the microphone's silence).
    ASSERT_TRUE(test::spinUntil([&] { return buffers.load() > 0; }));
    ASSERT_TRUE(test::VirtualMicrophone::playAndWait(test::RecordedSpeech::goForwardPath()));
    // The tail still travels through the audio server.
    ASSERT_TRUE(test::spinUntil([&] { return heard.isPastSpeech(); }));
    recorder.stop();
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_TRUE(test::spinUntil([&] { return ended.load(); }));
    EXPECT_FALSE(failed);
    const int after = buffers;
    // Nothing arrives once stopped, while the microphone goes on sending to others.
    test::HeardSpeech other;
    ASSERT_TRUE(other.listen());
    ASSERT_TRUE(test::spinUntil([&] { return other.milliseconds() >= 200; }));
    EXPECT_EQ(buffers.load(), after);
    EXPECT_FALSE(afterEnd);

    // A busy machine may lose a little of the sound on its way: the start must be there.
    const QString text = test::await(transcriber.finish());
    EXPECT_TRUE(text.startsWith(QStringLiteral("go forward"))) << text.toStdString();
    EXPECT_GT(fullBuffers.load(), 20);
    EXPECT_EQ(onMainThread.load(), 0);
    EXPECT_GT(loudest.load(), 0.3f);
}

// The audio server hands a recording on in blocks, late on a busy machine; a stop keeps what
// the microphone had recorded up to it. A tone that has just ended when the stop is asked
// comes in whole: the block it ended in was still at the server.
TEST(PulseAudioInput, AStopKeepsWhatWasRecordedUpToIt) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    // One second of a loud tone, in the player's 16 kHz mono 16-bit.
    constexpr int kRate = 16000;
    QByteArray tone(kRate * 2, Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(tone.data());
    for (int i = 0; i < kRate; ++i)
        samples[i] = qint16(16000 * std::sin(2 * M_PI * 440 * i / kRate));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tone.raw")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tone);
    file.close();

    PulseAudioInput input;
    const AudioFormat f = input.format();
    ASSERT_TRUE(f.isValid());
    std::atomic<int> buffers{0};
    std::atomic<qint64> loudFrames{0};
    std::atomic<bool> ended{false};
    input.start(
        f, 1024,
        [&](const AudioBuffer& b) {
            ++buffers;
            // A buffer the tone starts or ends in counts whole.
            if (AudioRecorder::level(b) > 0.5f) loudFrames += b.frames();
        },
        [&](const std::optional<AudioInputError>&) { ended = true; });
    ASSERT_TRUE(test::spinUntil([&] { return buffers.load() > 0; }));
    ASSERT_TRUE(test::VirtualMicrophone::playAndWait(file.fileName()));
    input.stop();
    ASSERT_TRUE(test::spinUntil([&] { return ended.load(); }));
    // The whole second, give or take what the resampler smears at the edges.
    EXPECT_GE(loudFrames.load(), f.sampleRate * 99 / 100) << "of " << f.sampleRate;
}

TEST(PulseAudioInput, ReportsTheDefaultInputFormat) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    PulseAudioInput input;
    const AudioFormat f = input.format();
    EXPECT_TRUE(f.isValid());
    // A second run after a stop works as the first.
    for (int run = 0; run < 2; ++run) {
        std::atomic<int> n{0};
        std::atomic<bool> ended{false};
        input.start(
            f, 1024, [&](const AudioBuffer&) { ++n; },
            [&](const std::optional<AudioInputError>&) { ended = true; });
        EXPECT_TRUE(test::spinUntil([&] { return n > 3; }));
        input.stop();
        EXPECT_TRUE(test::spinUntil([&] { return ended.load(); }));
    }
}

// Starting and stopping never wait for the audio thread: with it held inside the tap, the main
// thread asks for a stop, a second capture and its stop, and lets the thread go itself. Each
// capture then ends in the order asked, and no buffer of the first comes after its end.
TEST(PulseAudioInput, StartAndStopNeverWaitForTheAudioThread) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    PulseAudioInput input;
    const AudioFormat f = input.format();
    ASSERT_TRUE(f.isValid());

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, letGo = false;
    std::vector<std::string> events; // the audio thread's, in order
    std::atomic<bool> secondEnded{false};

    input.start(
        f, 1024,
        [&](const AudioBuffer&) {
            std::unique_lock lock(mutex);
            if (events.empty() || events.back() != "first") events.push_back("first");
            if (held) return;
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return letGo; });
        },
        [&](const std::optional<AudioInputError>& e) {
            std::lock_guard lock(mutex);
            events.push_back(e ? "first failed" : "end first");
        });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return held; }));
    }
    const auto letTheThreadGo = [&] {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        changed.notify_all();
    };
    test::Watchdog watchdog(std::chrono::seconds(30), letTheThreadGo);

    input.stop();
    input.start(
        f, 1024,
        [&](const AudioBuffer&) {
            std::lock_guard lock(mutex);
            if (events.back() != "second") events.push_back("second");
        },
        [&](const std::optional<AudioInputError>& e) {
            {
                std::lock_guard lock(mutex);
                events.push_back(e ? "second failed" : "end second");
            }
            secondEnded = true;
        });
    input.stop();
    EXPECT_FALSE(watchdog.disarm()) << "the main thread waited for the audio thread";
    letTheThreadGo();
    ASSERT_TRUE(test::spinUntil([&] { return secondEnded.load(); }));
    std::lock_guard lock(mutex);
    // The second capture may end before its first buffer.
    if (events.size() == 3) events.insert(events.begin() + 2, "second");
    EXPECT_EQ(events, (std::vector<std::string>{"first", "end first", "second", "end second"}));
}

// The audio server ends and comes back: the recorder says there is no microphone while it is
// gone, says why a capture under way ended, and records from the new server at the next start.
TEST(PulseAudioInput, FollowsTheAudioServerThroughARestart) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    test::OwnAudioServer server;
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + server.socket()));
    // Started before the server: the microphone shows up once the server does.
    LinuxPermissionProbe probe;
    EXPECT_FALSE(probe.isGranted(PermissionKind::microphone));
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(probe.isGranted(PermissionKind::microphone));
    AudioRecorder recorder(std::make_unique<PulseAudioInput>());
    struct Run {
        std::atomic<int> buffers{0};
        std::atomic<bool> ended{false};
        std::optional<QString> failure; // read once ended
    };
    const auto record = [&](Run& run) {
        recorder.start([&run](const AudioBuffer&) { ++run.buffers; },
                       [&run](const std::optional<AudioInputError>& e) {
                           if (e) run.failure = e->message();
                           run.ended = true;
                       });
    };
    const auto recordsOnce = [&] {
        Run run;
        record(run);
        const bool heard = test::spinUntil([&] { return run.buffers > 0 || run.ended; });
        recorder.stop();
        EXPECT_TRUE(test::spinUntil([&] { return run.ended.load(); }));
        EXPECT_EQ(run.failure, std::nullopt);
        return heard && run.buffers > 0;
    };
    ASSERT_TRUE(recordsOnce());

    // Gone in the middle of a capture: the capture ends and says so.
    Run cut;
    record(cut);
    ASSERT_TRUE(test::spinUntil([&] { return cut.buffers > 0; }));
    server.end();
    ASSERT_TRUE(test::spinUntil([&] { return cut.ended.load(); }));
    EXPECT_TRUE(cut.failure.has_value());
    recorder.stop();

    // Gone at the next press.
    EXPECT_FALSE(recorder.hasInput());
    EXPECT_FALSE(probe.isGranted(PermissionKind::microphone));
    try {
        Run none;
        record(none);
        recorder.stop();
        ADD_FAILURE() << "a start without a server";
    } catch (const AudioRecorderError& e) {
        EXPECT_EQ(e.message(), "Nenhum microfone disponível.");
    }

    // Back: the next press records.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(recorder.hasInput());
    EXPECT_TRUE(probe.isGranted(PermissionKind::microphone));
    EXPECT_TRUE(recordsOnce()) << "after the restart";
}

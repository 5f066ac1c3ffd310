#include "speech/ListeningSession.h"

#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "platform/AudioInputError.h"
#include "platform/SpeechEngine.h"
#include "platform/linux/FileAudioInput.h"
#include "platform/linux/PocketsphinxEngine.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/TestEnvironment.h"
#include "support/fakes/FakeAudioInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

using namespace nolvea;

namespace {

std::unique_ptr<ListeningSession> over(const QString& recording) {
    auto input = std::make_unique<FileAudioInput>(recording, FileAudioInput::Pace::immediate);
    return std::make_unique<ListeningSession>(
        std::make_unique<AudioRecorder>(std::move(input)),
        std::make_unique<LiveTranscriber>(std::make_shared<PocketsphinxEngine>()));
}

// Hears how much audio it was given: its transcript is the number of frames.
class CountingEngine final : public SpeechEngine {
public:
    std::optional<QString> supportedLocale(const QString& id) override { return id; }
    std::unique_ptr<SpeechRecognizer> open(const QString&) override {
        return std::make_unique<Recognizer>();
    }

private:
    class Recognizer final : public SpeechRecognizer {
    public:
        AudioFormat format() const override { return {16000, 1, AudioFormat::Sample::int16}; }
        bool setVocabulary(const QStringList&) override { return false; }
        void start() override {}
        void process(const AudioBuffer& b, std::vector<SpeechResult>&) override {
            m_frames += b.frames();
        }
        void finish(std::vector<SpeechResult>& results) override {
            results.push_back({QString::number(m_frames), true});
        }

    private:
        qint64 m_frames = 0;
    };
};

QCoro::Task<> into(std::optional<QString>& out, QCoro::Task<QString> transcript) {
    out = co_await std::move(transcript);
}

struct OverAFakeMicrophone {
    test::FakeAudioInput::Log log;
    ListeningSession session{
        std::make_unique<AudioRecorder>(std::make_unique<test::FakeAudioInput>(log)),
        std::make_unique<LiveTranscriber>(std::make_shared<CountingEngine>())};

    OverAFakeMicrophone() {
        log.format = {16000, 1, AudioFormat::Sample::int16};
        log.holdStops = true; // the audio thread ends a capture when the test says
    }
    static AudioBuffer frames(int n) {
        return AudioBuffer::fromInt16(std::vector<qint16>(size_t(n), 0), 16000, 1);
    }
};

} // namespace

// The microphone's last buffers come after the stop, and may come after the next listening
// has begun: they belong to the listening that recorded them, whose transcript waits for them.
TEST(ListeningSession, TheLastBuffersOfAStoppedListeningReachItsOwnTranscript) {
    OverAFakeMicrophone mic;
    mic.session.start(QStringLiteral("pt-BR"), {});
    mic.log.tap(mic.frames(1024));
    mic.session.stop();
    std::optional<QString> first;
    auto firstDone = into(first, mic.session.finish());
    const auto firstTap = mic.log.tap;
    const auto firstEnd = mic.log.end;

    mic.session.start(QStringLiteral("pt-BR"), {});
    firstTap(mic.frames(500)); // the first capture's tail
    mic.log.tap(mic.frames(1024));
    EXPECT_FALSE(first) << "the transcript waits for the last buffer";
    firstEnd(std::nullopt);
    test::await(std::move(firstDone));
    EXPECT_EQ(first, QStringLiteral("1524"));

    mic.session.stop();
    mic.log.tap(mic.frames(3));
    test::FakeAudioInput::finish(mic.log, std::nullopt);
    EXPECT_EQ(test::await(mic.session.finish()), QStringLiteral("1027"));
}

// A microphone that would not open on the audio thread ends the listening under way with its
// message, and the transcript of a listening already stopped with its error.
TEST(ListeningSession, AMicrophoneThatWouldNotOpenIsSaid) {
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst);
        OverAFakeMicrophone mic;
        QStringList failures;
        mic.session.onFailure = [&](const QString& m) { failures << m; };
        mic.session.start(QStringLiteral("pt-BR"), {});
        if (stoppedFirst) {
            mic.session.stop();
            auto transcript = mic.session.finish();
            test::FakeAudioInput::finish(mic.log, AudioInputError(QStringLiteral("ocupado")));
            EXPECT_THROW(test::await(std::move(transcript)), AudioInputError);
            EXPECT_TRUE(failures.isEmpty()) << "no listening was under way";
        } else {
            test::FakeAudioInput::finish(mic.log, AudioInputError(QStringLiteral("ocupado")));
            ASSERT_TRUE(test::spinUntil([&] { return !failures.isEmpty(); }));
            EXPECT_EQ(failures, QStringList{QStringLiteral("ocupado")});
        }
    }
}

// A microphone that fails after it heard something (its audio server went away) is said at
// once, and what it heard is still transcribed.
TEST(ListeningSession, WhatAFailingMicrophoneHeardIsKept) {
    OverAFakeMicrophone mic;
    QStringList failures;
    mic.session.onFailure = [&](const QString& m) { failures << m; };
    mic.session.start(QStringLiteral("pt-BR"), {});
    mic.log.tap(mic.frames(2048));
    test::FakeAudioInput::finish(mic.log, AudioInputError(QStringLiteral("sem servidor")));
    ASSERT_TRUE(test::spinUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral("sem servidor")});
    EXPECT_EQ(test::await(mic.session.finish()), QStringLiteral("2048"));
}

// No device is said as such, before anything starts; a start tried anyway fails the same.
TEST(ListeningSession, NoInputDeviceIsSaidBeforeStarting) {
    auto session = over(test::home() + QStringLiteral("/nenhum-microfone.raw"));
    const auto missing = session->missingInput();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message(), QStringLiteral("Nenhum microfone disponível."));
    EXPECT_THROW(session->start(QStringLiteral("en-US"), {}), AudioRecorderError);
    EXPECT_FALSE(session->isRecording());
}

// Levels and the text so far reach the owner on the main thread; the transcript comes at the
// end.
TEST(ListeningSession, HearsTheRecordingAndTranscribesIt) {
    auto session = over(test::RecordedSpeech::goForwardPath());
    EXPECT_FALSE(session->missingInput());
    float loudest = 0;
    bool offThread = false;
    QString partial;
    session->onLevel = [&](float level) {
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        loudest = std::max(loudest, level);
    };
    session->onPartial = [&](const QString& text) {
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        partial = text;
    };
    session->start(QStringLiteral("en-US"), {});
    EXPECT_TRUE(session->isRecording());
    ASSERT_TRUE(test::spinUntil([&] { return partial.startsWith(QStringLiteral("go")); }, 60000));
    session->stop();
    EXPECT_FALSE(session->isRecording());
    EXPECT_EQ(test::await(session->finish()), QStringLiteral("go forward ten meters"));
    EXPECT_GT(loudest, 0.3f);
    EXPECT_FALSE(offThread);
}

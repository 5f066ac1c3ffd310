/*
 * Tests a speech server object that makes sure something answers on its port, launching a child
 * through the installed launch script when nothing does, then polling until it answers or its
 * polls run out. Callers that arrive during a start share its one launch and its single yes or no,
 * while status changes are emitted as they happen. Synthesis posts a JSON body to /v1/audio/speech
 * and accepts only a bounded audio answer, marking the voice as warmed on success. A stop ends
 * both the child and any start under way, and `ensureRunning` may be called again after any
 * failure.
 */
#include "speech/TTSServer.h"

#include "ai/LLMError.h"
#include "support/Async.h"
#include "support/BusyLoop.h"
#include "support/FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/PeakMemory.h"
#include "support/SpeechServerScript.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

using namespace nolvea;
using test::await;
using test::HttpResponse;
using test::SpeechServerScript;

namespace {

// A log that cannot be opened reads as empty, so tests that check its contents fail on the
// comparison rather than on the file.
QByteArray readLog() {
    QFile f(TTSServer::logPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The launch script one test installs is removed after every test, so the next test starts with no
// script unless it installs its own.
class TTSServerTest : public ::testing::Test {
protected:
    void TearDown() override { SpeechServerScript::remove(); }

    // A server object on a port of its own, polling quickly.
    std::unique_ptr<TTSServer> serverOn(quint16 port, int maxPolls = 240) {
        // At 20 ms between polls, the default 240 polls give a start about 4.8 s to answer; tests
        // that expect a failure pass fewer polls to end sooner.
        TTSServer::Options o;
        o.port = port;
        o.pollInterval = std::chrono::milliseconds(20);
        o.maxPolls = maxPolls;
        return std::make_unique<TTSServer>(o);
    }
};

} // namespace

// Something already answers GET / on the port, so the start ends ready without launching anything:
// no child and no launch recorded by the script.
TEST_F(TTSServerTest, AServerAlreadyListeningIsUsedWithoutAChild) {
    test::LoopbackServer http;
    http.on("GET", QStringLiteral("/"), HttpResponse::text("ok"));
    auto server = serverOn(http.port());
    EXPECT_TRUE(await(server->ensureRunning()));
    EXPECT_EQ(server->status(), TTSServer::Status::ready());
    EXPECT_FALSE(server->hasProcess());
    EXPECT_TRUE(SpeechServerScript::launches().isEmpty());
}

// Two callers while nothing runs: one child with the whole command line, both told yes; the
// log holds both of its output streams.
TEST_F(TTSServerTest, ConcurrentCallersShareOneLaunch) {
    SpeechServerScript::install(SpeechServerScript::Mode::serve);
    const quint16 port = SpeechServerScript::freePort();
    auto server = serverOn(port);
    QList<TTSServer::Status> seen;
    // Each status is recorded as it is emitted; seeing only starting then ready shows the two
    // callers caused one start, not two.
    QObject::connect(server.get(), &TTSServer::statusChanged, [&] { seen << server->status(); });
    // Both calls are made before either is awaited, so the second finds the first start under way
    // and joins it.
    auto first = server->ensureRunning();
    auto second = server->ensureRunning();
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_TRUE(await(std::move(second)));
    EXPECT_EQ(seen, (QList{TTSServer::Status::starting(), TTSServer::Status::ready()}));
    const QStringList launches = SpeechServerScript::launches();
    ASSERT_EQ(launches.size(), 1);
    // The launcher gets the package options and the server module, with the port appended as the
    // last argument.
    EXPECT_EQ(launches[0],
              QStringLiteral("--from mlx-audio[server] --with misaki --with phonemizer-fork --with "
                             "espeakng-loader --with num2words --with spacy --with mistral-common "
                             "mlx_audio.server --host 127.0.0.1 --port ") +
                  QString::number(port));
    // "starting" comes from the child's standard output and "to stderr" from its error stream, so
    // both streams reach the one log.
    EXPECT_TRUE(readLog().contains("starting"));
    EXPECT_TRUE(readLog().contains("to stderr"));
    // Ready and answering: no second launch.
    EXPECT_TRUE(await(server->ensureRunning()));
    // The count is still one, so a server that is ready and answering is reused rather than
    // launched again.
    EXPECT_EQ(SpeechServerScript::launches().size(), 1);

    // Synthesis through the launched server gives espeak-ng's WAV.
    const QByteArray wav =
        await(server->synthesize(QStringLiteral("Olá."), NeuralVoice::kokoroDora, 1.0));
    // The answer must be WAV data, and a successful synthesis marks its voice as warmed; a stop
    // below empties that set again.
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_TRUE(server->warmed().contains(NeuralVoice::kokoroDora));
    server->stop();
    EXPECT_EQ(server->status(), TTSServer::Status::stopped());
    EXPECT_TRUE(server->warmed().empty());
}

TEST_F(TTSServerTest, AChildThatExitsEndsTheWaitAtTheNextPoll) {
    // The log is filled with an earlier run's text first, so the exact comparison below shows it
    // is truncated when the child is launched.
    QFile old(TTSServer::logPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("an earlier run's long log\n");
    old.close();
    SpeechServerScript::install(SpeechServerScript::Mode::exitAtOnce);
    auto server = serverOn(SpeechServerScript::freePort());
    // The child exits at once, and the start ends failed with a message pointing at the log
    // instead of polling to the end.
    EXPECT_FALSE(await(server->ensureRunning()));
    EXPECT_EQ(server->status(), TTSServer::Status::failed(QStringLiteral(
                                    "O servidor de voz fechou — veja tts-server.log")));
    EXPECT_EQ(readLog(), QByteArray("starting\nto stderr\n")); // emptied at launch
}

TEST_F(TTSServerTest, NoAnswerAfterTheLastPollFails) {
    SpeechServerScript::install(SpeechServerScript::Mode::hang);
    // With only 5 polls of 20 ms, the hanging child lets the start fail fast; the child is still
    // kept afterwards, as `hasProcess` shows.
    auto server = serverOn(SpeechServerScript::freePort(), 5);
    EXPECT_FALSE(await(server->ensureRunning()));
    EXPECT_EQ(server->status(),
              TTSServer::Status::failed(QStringLiteral("O servidor de voz não respondeu")));
    EXPECT_TRUE(server->hasProcess());
}

// Without uv nothing is started: the status says what the neural voice needs. Once uv is
// there, the next call starts the server.
TEST_F(TTSServerTest, WithoutUvTheStartFailsAtOnceSayingWhatItNeeds) {
    // Skipped on a machine that has uv, since `launcher()` would then find it and the failure case
    // could not happen.
    if (SpeechServerScript::machineHasUv()) GTEST_SKIP() << "uv is installed on this machine";
    auto server = serverOn(SpeechServerScript::freePort());
    EXPECT_TRUE(TTSServer::launcher().isEmpty());
    EXPECT_FALSE(await(server->ensureRunning()));
    EXPECT_EQ(server->status(), TTSServer::Status::failed(QStringLiteral(
                                    "A voz neural precisa do uv, que não está instalado (pipx "
                                    "install uv)")));
    EXPECT_FALSE(server->hasProcess());

    // Installing the script makes `launcher()` non-empty, and the same server object now starts
    // successfully.
    SpeechServerScript::install(SpeechServerScript::Mode::serve);
    EXPECT_FALSE(TTSServer::launcher().isEmpty());
    EXPECT_TRUE(await(server->ensureRunning()));
    EXPECT_EQ(SpeechServerScript::launches().size(), 1);
    server->stop();
}

// A launch that fails ends the start at once with the system's reason, without polling.
TEST_F(TTSServerTest, ALaunchFailureEndsTheStartAtOnceWithItsReason) {
    SpeechServerScript::install(SpeechServerScript::Mode::serve); // uv is there, the program not
    TTSServer::Options o;
    o.port = SpeechServerScript::freePort();
    // An hour between polls means that if the start waited for a poll the test would hang, so a
    // prompt false proves the launch error alone ended it.
    o.program = QStringLiteral("/nonexistent/env");
    o.pollInterval = std::chrono::hours(1); // a poll would never end the test
    TTSServer server(o);
    EXPECT_FALSE(await(server.ensureRunning()));
    EXPECT_EQ(server.status().kind(), TTSServer::Status::Kind::failed);
    EXPECT_FALSE(server.status().message().isEmpty());
    // The message is the system's reason for the failed launch, not the text used when polls run
    // out.
    EXPECT_NE(server.status().message(), QStringLiteral("O servidor de voz não respondeu"));
    EXPECT_FALSE(server.hasProcess());
    // Failed is not final: the next call tries again.
    EXPECT_FALSE(await(server.ensureRunning()));
}

// A relaunch ends the child of the earlier start before it starts another.
TEST_F(TTSServerTest, ARelaunchEndsTheOldChildFirst) {
    SpeechServerScript::install(SpeechServerScript::Mode::hang);
    // Three polls make each start fail quickly while its child keeps hanging, leaving a child
    // behind after each start.
    auto server = serverOn(SpeechServerScript::freePort(), 3);
    EXPECT_FALSE(await(server->ensureRunning()));
    ASSERT_TRUE(test::spinUntil([] { return SpeechServerScript::launches().size() == 1; }));
    EXPECT_FALSE(await(server->ensureRunning()));
    ASSERT_TRUE(test::spinUntil([] { return SpeechServerScript::launches().size() == 2; }));
    // Exactly one hanging child is left.
    EXPECT_TRUE(test::spinUntil([&] {
        // `pgrep -c -P` counts this test process's direct children; a count of one after two
        // launches shows the first child was ended before the second began.
        QProcess p;
        p.start(QStringLiteral("pgrep"), {QStringLiteral("-c"), QStringLiteral("-P"),
                                          QString::number(QCoreApplication::applicationPid())});
        p.waitForFinished();
        return p.readAllStandardOutput().trimmed() == "1";
    }));
    server->stop();
    EXPECT_FALSE(server->hasProcess());
}

TEST_F(TTSServerTest, SpeedIsSentForTheKokoroVoicesOnly) {
    struct Case {
        NeuralVoice voice;
        bool speed;
        const char* model;
    } cases[] = {
        {NeuralVoice::kokoroAlex, true, "mlx-community/Kokoro-82M-bf16"},
        {NeuralVoice::kokoroDora, true, "mlx-community/Kokoro-82M-bf16"},
        {NeuralVoice::voxtralMale, false, "mlx-community/Voxtral-4B-TTS-2603-mlx-4bit"},
        {NeuralVoice::voxtralFemale, false, "mlx-community/Voxtral-4B-TTS-2603-mlx-4bit"},
        {NeuralVoice::qwenJarvis, false, "mlx-community/Qwen3-TTS-12Hz-1.7B-VoiceDesign-8bit"}};
    // For each voice the body names its model, the input text and WAV as the format; only the
    // Kokoro voices carry the 1.25 speed.
    for (const auto& c : cases) {
        const QJsonObject body =
            QJsonDocument::fromJson(TTSServer::requestBody(QStringLiteral("Oi"), c.voice, 1.25))
                .object();
        EXPECT_EQ(body.contains(QStringLiteral("speed")), c.speed);
        if (c.speed) {
            EXPECT_EQ(body[QStringLiteral("speed")].toDouble(), 1.25);
        }
        EXPECT_EQ(body[QStringLiteral("model")].toString(), QString::fromUtf8(c.model));
        EXPECT_EQ(body[QStringLiteral("input")].toString(), QStringLiteral("Oi"));
        EXPECT_EQ(body[QStringLiteral("response_format")].toString(), QStringLiteral("wav"));
    }
    // Even with empty text, the Kokoro voice's body carries its voice name and language code.
    const QJsonObject alex =
        QJsonDocument::fromJson(TTSServer::requestBody({}, NeuralVoice::kokoroAlex, 1)).object();
    EXPECT_EQ(alex[QStringLiteral("voice")].toString(), QStringLiteral("pm_alex"));
    EXPECT_EQ(alex[QStringLiteral("lang_code")].toString(), QStringLiteral("p"));
}

TEST_F(TTSServerTest, SynthesisAcceptsOnlyAnAnswerOfAudio) {
    test::LoopbackServer http;
    auto server = serverOn(http.port());
    const QByteArray wav = SpeechServerScript::espeakWav(QStringLiteral("Bom dia."));
    // The real WAV must be longer than the 44-byte body below, which is refused even with status
    // 200.
    ASSERT_GT(wav.size(), 45);
    http.enqueue("POST", QStringLiteral("/v1/audio/speech"),
                 {200, {{"Content-Type", "audio/wav"}}, wav});
    EXPECT_EQ(await(server->synthesize(QStringLiteral("Bom dia."), NeuralVoice::voxtralMale, 1.0)),
              wav);
    const auto request = http.lastRequest();
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object()[QStringLiteral("voice")].toString(),
              QStringLiteral("pt_male"));
    EXPECT_TRUE(server->warmed().contains(NeuralVoice::voxtralMale));

    struct Case {
        int status;
        QByteArray body;
        // A 500 body of 15 + 300 characters keeps 15 + 185 = 200 in the error, so error bodies are
        // cut to 200 characters; the 44-byte body is short enough to be kept whole.
        QString body200; // what the error keeps of the body
    } cases[] = {
        {200, QByteArray(44, 'x'), QString(44, QLatin1Char('x'))},
        {500, "modelo ausente " + QByteArray(300, 'y'),
         QStringLiteral("modelo ausente ") + QString(185, QLatin1Char('y'))},
    };
    for (const auto& c : cases) {
        http.enqueue("POST", QStringLiteral("/v1/audio/speech"), {c.status, {}, c.body});
        try {
            await(server->synthesize(QStringLiteral("x"), NeuralVoice::qwenJarvis, 1.0));
            FAIL() << "no error";
        } catch (const LLMError& e) {
            EXPECT_EQ(e.kind(), LLMError::Kind::http);
            EXPECT_EQ(e.subject(), QStringLiteral("A voz neural"));
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.body(), c.body200);
        }
    }
    // A synthesis that ended in an error never marks its voice as warmed.
    EXPECT_FALSE(server->warmed().contains(NeuralVoice::qwenJarvis));
}

// Whatever answers on the port is read within bounds, however fast it sends: its status is
// taken from the head alone, and audio past the cap is refused. The memory this process takes
// meanwhile stays small.
TEST_F(TTSServerTest, AFloodOnThePortIsHeldToItsBounds) {
    // The flood answers with status 200, an audio content type and "RIFF", then keeps sending; the
    // ping still succeeds because only the head of the answer is read.
    test::FloodServer flood({200, "Content-Type: audio/wav\r\n", "RIFF"});
    auto server = serverOn(flood.port());
    const test::BusyLoop busy;
    const test::PeakMemory memory;
    EXPECT_TRUE(await(server->ensureRunning()));
    EXPECT_FALSE(server->hasProcess());
    try {
        await(server->synthesize(QStringLiteral("Olá."), NeuralVoice::kokoroAlex, 1.0));
        ADD_FAILURE() << "no error";
    } catch (const LLMError& e) {
        // The audio is refused past its cap of 32 MB with this message, rather than being read to
        // the end.
        EXPECT_EQ(e.message(),
                  QStringLiteral("A voz neural mandou uma resposta grande demais (mais de 32 MB)"));
    }
    EXPECT_FALSE(flood.overran());
    if (test::PeakMemory::measures()) {
        // 64 << 20 is 64 MiB; the memory check runs only where `PeakMemory` can measure, and the
        // growth in MiB is printed on failure.
        EXPECT_LT(memory.grown(), 64 << 20) << (memory.grown() >> 20) << " MiB";
    }
    EXPECT_FALSE(server->warmed().contains(NeuralVoice::kokoroAlex));
    // Prints the memory growth next to the number of bytes the flood sent.
    memory.print("neural voice", flood.bytesSent());
}

TEST_F(TTSServerTest, WarmSpeaksOnceAndOnlyForANewVoice) {
    test::LoopbackServer http;
    http.on("GET", QStringLiteral("/"), HttpResponse::text("ok"));
    http.on("POST", QStringLiteral("/v1/audio/speech"),
            {200, {}, SpeechServerScript::espeakWav(QStringLiteral("Olá."))});
    auto server = serverOn(http.port());
    // Warming sends one synthesis of "Olá." in the background; the test spins until the voice
    // shows up as warmed.
    server->warm(NeuralVoice::kokoroAlex);
    ASSERT_TRUE(
        test::spinUntil([&] { return server->warmed().contains(NeuralVoice::kokoroAlex); }));
    EXPECT_EQ(QJsonDocument::fromJson(http.lastRequest().body)
                  .object()[QStringLiteral("input")]
                  .toString(),
              QStringLiteral("Olá."));
    server->warm(NeuralVoice::kokoroAlex);
    // Events are processed so that any request a second warm queued would have gone out before the
    // count; one request shows an already warmed voice is skipped.
    QCoreApplication::processEvents();
    EXPECT_EQ(http.count(QStringLiteral("/v1/audio/speech")), 1);
}

TEST_F(TTSServerTest, StopWithoutAChild) {
    // A default server with no child can still be stopped, and `description()` gives the kind
    // name, with a failure's message in parentheses.
    TTSServer server;
    server.stop();
    EXPECT_EQ(server.status(), TTSServer::Status::stopped());
    EXPECT_EQ(server.status().description(), QStringLiteral("stopped"));
    EXPECT_EQ(TTSServer::Status::failed(QStringLiteral("x")).description(),
              QStringLiteral("failed(x)"));
}

// A stop while the first ping is on its way: the answer that comes after it changes nothing.
TEST_F(TTSServerTest, AStopDuringTheFirstPingIsNotUndoneByItsAnswer) {
    test::LoopbackServer http;
    HttpResponse slow = HttpResponse::text("ok");
    // The ping answer is held back for 300 ms, and the stop is called only once the request has
    // arrived, so the stop lands while the ping is in flight.
    slow.delayMs = 300;
    http.on("GET", QStringLiteral("/"), slow);
    auto server = serverOn(http.port());
    auto starting = server->ensureRunning();
    ASSERT_TRUE(http.waitForRequests(1));
    server->stop();
    // The late "ok" does not revive the start: it resolves false and the status stays stopped.
    EXPECT_FALSE(await(std::move(starting)));
    EXPECT_EQ(server->status(), TTSServer::Status::stopped());
}

// A stop ends the start under way: its callers hear no at once, and the next call does not
// join the stopped start but launches afresh.
TEST_F(TTSServerTest, AStopEndsTheStartAndTheNextCallStartsAfresh) {
    SpeechServerScript::install(SpeechServerScript::Mode::hang);
    auto server = serverOn(SpeechServerScript::freePort());
    auto first = server->ensureRunning();
    auto joined = server->ensureRunning();
    ASSERT_TRUE(test::spinUntil([] { return SpeechServerScript::launches().size() == 1; }));
    server->stop();
    // The stop settles the joined caller at once, before any await runs the loop.
    EXPECT_TRUE(joined.isReady());
    EXPECT_FALSE(await(std::move(joined)));

    // With a serving script installed, the next call launches a second child instead of joining
    // the stopped start; the first caller also heard no.
    SpeechServerScript::install(SpeechServerScript::Mode::serve);
    EXPECT_TRUE(await(server->ensureRunning()));
    EXPECT_EQ(server->status(), TTSServer::Status::ready());
    EXPECT_EQ(SpeechServerScript::launches().size(), 2);
    EXPECT_FALSE(await(std::move(first)));
    server->stop();
}

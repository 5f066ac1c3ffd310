// The speech-server self-test of the real program, with a stand-in server that speaks the
// server's protocol through espeak-ng. The program's server listens on its fixed port, so the
// cases run one after the other in one test, in a network of their own.

#include "DevRun.h"
#include "OwnNetwork.h"
#include "app/SelfTest.h"
#include "speech/TTSServer.h"
#include "support/Async.h"
#include "support/SpeechServerScript.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace nolvea;
using test::runNolvea;
using test::SpeechServerScript;

namespace {

test::DevRun runAlone(const QStringList& args) {
    static const QStringList wrapper = test::ownNetwork();
    return runNolvea(args, QProcessEnvironment::systemEnvironment(), {}, wrapper);
}

} // namespace

TEST(SpeechSelfTest, MeasuresThreeVoicesOrSaysWhyTheServerDidNotStart) {
    // Without uv nothing runs, so no log tells of this run: only the reason is given, and a
    // log an earlier run left is not pointed at.
    if (!SpeechServerScript::machineHasUv()) {
        SpeechServerScript::remove();
        QFile earlier(TTSServer::logPath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("servidor de outra vez\n");
        earlier.close();
        const test::DevRun missing = runAlone({"--selftest-tts", "Olá."});
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.lines, QStringList({"ERRO: servidor de voz não subiu (failed(" +
                                              TTSServer::launcherMissingMessage() + "))"}));
    }

    // A server that ends at once: one line with its state and where its log is.
    SpeechServerScript::install(SpeechServerScript::Mode::exitAtOnce);
    const test::DevRun failed = runAlone({"--selftest-tts", "Olá."});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.lines,
              QStringList({"ERRO: servidor de voz não subiu (failed(O servidor de voz fechou — "
                           "veja tts-server.log)) — veja " +
                           TTSServer::logPath()}));

    SpeechServerScript::install(SpeechServerScript::Mode::serve);
    const test::DevRun run =
        runAlone({"--selftest-tts", "Primeira frase, curta. **Segunda** frase aqui!"});
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 5) << run.output().toStdString();
    EXPECT_TRUE(
        QRegularExpression("^servidor pronto em \\d+\\.\\ds$").match(run.lines[0]).hasMatch())
        << run.lines[0].toStdString();
    const QStringList labels{"Alex · Kokoro (masculina)", "Voxtral masculina",
                             "Mordomo · Qwen3 (estilo JARVIS)"};
    for (int i = 0; i < 3; ++i) {
        const auto m = QRegularExpression("^(.*): começa a falar em \\d+\\.\\ds · silêncio total "
                                          "entre frases \\d+\\.\\ds · fala total (\\d+\\.\\d)s$")
                           .match(run.lines[1 + i]);
        ASSERT_TRUE(m.hasMatch()) << run.lines[1 + i].toStdString();
        EXPECT_EQ(m.captured(1), labels[i]);
        // Two sentences spoken by espeak-ng last well over a second.
        EXPECT_GT(m.captured(2).toDouble(), 1.0) << run.lines[1 + i].toStdString();
    }
    EXPECT_EQ(run.lines[4], "trechos: «Primeira frase, curta.» | «Segunda frase aqui!»");
    SpeechServerScript::remove();
}

namespace {

int childCount() {
    QProcess pgrep;
    pgrep.start("pgrep", {"-c", "-P", QString::number(QCoreApplication::applicationPid())});
    pgrep.waitForFinished();
    return pgrep.readAllStandardOutput().trimmed().toInt();
}

} // namespace

// A server that was launched but never answered is stopped with the failed test, not left
// running after it.
TEST(SpeechSelfTest, AServerThatNeverAnsweredIsStoppedToo) {
    SpeechServerScript::install(SpeechServerScript::Mode::hang);
    TTSServer::Options options;
    options.port = SpeechServerScript::freePort();
    options.pollInterval = std::chrono::milliseconds(20);
    options.maxPolls = 3;
    TTSServer server(options);
    EXPECT_FALSE(test::await(SelfTest::tts(server, "Olá.")));
    EXPECT_FALSE(server.hasProcess());
    EXPECT_TRUE(test::spinUntil([] { return childCount() == 0; }));
    SpeechServerScript::remove();
}

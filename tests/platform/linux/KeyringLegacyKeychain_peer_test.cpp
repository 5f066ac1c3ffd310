#include "platform/linux/KeyringLegacyKeychain.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <vector>

using namespace nolvea;

namespace {

// A real keyring daemon on the session bus, unlocked with a throwaway password, that lives
// exactly as long as the test: it takes the bus name from any daemon started before (one an
// earlier request started, locked) and gives it up at the end. A daemon left running would
// outlive the test's home, and the next one could not take its place.
class KeyringDaemon {
public:
    bool start() {
        m_daemon.start("gnome-keyring-daemon",
                       {"--replace", "--foreground", "--unlock", "--components=secrets"});
        if (!m_daemon.waitForStarted(5000)) return false;
        m_daemon.write("test-password");
        m_daemon.closeWriteChannel();
        // It prints its environment once it runs; the bus name is its from then on.
        QByteArray said;
        while (!said.contains("GNOME_KEYRING_CONTROL=") && m_daemon.waitForReadyRead(10000))
            said += m_daemon.readAllStandardOutput();
        if (!said.contains("GNOME_KEYRING_CONTROL=")) return false;
        // It says so before the bus name is its own; a request sent in between would have the
        // bus start another daemon, a locked one, that keeps the name.
        return test::spinUntil([this] {
            const auto owner = QDBusConnection::sessionBus().interface()->servicePid(
                QStringLiteral("org.freedesktop.secrets"));
            return owner.isValid() && qint64(owner.value()) == m_daemon.processId();
        });
    }
    ~KeyringDaemon() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
        m_daemon.waitForFinished();
        forgetSession();
    }

private:
    // The keychain library's secret-service client keeps, for the whole process, the session
    // it opened with the first daemon it met; with that daemon gone every later call fails.
    // Dropping it lets the next daemon (the next test, or a repeat) be met afresh.
    static void forgetSession() {
        void* secret = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!secret) return; // not loaded: the library talks to the daemon some other way
        using Disconnect = void (*)();
        if (auto disconnect =
                reinterpret_cast<Disconnect>(dlsym(secret, "secret_service_disconnect")))
            disconnect();
        dlclose(secret);
    }

    QProcess m_daemon;
};

bool store(const QString& service, const QString& account, const QString& secret) {
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(account);
    job.setTextData(secret);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

TEST(KeyringLegacyKeychain, ReadsWhatTheKeyringHolds) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) NOLVEA_MISSING("a session bus");
    KeyringDaemon daemon;
    ASSERT_TRUE(daemon.start());
    // The login collection exists once the daemon has read the password.
    ASSERT_TRUE(test::spinUntil([] { return store("Falantorix", "apikey.openAI", "sk-olá"); }));
    KeyringLegacyKeychain keychain;
    // The answer comes through the event loop the caller already runs, not a loop of its own.
    auto reading = keychain.read("Falantorix", "apikey.openAI");
    EXPECT_FALSE(reading.isReady());
    EXPECT_EQ(test::await(std::move(reading)), "sk-olá");
    EXPECT_EQ(test::await(keychain.read("Falantorix", "apikey.groq")), "");
    EXPECT_EQ(test::await(keychain.read("Outro", "apikey.openAI")), "");
}

TEST(KeyringLegacyKeychain, NoSecretServiceReadsAsNothing) {
    // The process keeps the session bus it connected to first: the read without one runs in
    // a fresh copy of this program.
    if (qEnvironmentVariableIsSet("NOLVEA_TEST_NO_BUS")) {
        KeyringLegacyKeychain keychain;
        EXPECT_EQ(test::await(keychain.read("Falantorix", "apikey.openAI")), "");
        return;
    }
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NOLVEA_TEST_NO_BUS", "1");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + test::home() + "/no-bus");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=KeyringLegacyKeychain.NoSecretServiceReadsAsNothing"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
}

// A session whose secret service cannot start (here it fails two seconds after the bus started
// it; a keyring daemon whose home has no folders yet never takes its name, and the answer comes
// with the D-Bus time-out, 25 s on): the read gives up at its own limit first, and the keychain
// library's late answer must still find its job. A freed job used to be read by that answer,
// which crashed the program once its memory served again.
TEST(KeyringLegacyKeychain, ALateAnswerFromADeadSecretServiceFindsItsJob) {
    if (qEnvironmentVariableIsSet("NOLVEA_TEST_DEAD_KEYRING")) {
        ManualClock clock;
        Clock::install(&clock);
        KeyringLegacyKeychain keychain;
        auto reading = keychain.read("Falantorix", "apikey.openAI");
        // Given up once the bus has started the service for it.
        const QString started = qEnvironmentVariable("NOLVEA_TEST_DEAD_KEYRING") + "/iniciado";
        ASSERT_TRUE(test::spinUntil([&] { return QFile::exists(started); }));
        clock.advance(KeyringLegacyKeychain::answerLimit);
        EXPECT_EQ(test::await(std::move(reading)), "");
        Clock::install(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Whatever was freed serves again, filled with what no pointer holds.
        std::vector<std::unique_ptr<char[]>> reused;
        for (int round = 0; round < 64; ++round)
            for (std::size_t size = 16; size <= 512; size += 8) {
                reused.push_back(std::make_unique<char[]>(size));
                std::memset(reused.back().get(), 0xA5, size);
            }
        // A second read waits for the same start; its answer comes after the first one's.
        QKeychain::ReadPasswordJob later("Falantorix");
        later.setAutoDelete(false);
        later.setKey("apikey.openAI");
        QEventLoop loop;
        QObject::connect(&later, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        later.start();
        loop.exec();
        EXPECT_NE(later.error(), QKeychain::NoError);
        QCoreApplication::processEvents();
        return;
    }
    QTemporaryDir bus;
    ASSERT_TRUE(bus.isValid());
    ASSERT_TRUE(QDir(bus.path()).mkpath("servicos"));
    QFile service(bus.filePath("servicos/org.freedesktop.secrets.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sh -c 'touch " +
                  QFile::encodeName(bus.path()) + "/iniciado; sleep 2; exit 1'\n");
    service.close();
    QFile config(bus.filePath("sessao.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" +
                 QFile::encodeName(bus.path()) + R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" +
                 QFile::encodeName(bus.filePath("servicos")) + R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    config.close();

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NOLVEA_TEST_DEAD_KEYRING", bus.path());
    env.insert("HOME", test::home() + "/pastas-por-criar");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        "dbus-run-session",
        {"--config-file=" + config.fileName(), "--", QCoreApplication::applicationFilePath(),
         "--gtest_filter=KeyringLegacyKeychain.ALateAnswerFromADeadSecretServiceFindsItsJob"});
    ASSERT_TRUE(child.waitForFinished(90000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAll().constData();
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
}

} // namespace

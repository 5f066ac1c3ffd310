// A hotkey press reads the focused text over the accessibility bus. A bus that cannot be used
// gives no text, and the press goes on: the reading runs in a program of its own here, so that
// a reader that ends its process shows as a failure instead of ending the tests.
#include "support/Async.h"
#include "support/BusConfig.h"
#include "support/ChildProcess.h"
#include "support/Missing.h"
#include "support/ProcessState.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

using namespace nolvea;

namespace {

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kReader = QStringLiteral(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_focused_text");

// Away from the display: the launcher would otherwise announce its bus on the X screen the
// other tests share, and the reader would find that bus there.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    return env;
}

// A session bus of the test's own with the accessibility bus launcher on it.
class PrivateSession : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<ChildProcess> bus;
    std::unique_ptr<ChildProcess> launcher;
    QString address;
    QProcessEnvironment env = withoutDisplay();

    void SetUp() override {
        if (!QFileInfo(kLauncher).isExecutable())
            NOLVEA_MISSING("at-spi-bus-launcher (at-spi2-core)");
        ChildProcess::Setup daemon;
        daemon.program = QStringLiteral("dbus-daemon");
        const QString config = test::writeBusConfig(folder.path());
        ASSERT_FALSE(config.isEmpty());
        daemon.arguments = {"--config-file=" + config, "--nofork", "--print-address"};
        daemon.environment = env;
        bus = std::make_unique<ChildProcess>(std::move(daemon));
        QByteArray printed;
        bus->onOutput([&printed](const QByteArray& bytes) { printed += bytes; });
        test::await(bus->start());
        ASSERT_TRUE(test::spinUntil([&] { return printed.contains('\n'); }));
        bus->onOutput(nullptr);
        address = QString::fromUtf8(printed).trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

        ChildProcess::Setup a11y;
        a11y.program = kLauncher;
        a11y.arguments = {"--launch-immediately"};
        a11y.environment = env;
        a11y.output = ChildProcess::Output::discard;
        launcher = std::make_unique<ChildProcess>(std::move(a11y));
        test::await(launcher->start());
        QDBusConnection connection = QDBusConnection::connectToBus(address, "atspi-test");
        ASSERT_TRUE(test::spinUntil([&] {
            return connection.isConnected() &&
                   connection.interface()->isServiceRegistered("org.a11y.Bus").value();
        }));
        QDBusConnection::disconnectFromBus("atspi-test");
    }

    void TearDown() override {
        for (auto* child : {launcher.get(), bus.get()}) {
            if (!child || !child->isRunning()) continue;
            ::kill(pid_t(child->processId()), SIGCONT);
            child->stop();
            test::await(child->finished());
        }
    }

    // What the reader prints, or how it ended when it did not end well.
    std::string readerSays(const QProcessEnvironment& readerEnv) {
        ChildProcess::Setup setup;
        setup.program = kReader;
        setup.environment = readerEnv;
        const ChildProcess::Exit exit = test::await(ChildProcess::run(std::move(setup)));
        if (exit.signalled || exit.status != 0)
            return "ended with " + std::to_string(exit.status) +
                   (exit.signalled ? " (signal)" : "");
        return exit.out.trimmed().toStdString();
    }
};

TEST_F(PrivateSession, ABusThatCannotBeUsedGivesNoTextAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        QString busAddress; // AT_SPI_BUS_ADDRESS for the reader
        bool stopLauncher;
    };
    // In this order: the launcher stays stopped.
    const Case cases[] = {
        {"the bus answers with an address that leads nowhere",
         "unix:path=" + test::home() + "/nenhum-barramento", false},
        {"the bus is registered but stopped", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stopLauncher) {
            ASSERT_EQ(::kill(pid_t(launcher->processId()), SIGSTOP), 0);
            ASSERT_TRUE(
                test::spinUntil([&] { return test::processState(launcher->processId()) == 'T'; }));
        }
        QProcessEnvironment readerEnv = env;
        if (!c.busAddress.isEmpty())
            readerEnv.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), c.busAddress);
        EXPECT_EQ(readerSays(readerEnv), "nada");
    }
}

} // namespace

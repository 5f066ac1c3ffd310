/*
 * Tests run PackageKitVoiceInstaller against InstallerPeer, a QDBusVirtualObject that takes the
 * PackageKit service name on its own session-bus connection. The peer records the last call and
 * answers with a plain reply, with a chosen D-Bus error, or by leaving without an answer.
 * installAndWait starts an install and spins the event loop until the done callback runs, and it
 * checks that the callback runs only once. The cases check how each answer turns into a
 * VoiceInstallError and its detail, and which method and arguments the installer sends.
 */
#include "platform/linux/PackageKitVoiceInstaller.h"

#include "support/Async.h"
#include "support/Missing.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

const QString kService = QStringLiteral("org.freedesktop.PackageKit");
const QString kPath = QStringLiteral("/org/freedesktop/PackageKit");

// A software installer on the session bus, on a connection of its own, that answers each
// install as the test tells it.
class InstallerPeer final : public QDBusVirtualObject {
public:
    // An empty errorName sends a plain reply; any other name sends an error reply with that name
    // and errorText.
    QString errorName; // empty: the install succeeds
    QString errorText;
    bool leaveWithoutAnswer = false;
    QDBusMessage last;

    // A named connection of its own lets leave() drop the service name by closing just this
    // connection, while the default session connection stays open.
    InstallerPeer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)) {
        m_bus->registerVirtualObject(kPath, this);
        m_bus->registerService(kService);
    }
    ~InstallerPeer() override { leave(); }

    // Closes the connection: the bus answers what is still pending for us.
    void leave() {
        // m_bus is empty after the first call, so the queued leave and the later call from the
        // destructor do nothing a second time.
        if (!m_bus) return;
        m_bus->unregisterObject(kPath);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(kName);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        last = message;
        // No reply is sent, so the call stays pending. Leaving is queued instead of done here,
        // inside the delivery of this message. Once the connection closes, the bus answers the
        // pending call, and the second test expects that answer to read as failed.
        if (leaveWithoutAnswer) {
            QMetaObject::invokeMethod(
                this, [this] { leave(); }, Qt::QueuedConnection);
            return true;
        }
        connection.send(errorName.isEmpty() ? message.createReply()
                                            : message.createErrorReply(errorName, errorText));
        return true;
    }

private:
    static inline const QString kName = QStringLiteral("installer-peer");
    std::optional<QDBusConnection> m_bus;
};

std::optional<VoiceInstallFailure> installAndWait(PackageKitVoiceInstaller& installer,
                                                  const QStringList& packages) {
    bool done = false;
    std::optional<VoiceInstallFailure> result;
    installer.install(packages, [&](std::optional<VoiceInstallFailure> failure) {
        EXPECT_FALSE(done) << "done runs once";
        done = true;
        result = failure;
    });
    // If the 10-second wait runs out, result stays nullopt, which would read as success, but this
    // EXPECT has already failed the test.
    EXPECT_TRUE(test::spinUntil([&] { return done; }, 10000));
    return result;
}

bool onSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

// The installer is asked through PackageKit's session interface, and each of its answers
// becomes what the person is told.
TEST(PackageKitVoiceInstaller, AsksTheSessionsInstallerAndReadsItsAnswer) {
    if (!onSessionBus()) NOLVEA_MISSING("a session bus");
    using E = VoiceInstallError;
    struct Case {
        const char* name;
        QString errorName;
        QString errorText;
        std::optional<E> error;
        QString detail;
    };
    // Cancelled maps to declined with no detail, and Modify.Failed maps to failed with the peer's
    // text as detail. A missing interface means noInstaller, while any other bus error such as
    // NoMemory is failed with empty detail.
    const QList<Case> cases{
        {"installed", {}, {}, std::nullopt, {}},
        {"declined", "org.freedesktop.PackageKit.Modify.Cancelled", "Cancelado", E::declined, {}},
        {"failed", "org.freedesktop.PackageKit.Modify.Failed", "Pacote não encontrado", E::failed,
         "Pacote não encontrado"},
        {"no such interface",
         "org.freedesktop.DBus.Error.UnknownInterface",
         "nope",
         E::noInstaller,
         {}},
        {"the bus's own failure",
         "org.freedesktop.DBus.Error.NoMemory",
         "Out of memory",
         E::failed,
         {}},
    };
    for (const Case& c : cases) {
        InstallerPeer peer;
        peer.errorName = c.errorName;
        peer.errorText = c.errorText;
        PackageKitVoiceInstaller installer;
        // The installer learns that the service is present only after a bus round trip, so the
        // test polls isAvailable before it installs.
        ASSERT_TRUE(test::spinUntil([&] { return installer.isAvailable(); }, 5000)) << c.name;
        const auto failure = installAndWait(installer, {"mbrola-br1", "mbrola-br4"});
        EXPECT_EQ(failure ? std::optional(failure->error) : std::nullopt, c.error) << c.name;
        if (failure) {
            EXPECT_EQ(failure->detail, c.detail) << c.name;
        }

        EXPECT_EQ(peer.last.interface(), "org.freedesktop.PackageKit.Modify2");
        EXPECT_EQ(peer.last.member(), "InstallPackageNames");
        const auto args = peer.last.arguments();
        // The test checks three of the four arguments: the package names, an interaction string
        // that includes show-confirm-install, and the program's desktop file name. The fourth
        // argument goes unchecked.
        ASSERT_EQ(args.size(), 4);
        EXPECT_EQ(args[0].toStringList(), QStringList({"mbrola-br1", "mbrola-br4"}));
        EXPECT_TRUE(args[1].toString().contains("show-confirm-install"));
        EXPECT_EQ(args[2].toString(), "nolvea.desktop");
    }
}

TEST(PackageKitVoiceInstaller, NoInstallerOrOneThatLeavesIsToldApart) {
    if (!onSessionBus()) NOLVEA_MISSING("a session bus");
    {
        PackageKitVoiceInstaller installer;
        ASSERT_TRUE(test::spinUntil([&] { return !installer.isAvailable(); }, 5000));
        const auto failure = installAndWait(installer, {"mbrola-br1"});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, VoiceInstallError::noInstaller);
    }
    // A peer that takes the call and then goes away must give failed, not noInstaller, together
    // with the download message.
    InstallerPeer peer;
    peer.leaveWithoutAnswer = true;
    PackageKitVoiceInstaller installer;
    const auto failure = installAndWait(installer, {"mbrola-br1"});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, VoiceInstallError::failed);
    EXPECT_EQ(failure->message(), "Não foi possível baixar as vozes.");
}

} // namespace

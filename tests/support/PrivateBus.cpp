/*
 * Starts a private dbus-daemon from a generated config in a temporary folder and reads the bus
 * address it prints. It hands out uniquely named connections to that bus and closes them before
 * stopping the daemon.
 */
#include "support/PrivateBus.h"

#include "support/Async.h"
#include "support/BusConfig.h"

#include <QUuid>

namespace nolvea::test {

PrivateBus::PrivateBus()
    : m_daemon(std::make_unique<QProcess>()) {
    const QString config = m_folder.isValid() ? writeBusConfig(m_folder.path()) : QString();
    // Without a folder or config, the address stays empty and isReady reports false.
    if (config.isEmpty()) return;
    m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon->waitForStarted(30000)) return;
    QByteArray out;
    spinUntil(
        [&] {
            out += m_daemon->readAllStandardOutput();
            return out.contains('\n') || m_daemon->state() == QProcess::NotRunning;
        },
        30000);
    // --print-address=1 writes the address to standard output; only its first line is used.
    m_address = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
}

PrivateBus::~PrivateBus() {
    // Connections are closed first; a daemon still running after terminate is killed.
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon->terminate();
    if (!m_daemon->waitForFinished(10000)) m_daemon->kill();
    m_daemon->waitForFinished(10000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    // Names are per process: two buses of one test must not share one.
    const QString unique = name + QUuid::createUuid().toString(QUuid::Id128);
    m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

} // namespace nolvea::test

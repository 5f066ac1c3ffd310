#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nolvea::test {

// A D-Bus session bus of the test's own (dbus-daemon, as dbus-run-session starts one), so that
// a service it claims a well-known name for meets no other test's. It starts no service on
// demand: a name no test claims stays absent, whatever the desktop has installed. Ends with the
// object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool isReady() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of this process to the bus, one per `name`.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace nolvea::test

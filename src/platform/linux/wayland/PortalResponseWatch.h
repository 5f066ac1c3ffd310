#pragma once

#include "platform/linux/wayland/PortalRequest.h"
#include "support/Promise.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace nolvea {

// Waits for the answer of one portal request object: its `Response` signal, the portal
// leaving the bus, or the end of the patience. Settles its promise once.
class PortalResponseWatch final : public QObject {
    Q_OBJECT

public:
    explicit PortalResponseWatch(QDBusConnection bus);
    ~PortalResponseWatch() override;

    // Listens at `requestPath` (again, when the portal named another path than expected).
    void listen(const QString& requestPath);
    void settle(PortalResponse response);
    // Asks the portal to close the request (its dialog goes away).
    void close();

    Promise<PortalResponse> answer;

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);

private:
    void stopListening();

    QDBusConnection m_bus;
    QString m_path;
};

} // namespace nolvea

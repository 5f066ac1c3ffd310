#pragma once

#include "platform/PhoneMessages.h"

#include <QDBusConnection>

namespace nolvea {

// Texts sent through the person's phone by KDE Connect's daemon (kdeconnectd), over its D-Bus
// interface on the session bus: the first paired phone in reach whose SMS plugin is loaded
// sends it. The daemon's versions take the message in three forms; the one the phone's SMS
// object declares is used.
class KdeConnectMessages final : public PhoneMessages {
public:
    explicit KdeConnectMessages(QDBusConnection bus = QDBusConnection::sessionBus());

    QString appName() const override { return QStringLiteral("KDE Connect"); }
    QCoro::Task<void> send(QString to, QString text) override;

private:
    QDBusConnection m_bus;
};

} // namespace nolvea

#pragma once

#include "platform/DesktopNotifications.h"

#include <QDBusConnection>

namespace nolvea {

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). A reminder stays until the person dismisses it.
class FreedesktopNotifications final : public DesktopNotifications {
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<void> show(QString title, QString body) override;

private:
    QDBusConnection m_bus;
};

} // namespace nolvea

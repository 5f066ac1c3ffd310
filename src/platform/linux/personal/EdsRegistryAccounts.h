#pragma once

#include "platform/CalendarAccounts.h"
#include "platform/linux/personal/EdsSourceData.h"
#include "support/Promise.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>

#include <optional>

class QDBusServiceWatcher;

namespace nolvea {

// The accounts the desktop knows, as Evolution Data Server's source registry publishes them on
// the session bus (GNOME Online Accounts puts the person's Google, Nextcloud and Exchange
// accounts there): each account (collection) source with the titles of its calendars. Only the
// bus is asked, never the store's libraries, so the settings can show them at no cost. There
// is no permission to ask for: access is full once the registry answers, and the store is
// missing when it never does. Main thread.
class EdsRegistryAccounts final : public QObject, public CalendarAccounts {
    Q_OBJECT
public:
    explicit EdsRegistryAccounts(QDBusConnection bus = QDBusConnection::sessionBus());
    ~EdsRegistryAccounts() override;

    bool isAvailable() override { return m_answered != false; }
    Authorization authorization() override;
    QCoro::Task<bool> requestFullAccess() override;
    std::vector<Source> sources() override;
    void watch(std::function<void()> changed) override;
    void openPrivacySettings() override {}

private Q_SLOTS:
    void added(const QDBusMessage& message);
    void removed(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);

private:
    // Asks the registry for every source, once at a time; listens to its changes from then on.
    void read();
    void take(const QString& path, const QVariantMap& properties);
    void changed();

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_owner = nullptr;
    std::optional<bool> m_answered;
    bool m_reading = false;
    bool m_listening = false;
    std::vector<Promise<bool>> m_waiters;
    QMap<QString, EdsSourceData> m_sources; // by object path
    std::vector<std::function<void()>> m_watchers;
};

} // namespace nolvea

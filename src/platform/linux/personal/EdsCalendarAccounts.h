#pragma once

#include "platform/CalendarAccounts.h"

#include <memory>

namespace nolvea {

class EdsSession;

// The accounts the desktop knows, as Evolution Data Server keeps them (GNOME Online Accounts
// puts the person's Google, Nextcloud and Exchange accounts there): each account (collection)
// source with the titles of its calendars. There is no permission to ask for: access is full
// once the registry answers, and the store is missing when it never does. Main thread.
class EdsCalendarAccounts final : public CalendarAccounts {
public:
    explicit EdsCalendarAccounts(std::shared_ptr<EdsSession> session);

    bool isAvailable() override;
    Authorization authorization() override;
    QCoro::Task<bool> requestFullAccess() override;
    std::vector<Source> sources() override;
    void watch(std::function<void()> changed) override;
    void openPrivacySettings() override {}

private:
    std::shared_ptr<EdsSession> m_session;
};

} // namespace nolvea

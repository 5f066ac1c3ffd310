#pragma once

#include "platform/Calendars.h"

#include <memory>

namespace nolvea {

class PersonalDataModule;

// The person's calendars where the desktop keeps them, through the personal-data module, which
// is loaded only when one of them is read or written. Where the desktop keeps a store but the
// module cannot be loaded, every call throws `PersonalDataError` saying why: nothing is read
// as empty, and nothing is filed elsewhere. Main thread.
class DesktopCalendars final : public Calendars {
public:
    explicit DesktopCalendars(std::shared_ptr<PersonalDataModule> module);

    // Whether the desktop keeps a store (asked of the session bus alone).
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Listing> events(QDateTime from, QDateTime to, int limit) override;
    QCoro::Task<Pending> pendingReminders(int limit) override;
    QCoro::Task<QString> add(NewReminder reminder) override;
    QCoro::Task<void> add(NewEvent event) override;
    QCoro::Task<std::vector<Followed>> follow(QStringList uids) override;
    QCoro::Task<void> watch(QStringList uids, std::function<void()> changed) override;
    // Asked of the session bus alone.
    QCoro::Task<bool> ringsAlarms() override;

private:
    Calendars& store();

    std::shared_ptr<PersonalDataModule> m_module;
};

} // namespace nolvea

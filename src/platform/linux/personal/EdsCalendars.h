#pragma once

#include "platform/Calendars.h"

#include <memory>

namespace nolvea {

class EdsSession;
class EdsTaskWatch;

// The person's calendars and task lists in Evolution Data Server: every enabled calendar and
// task list of every account is read; new events go to the default calendar and reminders to
// the default task list, with an alarm that the desktop's own notifier raises where it runs.
// Every question is answered by the session's deadline: what did not answer by then is named.
class EdsCalendars final : public Calendars {
public:
    explicit EdsCalendars(std::shared_ptr<EdsSession> session);
    ~EdsCalendars() override;

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Listing> events(QDateTime from, QDateTime to, int limit) override;
    QCoro::Task<Pending> pendingReminders(int limit) override;
    QCoro::Task<QString> add(NewReminder reminder) override;
    QCoro::Task<void> add(NewEvent event) override;
    QCoro::Task<std::vector<Followed>> follow(QStringList uids) override;
    QCoro::Task<void> watch(QStringList uids, std::function<void()> changed) override;
    QCoro::Task<bool> ringsAlarms() override;

private:
    std::shared_ptr<EdsSession> m_session;
    std::unique_ptr<EdsTaskWatch> m_watch;
};

} // namespace nolvea

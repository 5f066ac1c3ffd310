#pragma once

#include "agent/CalendarStore.h"
#include "platform/Calendars.h"

#include <memory>

namespace nolvea {

// The calendar folders (vdir) as the person's calendars, where the desktop keeps none of its
// own. Reading runs on the thread pool; a write is one small new file, made at once.
// Failures throw `ToolError`.
class VdirCalendars final : public Calendars {
public:
    explicit VdirCalendars(QString root = CalendarStore::defaultRoot());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Listing> events(QDateTime from, QDateTime to, int limit) override;
    QCoro::Task<Pending> pendingReminders(int limit) override;
    // No uid comes back: the folders' alarms are read from the folders.
    QCoro::Task<QString> add(NewReminder reminder) override;
    QCoro::Task<void> add(NewEvent event) override;
    QCoro::Task<std::vector<Followed>> follow(QStringList uids) override;
    // Nothing to hear: the folders are watched where their alarms are raised.
    QCoro::Task<void> watch(QStringList uids, std::function<void()> changed) override;
    // No desktop service reads these folders: the program raises their alarms.
    QCoro::Task<bool> ringsAlarms() override;

private:
    QString m_root;
};

} // namespace nolvea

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
    // Standing in for the desktop's store, which did not answer: every listing says so.
    static std::shared_ptr<VdirCalendars> insteadOfSilentStore();

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Listing> events(QDateTime from, QDateTime to) override;
    QCoro::Task<std::vector<Reminder>> pendingReminders(int limit) override;
    QCoro::Task<void> add(NewReminder reminder) override;
    QCoro::Task<void> add(NewEvent event) override;
    // No desktop service reads these folders: the program raises their alarms.
    QCoro::Task<bool> ringsAlarms() override;

private:
    QString m_root;
    bool m_storeSilent = false;
};

} // namespace nolvea

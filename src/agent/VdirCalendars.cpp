#include "agent/VdirCalendars.h"

#include "support/OffThread.h"

namespace nolvea {

VdirCalendars::VdirCalendars(QString root)
    : m_root(std::move(root)) {}

std::shared_ptr<VdirCalendars> VdirCalendars::insteadOfSilentStore() {
    auto folders = std::make_shared<VdirCalendars>();
    folders->m_storeSilent = true;
    return folders;
}

QCoro::Task<bool> VdirCalendars::ringsAlarms() {
    co_return false;
}

QCoro::Task<bool> VdirCalendars::isAvailable() {
    co_return CalendarStore(m_root).hasAccess();
}

// Each look-up is a named task: g++ 12 mishandles lambda temporaries inside a co_await
// expression.

QCoro::Task<Calendars::Listing> VdirCalendars::events(QDateTime from, QDateTime to) {
    auto reading = offThread([root = m_root, silent = m_storeSilent, from, to] {
        const CalendarStore store(root);
        Listing listing;
        listing.storeSilent = silent;
        for (const auto& c : store.calendars())
            listing.consulted.push_back({c.title, c.source});
        for (const auto& e : store.events(from, to))
            listing.events.push_back({e.title,
                                      e.start,
                                      e.end,
                                      e.allDay,
                                      e.location,
                                      {e.calendar.title, e.calendar.source}});
        return listing;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<Calendars::Reminder>> VdirCalendars::pendingReminders(int limit) {
    auto reading = offThread([root = m_root, limit] {
        std::vector<Reminder> out;
        for (const auto& r : CalendarStore(root).pendingReminders().mid(0, limit))
            out.push_back({r.title, r.due});
        return out;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<void> VdirCalendars::add(NewReminder reminder) {
    if (auto error = CalendarStore(m_root).add(
            CalendarStore::NewReminder{reminder.title, reminder.notes, reminder.due}))
        throw *error;
    co_return;
}

QCoro::Task<void> VdirCalendars::add(NewEvent event) {
    if (auto error = CalendarStore(m_root).add(CalendarStore::NewEvent{
            event.title, event.start, event.end, event.allDay, event.location, event.notes}))
        throw *error;
    co_return;
}

} // namespace nolvea

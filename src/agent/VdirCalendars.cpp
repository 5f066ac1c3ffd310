/*
 * Answers calendar and reminder queries from vdir folders through CalendarStore. Each read copies
 * the root into a thread-pool task that opens its own store, lists every calendar as consulted and
 * trims results to the limit. Writes run directly on the calling coroutine and throw the error the
 * store returns. It raises no alarms and watches nothing.
 */
#include "agent/VdirCalendars.h"

#include "support/OffThread.h"

namespace nolvea {

VdirCalendars::VdirCalendars(QString root)
    : m_root(std::move(root)) {}

QCoro::Task<bool> VdirCalendars::ringsAlarms() {
    // Always false, whatever the folders hold.
    co_return false;
}

QCoro::Task<bool> VdirCalendars::isAvailable() {
    co_return CalendarStore(m_root).hasAccess();
}

// Each look-up is a named task: g++ 12 mishandles lambda temporaries inside a co_await
// expression.

QCoro::Task<Calendars::Listing> VdirCalendars::events(QDateTime from, QDateTime to, int limit) {
    // The store is opened inside the task, so all reading happens off the calling thread.
    auto reading = offThread([root = m_root, from, to, limit] {
        const CalendarStore store(root);
        Listing listing;
        for (const auto& c : store.calendars())
            listing.consulted.push_back({c.title, c.source});
        const auto events = store.events(from, to);
        // more is true only when the store returned more events than limit, and total counts all
        // of them: 45 events with limit 40 give more, total 45 and 40 listed.
        listing.more = events.size() > limit;
        listing.total = int(events.size());
        for (const auto& e : events.mid(0, limit))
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

QCoro::Task<Calendars::Pending> VdirCalendars::pendingReminders(int limit) {
    auto reading = offThread([root = m_root, limit] {
        Pending out;
        const CalendarStore store(root);
        for (const auto& c : store.calendars())
            out.consulted.push_back({c.title, c.source});
        // Reminders beyond limit are dropped, with no flag or count of how many there were.
        for (const auto& r : store.pendingReminders().mid(0, limit))
            out.reminders.push_back({r.title, r.due});
        return out;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<Calendars::Followed>> VdirCalendars::follow(QStringList uids) {
    auto reading = offThread([root = m_root, uids] {
        const auto pending = CalendarStore(root).pendingReminders();
        std::vector<Followed> out;
        for (const QString& uid : uids) {
            // Each uid starts as gone and becomes pending, with its due time, when a pending
            // reminder carries it; if several carry it, the last one wins.
            Followed f{uid, Followed::State::gone, std::nullopt};
            for (const auto& r : pending)
                if (r.uid == uid) f = {uid, Followed::State::pending, r.due};
            out.push_back(f);
        }
        return out;
    });
    co_return co_await std::move(reading);
}

// Returns at once without keeping the callback, so changed is never called.
QCoro::Task<void> VdirCalendars::watch(QStringList, std::function<void()>) {
    co_return;
}

QCoro::Task<QString> VdirCalendars::add(NewReminder reminder) {
    // CalendarStore::add returns an optional error instead of throwing, and a set error is thrown
    // here as is.
    if (auto error = CalendarStore(m_root).add(
            CalendarStore::NewReminder{reminder.title, reminder.notes, reminder.due}))
        throw *error;
    // Its alarm is read from the folder with the others: nothing to follow it by.
    co_return QString();
}

// Saved the same way as a reminder; nothing comes back on success.
QCoro::Task<void> VdirCalendars::add(NewEvent event) {
    if (auto error = CalendarStore(m_root).add(CalendarStore::NewEvent{
            event.title, event.start, event.end, event.allDay, event.location, event.notes}))
        throw *error;
    co_return;
}

} // namespace nolvea

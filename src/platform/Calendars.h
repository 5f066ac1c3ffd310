#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace nolvea {

// The person's calendars and task lists, where the desktop keeps them. Every call resumes on
// the caller's thread and never holds it up; failures throw an `Error` with the words for the
// person (`PersonalDataError` from the desktop's store).
class Calendars {
public:
    struct Calendar {
        QString title;
        std::optional<QString> source; // the account it belongs to; none for one of its own
        bool operator==(const Calendar&) const = default;
    };

    struct Event {
        QString title;
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        QString location;
        Calendar calendar;
    };

    // What a listing read: the calendars that answered, and their first events in [from, to).
    struct Listing {
        std::vector<Calendar> consulted;
        std::vector<Calendar> unread; // enabled, but they did not answer in time
        std::vector<Event> events;    // repeats expanded, by start, at most the limit asked for
        bool more = false;            // the period holds more events than those
        std::optional<int> total;     // how many it holds, where they were all counted
    };

    struct Reminder {
        QString title;
        std::optional<QDateTime> due;
    };

    // The pending reminders of the task lists that answered, and the lists that did not.
    struct Pending {
        std::vector<Reminder> reminders; // oldest first, at most the limit asked for
        std::vector<Calendar> consulted;
        std::vector<Calendar> unread;
    };

    // A reminder the program made, as the store keeps it now (found by the uid `add` gave).
    struct Followed {
        enum class State { pending, done, gone };
        QString uid;
        State state = State::gone;
        std::optional<QDateTime> due; // where another program may have moved it
    };

    struct NewReminder {
        QString title;
        std::optional<QString> notes;
        std::optional<QDateTime> due; // kept to the minute, with an alarm at that moment
        QString uid;                  // asked for, where the store takes it; empty: the store's
    };

    struct NewEvent {
        QString title;
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        std::optional<QString> location;
        std::optional<QString> notes;
    };

    virtual ~Calendars() = default;

    // Whether the person's calendars are kept here; asked before anything else.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // The first `limit` events of every enabled calendar. A calendar that does not answer in
    // time (failing, or removed meanwhile) is named in `unread` rather than failing the rest;
    // throws when the store itself does not answer.
    virtual QCoro::Task<Listing> events(QDateTime from, QDateTime to, int limit) = 0;
    // The incomplete tasks of every enabled task list, oldest first, at most `limit`; a list
    // that does not answer in time is named in `unread`.
    virtual QCoro::Task<Pending> pendingReminders(int limit) = 0;
    // Stored in the default task list, or the default calendar. A reminder's uid in the store
    // comes back, to find it again.
    virtual QCoro::Task<QString> add(NewReminder reminder) = 0;
    virtual QCoro::Task<void> add(NewEvent event) = 0;
    // The reminders of these uids in every task list, in that order.
    virtual QCoro::Task<std::vector<Followed>> follow(QStringList uids) = 0;
    // Hears the store on the reminders of these uids, in every task list: `changed` runs on the
    // caller's thread whenever the store says that one of them was made, changed, moved or
    // removed (once they are first found, too), till the next call; an empty list stops it.
    // Throws when the store cannot be heard: the caller then asks `follow` now and then.
    virtual QCoro::Task<void> watch(QStringList uids, std::function<void()> changed) = 0;
    // Whether a service of the desktop raises the alarms of the reminders kept here; where
    // none does, the program raises those it made itself.
    virtual QCoro::Task<bool> ringsAlarms() = 0;
};

} // namespace nolvea

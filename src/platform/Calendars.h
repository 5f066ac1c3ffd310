#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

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

    // What a listing read: the calendars that answered, and their events in [from, to).
    struct Listing {
        std::vector<Calendar> consulted;
        std::vector<Calendar> unread; // enabled, but they did not answer
        bool storeSilent = false;     // the desktop's store did not answer at all
        std::vector<Event> events;    // repeats expanded, by start
    };

    struct Reminder {
        QString title;
        std::optional<QDateTime> due;
    };

    struct NewReminder {
        QString title;
        std::optional<QString> notes;
        std::optional<QDateTime> due; // kept to the minute, with an alarm at that moment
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

    // Whether the store can be used; asked before anything else.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // The events of every enabled calendar. A calendar that does not answer (removed
    // meanwhile, or failing) is left out of `consulted` rather than failing the rest.
    virtual QCoro::Task<Listing> events(QDateTime from, QDateTime to) = 0;
    // The incomplete tasks of every enabled task list, oldest first, at most `limit`.
    virtual QCoro::Task<std::vector<Reminder>> pendingReminders(int limit) = 0;
    // Stored in the default task list, or the default calendar.
    virtual QCoro::Task<void> add(NewReminder reminder) = 0;
    virtual QCoro::Task<void> add(NewEvent event) = 0;
    // Whether a service of the desktop raises the alarms of the reminders kept here; where
    // none does, the program raises those it made itself.
    virtual QCoro::Task<bool> ringsAlarms() = 0;
};

} // namespace nolvea

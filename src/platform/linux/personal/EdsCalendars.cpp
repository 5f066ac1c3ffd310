#include "platform/linux/personal/EdsCalendars.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/DBusCall.h"
#include "platform/linux/personal/EdsSession.h"
#include "support/Clock.h"
#include "support/PeerText.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QTimeZone>

#include <algorithm>

namespace nolvea {

namespace {

using Kind = PersonalDataError::Kind;

QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

// A libical time as the program's: a date is midnight of that day, local; a time with a zone
// (UTC included) is that instant; a floating time is the person's local time.
QDateTime toDateTime(const ICalTime* t) {
    if (!t || i_cal_time_is_null_time(t)) return {};
    const QDate date(i_cal_time_get_year(t), i_cal_time_get_month(t), i_cal_time_get_day(t));
    if (i_cal_time_is_date(t)) return QDateTime(date, QTime(0, 0));
    if (i_cal_time_is_utc(t))
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet(t), QTimeZone::utc());
    if (ICalTimezone* zone = i_cal_time_get_timezone(t))
        return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(t, zone),
                                             QTimeZone::utc());
    return QDateTime(
        date, QTime(i_cal_time_get_hour(t), i_cal_time_get_minute(t), i_cal_time_get_second(t)));
}

ICalTime* utcTime(const QDateTime& at) {
    return i_cal_time_new_from_timet_with_zone(at.toSecsSinceEpoch(), FALSE,
                                               i_cal_timezone_get_utc_timezone());
}

ICalTime* dateOnly(const QDate& day) {
    ICalTime* t = i_cal_time_new_null_time();
    i_cal_time_set_date(t, day.year(), day.month(), day.day());
    i_cal_time_set_is_date(t, TRUE);
    return t;
}

// UID, DTSTAMP and CREATED of a new component, now.
void stamp(ICalComponent* component, const QDateTime& now) {
    gchar* uid = e_util_generate_uid();
    i_cal_component_set_uid(component, uid);
    g_free(uid);
    ICalTime* at = utcTime(now);
    i_cal_component_set_dtstamp(component, at);
    i_cal_component_take_property(component, i_cal_property_new_created(at));
    g_object_unref(at);
}

// The enabled sources of one kind, in the registry's order.
std::vector<EdsSession::Source> enabled(const EdsSession& session, bool EdsSession::Source::*kind) {
    std::vector<EdsSession::Source> out;
    for (const auto& s : session.sources())
        if (s.*kind && s.enabled) out.push_back(s);
    return out;
}

// Stores a new component in the default calendar or task list: refused when the store takes
// no writes, whatever its backend would answer.
void create(EdsSession& session, ESource* target, int kind, ICalComponent* component,
            GCancellable* cancel) {
    const QString uid = text(e_source_get_uid(target));
    const QString name = text(e_source_get_display_name(target));
    EClient* client = session.client(uid, kind);
    if (e_client_is_readonly(client)) throw PersonalDataError(Kind::readOnly, name);
    GError* error = nullptr;
    gchar* created = nullptr;
    const bool stored = e_cal_client_create_object_sync(
        E_CAL_CLIENT(client), component, E_CAL_OPERATION_FLAG_NONE, &created, cancel, &error);
    g_free(created);
    if (stored) return;
    const bool refused = g_error_matches(error, E_CLIENT_ERROR, E_CLIENT_ERROR_PERMISSION_DENIED);
    const QString why = text(error ? error->message : nullptr);
    g_clear_error(&error);
    session.forget(uid);
    if (refused) throw PersonalDataError(Kind::readOnly, name);
    throw PersonalDataError(Kind::storeFailed, name + QStringLiteral(": ") + why);
}

struct Instances {
    EdsSession::Source source;
    std::vector<Calendars::Event>* events;
};

gboolean takeInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                      GCancellable*, GError**) {
    auto* into = static_cast<Instances*>(data);
    Calendars::Event event;
    event.title = text(i_cal_component_get_summary(component));
    event.location = text(i_cal_component_get_location(component));
    event.allDay = i_cal_time_is_date(start);
    event.start = toDateTime(start);
    event.end = toDateTime(end);
    event.calendar = {into->source.name, into->source.account};
    into->events->push_back(std::move(event));
    return TRUE;
}

} // namespace

EdsCalendars::EdsCalendars(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session)) {}

QCoro::Task<bool> EdsCalendars::isAvailable() {
    return m_session->open();
}

QCoro::Task<Calendars::Listing> EdsCalendars::events(QDateTime from, QDateTime to) {
    co_await m_session->ready();
    const auto calendars = enabled(*m_session, &EdsSession::Source::calendar);
    EdsSession* session = m_session.get();
    auto reading =
        m_session->run([session, calendars, from, to](ESourceRegistry*, GCancellable* cancel) {
            Listing listing;
            for (const auto& source : calendars) {
                std::vector<Event> found;
                try {
                    EClient* client = session->client(source.uid, EdsSession::events);
                    Instances into{source, &found};
                    e_cal_client_generate_instances_sync(
                        E_CAL_CLIENT(client), from.toSecsSinceEpoch(), to.toSecsSinceEpoch(),
                        cancel, takeInstance, &into);
                } catch (const PersonalDataError& e) {
                    // Gone, or failing: it is not named among the calendars consulted.
                    qInfo() << "Calendário" << source.name << "sem resposta:" << e.detail();
                    listing.unread.push_back({source.name, source.account});
                    continue;
                }
                listing.consulted.push_back({source.name, source.account});
                for (auto& e : found)
                    listing.events.push_back(std::move(e));
            }
            std::stable_sort(listing.events.begin(), listing.events.end(),
                             [](const Event& a, const Event& b) { return a.start < b.start; });
            return listing;
        });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<Calendars::Reminder>> EdsCalendars::pendingReminders(int limit) {
    co_await m_session->ready();
    const auto lists = enabled(*m_session, &EdsSession::Source::taskList);
    EdsSession* session = m_session.get();
    auto reading = m_session->run([session, lists, limit](ESourceRegistry*, GCancellable* cancel) {
        struct Found {
            qint64 created;
            Reminder reminder;
        };
        std::vector<Found> found;
        for (const auto& list : lists) {
            GSList* items = nullptr;
            GError* error = nullptr;
            try {
                EClient* client = session->client(list.uid, EdsSession::tasks);
                if (!e_cal_client_get_object_list_sync(
                        E_CAL_CLIENT(client), "(not (is-completed?))", &items, cancel, &error)) {
                    qInfo() << "Lista" << list.name
                            << "sem resposta:" << PeerText::fromUtf8(error->message);
                    g_clear_error(&error);
                    session->forget(list.uid);
                    continue;
                }
            } catch (const PersonalDataError& e) {
                qInfo() << "Lista" << list.name << "sem resposta:" << e.detail();
                continue;
            }
            for (GSList* item = items; item; item = item->next) {
                auto* task = I_CAL_COMPONENT(item->data);
                const ICalPropertyStatus status = i_cal_component_get_status(task);
                ICalProperty* completed =
                    i_cal_component_get_first_property(task, I_CAL_COMPLETED_PROPERTY);
                const bool done = completed || status == I_CAL_STATUS_COMPLETED ||
                                  status == I_CAL_STATUS_CANCELLED;
                g_clear_object(&completed);
                if (done) continue;
                Reminder r{text(i_cal_component_get_summary(task)), std::nullopt};
                ICalTime* due = i_cal_component_get_due(task);
                if (const QDateTime at = toDateTime(due); at.isValid()) r.due = at;
                g_clear_object(&due);
                // The order they were made in: the store keeps none of its own.
                qint64 created = 0;
                ICalProperty* made =
                    i_cal_component_get_first_property(task, I_CAL_CREATED_PROPERTY);
                ICalTime* when =
                    made ? i_cal_property_get_created(made) : i_cal_component_get_dtstamp(task);
                if (when && !i_cal_time_is_null_time(when))
                    created = toDateTime(when).toSecsSinceEpoch();
                g_clear_object(&when);
                g_clear_object(&made);
                found.push_back({created, std::move(r)});
            }
            g_slist_free_full(items, g_object_unref);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Found& a, const Found& b) { return a.created < b.created; });
        std::vector<Reminder> out;
        for (auto& f : found) {
            if (int(out.size()) == limit) break;
            out.push_back(std::move(f.reminder));
        }
        return out;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<void> EdsCalendars::add(NewReminder reminder) {
    co_await m_session->ready();
    const QDateTime now = Clock::shared().now();
    EdsSession* session = m_session.get();
    auto storing = m_session->run([session, reminder, now](ESourceRegistry* registry,
                                                           GCancellable* cancel) {
        ICalComponent* todo = i_cal_component_new_vtodo();
        stamp(todo, now);
        i_cal_component_set_summary(todo, reminder.title.toUtf8().constData());
        if (reminder.notes)
            i_cal_component_set_description(todo, reminder.notes->toUtf8().constData());
        i_cal_component_set_status(todo, I_CAL_STATUS_NEEDSACTION);
        if (reminder.due) {
            // To the minute, with a display alarm at that very moment.
            QDateTime due = reminder.due->toUTC();
            due.setTime(QTime(due.time().hour(), due.time().minute()));
            ICalTime* at = utcTime(due);
            i_cal_component_set_due(todo, at);
            ICalComponent* alarm = i_cal_component_new_valarm();
            i_cal_component_take_property(alarm, i_cal_property_new_action(I_CAL_ACTION_DISPLAY));
            i_cal_component_take_property(
                alarm, i_cal_property_new_description(reminder.title.toUtf8().constData()));
            ICalTrigger* trigger = i_cal_trigger_new_from_int(0);
            i_cal_trigger_set_time(trigger, at);
            i_cal_component_take_property(alarm, i_cal_property_new_trigger(trigger));
            g_object_unref(trigger);
            i_cal_component_take_component(todo, alarm);
            g_object_unref(at);
        }
        ESource* list = e_source_registry_ref_default_task_list(registry);
        try {
            create(*session, list, EdsSession::tasks, todo, cancel);
        } catch (...) {
            g_object_unref(list);
            g_object_unref(todo);
            throw;
        }
        g_object_unref(list);
        g_object_unref(todo);
    });
    co_await std::move(storing);
}

QCoro::Task<bool> EdsCalendars::ringsAlarms() {
    // The desktop's alarm notifier reads every task list and calendar on its own; bare window
    // manager sessions start the store on demand but never the notifier.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QStringLiteral("org.gnome.Evolution-alarm-notify");
    const QDBusMessage answer = co_await DBusCall::reply(QDBusConnection::sessionBus(), call);
    co_return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
        answer.arguments().first().toBool();
}

QCoro::Task<void> EdsCalendars::add(NewEvent event) {
    co_await m_session->ready();
    const QDateTime now = Clock::shared().now();
    EdsSession* session = m_session.get();
    auto storing =
        m_session->run([session, event, now](ESourceRegistry* registry, GCancellable* cancel) {
            ICalComponent* vevent = i_cal_component_new_vevent();
            stamp(vevent, now);
            i_cal_component_set_summary(vevent, event.title.toUtf8().constData());
            ICalTime* start = nullptr;
            ICalTime* end = nullptr;
            if (event.allDay) {
                // Whole days, the last one included; the end is exclusive in the store.
                const QDate first = event.start.toLocalTime().date();
                const QDate last = std::max(first, event.end.toLocalTime().date());
                start = dateOnly(first);
                end = dateOnly(last.addDays(1));
            } else {
                start = utcTime(event.start);
                end = utcTime(event.end);
            }
            i_cal_component_set_dtstart(vevent, start);
            i_cal_component_set_dtend(vevent, end);
            g_object_unref(start);
            g_object_unref(end);
            if (event.location)
                i_cal_component_set_location(vevent, event.location->toUtf8().constData());
            if (event.notes)
                i_cal_component_set_description(vevent, event.notes->toUtf8().constData());
            ESource* calendar = e_source_registry_ref_default_calendar(registry);
            try {
                create(*session, calendar, EdsSession::events, vevent, cancel);
            } catch (...) {
                g_object_unref(calendar);
                g_object_unref(vevent);
                throw;
            }
            g_object_unref(calendar);
            g_object_unref(vevent);
        });
    co_await std::move(storing);
}

} // namespace nolvea

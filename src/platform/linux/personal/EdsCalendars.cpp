#include "platform/linux/personal/EdsCalendars.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsPresence.h"
#include "platform/linux/personal/EdsSession.h"
#include "platform/linux/personal/EdsTaskWatch.h"
#include "support/Clock.h"
#include "support/PeerText.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QDebug>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <set>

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

// Stores a new component in the default calendar or task list, and gives its uid there:
// refused when the store takes no writes, whatever its backend would answer.
QString create(EdsSession& session, ESource* target, int kind, ICalComponent* component,
               GCancellable* cancel, std::atomic<bool>& sent) {
    const QString uid = text(e_source_get_uid(target));
    const QString name = text(e_source_get_display_name(target));
    EClient* client = session.client(uid, kind, cancel);
    if (e_client_is_readonly(client)) throw PersonalDataError(Kind::readOnly, name);
    GError* error = nullptr;
    gchar* created = nullptr;
    sent = true;
    const bool stored = e_cal_client_create_object_sync(
        E_CAL_CLIENT(client), component, E_CAL_OPERATION_FLAG_NONE, &created, cancel, &error);
    const QString made = text(created);
    g_free(created);
    if (stored) return made;
    const bool refused = g_error_matches(error, E_CLIENT_ERROR, E_CLIENT_ERROR_PERMISSION_DENIED);
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const QString why = text(error ? error->message : nullptr);
    g_clear_error(&error);
    session.forget(uid);
    if (refused) throw PersonalDataError(Kind::readOnly, name);
    // Sent, but the answer did not come: the store may still save it.
    if (cancelled)
        throw PersonalDataError(Kind::unanswered, text(i_cal_component_get_summary(component)));
    throw PersonalDataError(Kind::storeFailed, name + QStringLiteral(": ") + why);
}

// A write that did not come back by its deadline: it may still be saved once it was sent.
[[noreturn]] void unanswered(const QString& title, bool sent) {
    if (!sent) throw PersonalDataError(Kind::storeSilent);
    throw PersonalDataError(Kind::unanswered, title);
}

// The occurrences of one calendar in one stretch of the period, as one reading gives them: the
// first `keep` by start, and how many there were.
struct Stretch {
    QDateTime from;
    QDateTime to;
    bool first = false; // the period's first stretch: what began before it counts too
    int keep = 0;
    EdsSession::Source source;
    std::vector<Calendars::Event> events;
    int count = 0;
};

void trim(Stretch& into) {
    const auto byStart = [](const Calendars::Event& a, const Calendars::Event& b) {
        return a.start < b.start;
    };
    if (int(into.events.size()) <= into.keep) return;
    std::nth_element(into.events.begin(), into.events.begin() + into.keep, into.events.end(),
                     byStart);
    into.events.resize(size_t(into.keep));
}

gboolean takeInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                      GCancellable*, GError**) {
    auto* into = static_cast<Stretch*>(data);
    Calendars::Event event;
    event.start = toDateTime(start);
    // Each occurrence belongs to the stretch it begins in; the first also takes those under
    // way when the period begins.
    if (!event.start.isValid() || event.start >= into->to ||
        (!into->first && event.start < into->from))
        return TRUE;
    event.title = text(i_cal_component_get_summary(component));
    event.location = text(i_cal_component_get_location(component));
    event.allDay = i_cal_time_is_date(start);
    event.end = toDateTime(end);
    event.calendar = {into->source.name, into->source.account};
    into->events.push_back(std::move(event));
    ++into->count;
    // Only the first are kept, however many there are.
    if (int(into->events.size()) >= 2 * into->keep + 16) trim(*into);
    return TRUE;
}

QByteArray isoTime(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Reads one stretch of one calendar. The store is asked only for what occurs in it, so a full
// calendar costs no more than the stretch holds.
Stretch readStretch(EdsSession& session, Stretch stretch, GCancellable* cancel) {
    EClient* client = session.client(stretch.source.uid, EdsSession::events, cancel);
    ICalTimezone* zone = e_cal_client_get_default_timezone(E_CAL_CLIENT(client));
    const QByteArray sexp = "(occur-in-time-range? (make-time \"" + isoTime(stretch.from) +
                            "\") (make-time \"" + isoTime(stretch.to) + "\") \"" +
                            QByteArray(zone ? i_cal_timezone_get_location(zone) : "UTC") + "\")";
    GSList* objects = nullptr;
    GError* error = nullptr;
    if (!e_cal_client_get_object_list_sync(E_CAL_CLIENT(client), sexp.constData(), &objects, cancel,
                                           &error)) {
        const QString why = text(error ? error->message : nullptr);
        g_clear_error(&error);
        session.forget(stretch.source.uid);
        throw PersonalDataError(Kind::storeFailed, why);
    }
    // A changed occurrence of a repeating event comes as well as the event: the event's own
    // expansion puts it in its place.
    std::set<QByteArray> repeating;
    for (GSList* o = objects; o; o = o->next)
        if (!e_cal_util_component_is_instance(I_CAL_COMPONENT(o->data)))
            repeating.insert(i_cal_component_get_uid(I_CAL_COMPONENT(o->data)));
    for (GSList* o = objects; o && !g_cancellable_is_cancelled(cancel); o = o->next) {
        auto* component = I_CAL_COMPONENT(o->data);
        if (e_cal_util_component_is_instance(component) &&
            repeating.contains(i_cal_component_get_uid(component)))
            continue;
        e_cal_client_generate_instances_for_object_sync(
            E_CAL_CLIENT(client), component, stretch.from.toSecsSinceEpoch(),
            stretch.to.toSecsSinceEpoch(), cancel, takeInstance, &stretch);
    }
    g_slist_free_full(objects, g_object_unref);
    // The expansion says nothing of a call that was cut short.
    if (g_cancellable_is_cancelled(cancel)) throw PersonalDataError(Kind::storeSilent);
    trim(stretch);
    return stretch;
}

// The alarm times of a task the program made: its due time, where another program may have
// moved it.
Calendars::Followed followedOf(const QString& uid, ICalComponent* task) {
    Calendars::Followed out;
    out.uid = uid;
    const ICalPropertyStatus status = i_cal_component_get_status(task);
    ICalProperty* completed = i_cal_component_get_first_property(task, I_CAL_COMPLETED_PROPERTY);
    const bool done =
        completed || status == I_CAL_STATUS_COMPLETED || status == I_CAL_STATUS_CANCELLED;
    g_clear_object(&completed);
    out.state = done ? Calendars::Followed::State::done : Calendars::Followed::State::pending;
    ICalTime* due = i_cal_component_get_due(task);
    if (const QDateTime at = toDateTime(due); at.isValid()) out.due = at;
    g_clear_object(&due);
    return out;
}

void giveMemoryBack() {
    // What a large reading took goes back to the system, not to the heap's free lists.
    malloc_trim(0);
}

} // namespace

EdsCalendars::EdsCalendars(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session))
    , m_watch(std::make_unique<EdsTaskWatch>(m_session)) {}

EdsCalendars::~EdsCalendars() = default;

QCoro::Task<bool> EdsCalendars::isAvailable() {
    return m_session->open(m_session->deadline());
}

QCoro::Task<Calendars::Listing> EdsCalendars::events(QDateTime from, QDateTime to, int limit) {
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    std::vector<EdsSession::Source> reading = enabled(*m_session, &EdsSession::Source::calendar);
    EdsSession* session = m_session.get();
    Listing listing;
    // What was found, with the calendar it came from.
    std::vector<std::pair<QString, Event>> found;
    int count = 0;
    // The period is read in stretches, each as long as a few screens of events: the first a
    // quarter of a day, then longer while they hold few, shorter while they hold many. The
    // reading ends once more than `limit` are found.
    qint64 span = 6 * 3600;
    for (QDateTime at = from; at < to && !reading.empty() && count <= limit;) {
        const QDateTime until = std::min(at.addSecs(span), to);
        Stretch stretch{at, until, at == from, limit + 1, {}, {}, 0};
        auto asking = session->gather<Stretch>(
            reading, by,
            [session, stretch](const EdsSession::Source& source, GCancellable* cancel) {
                Stretch one = stretch;
                one.source = source;
                return readStretch(*session, std::move(one), cancel);
            });
        auto gathered = co_await std::move(asking);
        int here = 0;
        reading.clear();
        for (auto& [source, part] : gathered.answered) {
            reading.push_back(source);
            here += part.count;
            for (auto& e : part.events)
                found.emplace_back(source.uid, std::move(e));
        }
        // A calendar silent once is not read on: what it gave so far would pass for all.
        for (const auto& source : gathered.silent) {
            listing.unread.push_back({source.name, source.account});
            std::erase_if(found, [&](const auto& f) { return f.first == source.uid; });
        }
        count += here;
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.second.start < b.second.start;
        });
        if (int(found.size()) > limit + 1) found.resize(size_t(limit + 1));
        at = until;
        if (here < limit / 4)
            span *= 4;
        else if (here > 8 * limit)
            span = std::max<qint64>(span / 4, 900);
    }
    for (const auto& source : reading)
        listing.consulted.push_back({source.name, source.account});
    listing.more = int(found.size()) > limit;
    for (auto& [uid, e] : found) {
        if (int(listing.events.size()) == limit) break;
        listing.events.push_back(std::move(e));
    }
    co_await session->run([](ESourceRegistry*, GCancellable*) { giveMemoryBack(); }, by);
    co_return listing;
}

QCoro::Task<Calendars::Pending> EdsCalendars::pendingReminders(int limit) {
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    struct Task {
        qint64 created;
        Reminder reminder;
    };
    EdsSession* session = m_session.get();
    auto asking = session->gather<std::vector<Task>>(
        enabled(*m_session, &EdsSession::Source::taskList), by,
        [session](const EdsSession::Source& list, GCancellable* cancel) {
            EClient* client = session->client(list.uid, EdsSession::tasks, cancel);
            GSList* items = nullptr;
            GError* error = nullptr;
            if (!e_cal_client_get_object_list_sync(E_CAL_CLIENT(client), "(not (is-completed?))",
                                                   &items, cancel, &error)) {
                const QString why = text(error ? error->message : nullptr);
                g_clear_error(&error);
                session->forget(list.uid);
                throw PersonalDataError(Kind::storeFailed, why);
            }
            std::vector<Task> found;
            for (GSList* item = items; item; item = item->next) {
                auto* task = I_CAL_COMPONENT(item->data);
                const Followed state = followedOf({}, task);
                if (state.state != Followed::State::pending) continue;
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
                found.push_back({created, {text(i_cal_component_get_summary(task)), state.due}});
            }
            g_slist_free_full(items, g_object_unref);
            return found;
        });
    auto gathered = co_await std::move(asking);
    Pending out;
    std::vector<Task> all;
    for (auto& [list, tasks] : gathered.answered) {
        out.consulted.push_back({list.name, list.account});
        for (auto& t : tasks)
            all.push_back(std::move(t));
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Task& a, const Task& b) { return a.created < b.created; });
    for (auto& t : all) {
        if (int(out.reminders.size()) == limit) break;
        out.reminders.push_back(std::move(t.reminder));
    }
    for (const auto& list : gathered.silent)
        out.unread.push_back({list.name, list.account});
    co_return out;
}

QCoro::Task<std::vector<Calendars::Followed>> EdsCalendars::follow(QStringList uids) {
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    // Looked for in every list: another program may have moved it to another.
    EdsSession* session = m_session.get();
    auto asking = session->gather<std::map<QString, Followed>>(
        enabled(*m_session, &EdsSession::Source::taskList), by,
        [session, uids](const EdsSession::Source& list, GCancellable* cancel) {
            EClient* client = session->client(list.uid, EdsSession::tasks, cancel);
            std::map<QString, Followed> found;
            for (const QString& uid : uids) {
                ICalComponent* task = nullptr;
                GError* error = nullptr;
                if (e_cal_client_get_object_sync(E_CAL_CLIENT(client), uid.toUtf8().constData(),
                                                 nullptr, &task, cancel, &error)) {
                    found.emplace(uid, followedOf(uid, task));
                    g_object_unref(task);
                    continue;
                }
                const bool absent =
                    g_error_matches(error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND);
                const QString why = text(error ? error->message : nullptr);
                g_clear_error(&error);
                if (!absent) throw PersonalDataError(Kind::storeFailed, why);
            }
            return found;
        });
    auto gathered = co_await std::move(asking);
    // Gone only when every list answered without it.
    if (!gathered.silent.empty()) throw PersonalDataError(Kind::storeSilent);
    std::vector<Followed> out;
    for (const QString& uid : uids) {
        Followed f{uid, Followed::State::gone, std::nullopt};
        for (const auto& [list, found] : gathered.answered)
            if (auto it = found.find(uid); it != found.end()) f = it->second;
        out.push_back(f);
    }
    co_return out;
}

QCoro::Task<void> EdsCalendars::watch(QStringList uids, std::function<void()> changed) {
    auto watching = m_watch->watch(std::move(uids), std::move(changed));
    co_await std::move(watching);
}

QCoro::Task<QString> EdsCalendars::add(NewReminder reminder) {
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    const QDateTime now = m_session->clock().now();
    EdsSession* session = m_session.get();
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto storing = m_session->run(
        [session, reminder, now, sent](ESourceRegistry* registry, GCancellable* cancel) {
            ICalComponent* todo = i_cal_component_new_vtodo();
            stamp(todo, now);
            if (!reminder.uid.isEmpty())
                i_cal_component_set_uid(todo, reminder.uid.toUtf8().constData());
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
                i_cal_component_take_property(alarm,
                                              i_cal_property_new_action(I_CAL_ACTION_DISPLAY));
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
            QString uid;
            try {
                uid = create(*session, list, EdsSession::tasks, todo, cancel, *sent);
            } catch (...) {
                g_object_unref(list);
                g_object_unref(todo);
                throw;
            }
            g_object_unref(list);
            g_object_unref(todo);
            return uid;
        },
        by);
    const auto uid = co_await std::move(storing);
    if (!uid) unanswered(reminder.title, *sent);
    co_return *uid;
}

QCoro::Task<bool> EdsCalendars::ringsAlarms() {
    // Bare window manager sessions start the store on demand but never the notifier.
    return EdsPresence::alarmNotifierRuns();
}

QCoro::Task<void> EdsCalendars::add(NewEvent event) {
    const auto by = m_session->deadline();
    co_await m_session->ready(by);
    const QDateTime now = m_session->clock().now();
    EdsSession* session = m_session.get();
    auto sent = std::make_shared<std::atomic<bool>>(false);
    auto storing = m_session->run(
        [session, event, now, sent](ESourceRegistry* registry, GCancellable* cancel) {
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
                create(*session, calendar, EdsSession::events, vevent, cancel, *sent);
            } catch (...) {
                g_object_unref(calendar);
                g_object_unref(vevent);
                throw;
            }
            g_object_unref(calendar);
            g_object_unref(vevent);
        },
        by);
    if (!co_await std::move(storing)) unanswered(event.title, *sent);
}

} // namespace nolvea

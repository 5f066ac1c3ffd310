/*
 * Reads and adds reminders and events kept as iCalendar files in a folder tree under one root.
 * `calendars` finds the calendar folders. `events` and `pendingReminders` read each .ics file of
 * each calendar, keep components of one kind through `itemsIn` and turn their properties into
 * plain values, with repeating events expanded by `Recurrence::starts`. Nothing is cached: every
 * call lists and reads the disk again. Writing builds one component's lines, wraps them with
 * `calendarFile` and stores them as a new randomly named file in the default calendar.
 */
#include "agent/CalendarStore.h"

#include "agent/ICalendar.h"
#include "agent/Recurrence.h"
#include "agent/ToolError.h"
#include "core/AppPaths.h"
#include "support/AtomicFile.h"
#include "support/Clock.h"
#include "support/OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace nolvea {

namespace {

// Readable plain files only, in name order, which fixes the order of items with equal starts after
// the stable sorts.
QList<QFileInfo> icsFiles(const QString& folder) {
    return QDir(folder).entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable,
                                      QDir::Name);
}

// Past this, a file is no calendar item another program meant: it is passed over.
constexpr qint64 kMaxItemBytes = 16 * 1024 * 1024;

// Keeps matching top-level components and those `all` finds inside each, as a VEVENT within a
// VCALENDAR. An unreadable or oversized file yields nothing.
QList<ICalendar::Component> itemsIn(const QFileInfo& file, const QString& kind) {
    // Never waits on what stands at the path (a named pipe put there would hold the reading,
    // and the program's quitting, for good).
    const OwnFileRead read = readOwnFile(file.filePath(), kMaxItemBytes);
    if (!read.ok()) return {};
    QList<ICalendar::Component> items;
    for (const auto& top : ICalendar::parse(read.bytes)) {
        if (top.name == kind) items.append(top);
        for (const auto* child : top.all(kind))
            items.append(*child);
    }
    return items;
}

QList<QDateTime> exclusions(const ICalendar::Component& c) {
    QList<QDateTime> out;
    for (const auto& p : c.properties) {
        if (p.name != QLatin1String("EXDATE")) continue;
        // EXDATE may list several times separated by commas. Each is copied into a property with
        // the original parameters, such as a time zone, so `ICalendar::time` reads it alone;
        // values it cannot read are dropped.
        for (const QString& v : p.value.split(u',', Qt::SkipEmptyParts)) {
            auto single = p;
            single.value = v;
            if (auto t = ICalendar::time(single)) out.append(t->at);
        }
    }
    return out;
}

// When each alarm of a to-do rings: at its own time, or a duration before or after the start
// (the due time for a to-do without one) or, related to the end, the due time.
QList<QDateTime> alarmTimes(const ICalendar::Component& todo) {
    auto timeOf = [&](const char* name) -> std::optional<QDateTime> {
        if (const auto* p = todo.property(QLatin1String(name)))
            if (auto t = ICalendar::time(*p)) return t->at;
        return std::nullopt;
    };
    const auto start = timeOf("DTSTART");
    const auto due = timeOf("DUE");
    QList<QDateTime> out;
    for (const auto* alarm : todo.all(QStringLiteral("VALARM"))) {
        const auto* trigger = alarm->property(QStringLiteral("TRIGGER"));
        if (!trigger) continue;
        if (trigger->params.value(QStringLiteral("VALUE")).toUpper() == u"DATE-TIME") {
            if (auto t = ICalendar::time(*trigger)) out.append(t->at);
            continue;
        }
        const auto offset = ICalendar::durationSeconds(trigger->value);
        const bool fromEnd = trigger->params.value(QStringLiteral("RELATED")).toUpper() == u"END";
        // An end-related alarm needs a due time; a start-related one falls back to the due time
        // when there is no start. An offset of -900 seconds against a due time of 10:00 rings at
        // 09:45; an unreadable offset drops the alarm.
        const auto anchor = fromEnd ? due : (start ? start : due);
        if (offset && anchor) out.append(anchor->addSecs(*offset));
    }
    return out;
}

// The header lines and every item line all go through `ICalendar::line`, inside one VCALENDAR.
QByteArray calendarFile(const QList<QString>& lines) {
    QByteArray out = ICalendar::line(QStringLiteral("BEGIN:VCALENDAR")) +
                     ICalendar::line(QStringLiteral("VERSION:2.0")) +
                     ICalendar::line(QStringLiteral("PRODID:-//Falantorix//Nolvea//PT"));
    for (const QString& l : lines)
        out += ICalendar::line(l);
    return out + ICalendar::line(QStringLiteral("END:VCALENDAR"));
}

} // namespace

QString CalendarStore::defaultRoot() {
    return AppPaths::file(QStringLiteral("calendarios"));
}

CalendarStore::CalendarStore(QString root)
    : m_root(std::move(root)) {}

// Making the root is part of the check: a missing root that cannot be made means no access.
bool CalendarStore::hasAccess() const {
    if (!QDir().mkpath(m_root)) return false;
    const QFileInfo info(m_root);
    return info.isDir() && info.isReadable() && info.isWritable();
}

// Two levels are looked at. A top folder with no readable subfolder is itself a calendar;
// otherwise each subfolder is one, with the top folder's name as source, and .ics files lying
// directly in that top folder are not read. So <root>/Pessoal is "Pessoal", and
// <root>/conta/trabalho is "trabalho" from "conta".
QList<CalendarStore::Calendar> CalendarStore::calendars() const {
    auto calendarAt = [](const QString& path, std::optional<QString> source) {
        QString title = QFileInfo(path).fileName();
        // Read with a 4096-byte cap; a blank or unreadable file leaves the folder name.
        const OwnFileRead name = readOwnFile(path + QStringLiteral("/displayname"), 4096);
        if (name.ok()) {
            const QString given = QString::fromUtf8(name.bytes).trimmed();
            if (!given.isEmpty()) title = given;
        }
        return Calendar{path, title, std::move(source)};
    };
    QList<Calendar> found;
    const auto filter = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable;
    for (const QFileInfo& top : QDir(m_root).entryInfoList(filter, QDir::Name)) {
        const auto inner = QDir(top.filePath()).entryInfoList(filter, QDir::Name);
        if (inner.isEmpty()) {
            found.append(calendarAt(top.filePath(), std::nullopt));
            continue;
        }
        for (const QFileInfo& cal : inner)
            found.append(calendarAt(cal.filePath(), top.fileName()));
    }
    return found;
}

QList<CalendarStore::Event> CalendarStore::events(const QDateTime& from,
                                                  const QDateTime& to) const {
    QList<Event> out;
    for (const Calendar& calendar : calendars()) {
        for (const QFileInfo& file : icsFiles(calendar.path)) {
            for (const auto& item : itemsIn(file, QStringLiteral("VEVENT"))) {
                // Changed single occurrences of a series are not split out.
                if (item.property(QStringLiteral("RECURRENCE-ID"))) continue;
                const auto* startProp = item.property(QStringLiteral("DTSTART"));
                if (!startProp) continue;
                const auto start = ICalendar::time(*startProp);
                if (!start) continue;
                // An all-day event with neither end nor duration lasts one day, a timed one zero
                // seconds. DTEND wins over DURATION, and a negative length becomes 0.
                qint64 length = start->allDay ? 86400 : 0;
                if (const auto* endProp = item.property(QStringLiteral("DTEND"))) {
                    if (auto end = ICalendar::time(*endProp)) length = start->at.secsTo(end->at);
                } else if (const auto* d = item.property(QStringLiteral("DURATION"))) {
                    if (auto seconds = ICalendar::durationSeconds(d->value)) length = *seconds;
                }
                length = std::max<qint64>(length, 0);
                QList<QDateTime> starts;
                if (const auto* rule = item.property(QStringLiteral("RRULE"))) {
                    // The length and excluded starts go along so the expansion decides for itself
                    // which occurrences meet the window.
                    starts = Recurrence::starts(start->at, length, rule->value, exclusions(item),
                                                from, to);
                } else {
                    // At least one second, so a zero-length event starting exactly at `from` still
                    // overlaps, while one starting exactly at `to` does not.
                    const QDateTime end = start->at.addSecs(std::max<qint64>(length, 1));
                    if (start->at < to && end > from) starts.append(start->at);
                }
                for (const QDateTime& at : starts)
                    out.append(Event{item.text(QStringLiteral("SUMMARY")), at, at.addSecs(length),
                                     start->allDay, item.text(QStringLiteral("LOCATION")),
                                     calendar});
            }
        }
    }
    // Stable, so equal starts keep calendar, file and item order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Event& a, const Event& b) { return a.start < b.start; });
    return out;
}

QList<CalendarStore::Reminder> CalendarStore::pendingReminders() const {
    struct Found {
        QString created;
        Reminder reminder;
    };
    QList<Found> found;
    for (const Calendar& calendar : calendars()) {
        for (const QFileInfo& file : icsFiles(calendar.path)) {
            for (const auto& item : itemsIn(file, QStringLiteral("VTODO"))) {
                const QString status = item.text(QStringLiteral("STATUS")).trimmed().toUpper();
                // Either status, or any COMPLETED time whatever STATUS says, marks a to-do as
                // finished.
                if (status == QLatin1String("COMPLETED") || status == QLatin1String("CANCELLED") ||
                    item.property(QStringLiteral("COMPLETED")))
                    continue;
                Reminder r{item.text(QStringLiteral("SUMMARY")),
                           std::nullopt,
                           calendar,
                           item.text(QStringLiteral("UID")),
                           item.text(QStringLiteral("DESCRIPTION")),
                           alarmTimes(item)};
                if (const auto* due = item.property(QStringLiteral("DUE")))
                    if (auto t = ICalendar::time(*due)) r.due = t->at;
                // Compared only as text: stamps in the same UTC form sort by time, and an item
                // with neither property sorts first.
                QString created = item.text(QStringLiteral("CREATED"));
                if (created.isEmpty()) created = item.text(QStringLiteral("DTSTAMP"));
                found.append({created, r});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.created < b.created; });
    QList<Reminder> out;
    for (auto& f : found)
        out.append(std::move(f.reminder));
    return out;
}

// The first calendar in `calendars` order; with none, <root>/Pessoal is made and used.
CalendarStore::Calendar CalendarStore::defaultCalendar() const {
    const auto all = calendars();
    if (!all.isEmpty()) return all.first();
    const QString path = m_root + QStringLiteral("/Pessoal");
    QDir().mkpath(path);
    return Calendar{path, QStringLiteral("Pessoal"), std::nullopt};
}

std::optional<ToolError> CalendarStore::write(const QByteArray& content) const {
    const Calendar calendar = defaultCalendar();
    // A random UUID name keeps the new file apart from existing ones, and the existence check
    // still refuses to overwrite. A truthy result from `AtomicFile::write` counts as failure.
    const QString path = calendar.path + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".ics");
    // Not QSaveFile: a write its buffer lost at commit (a full disk) still left an empty file, and
    // called that done.
    if (QFileInfo::exists(path) || AtomicFile::write(path, content))
        return ToolError::failed(
            QStringLiteral("Não foi possível gravar em %1.").arg(calendar.path));
    return std::nullopt;
}

std::optional<ToolError> CalendarStore::add(const NewReminder& reminder) const {
    const QString stamp = ICalendar::utcStamp(Clock::shared().now());
    QList<QString> lines = {QStringLiteral("BEGIN:VTODO"),
                            QStringLiteral("UID:") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces),
                            QStringLiteral("DTSTAMP:") + stamp,
                            QStringLiteral("CREATED:") + stamp,
                            QStringLiteral("SUMMARY:") + ICalendar::escape(reminder.title),
                            QStringLiteral("STATUS:NEEDS-ACTION")};
    if (reminder.notes)
        lines.append(QStringLiteral("DESCRIPTION:") + ICalendar::escape(*reminder.notes));
    if (reminder.due) {
        QDateTime due = reminder.due->toLocalTime();
        // Seconds and milliseconds go: 14:37:52 becomes 14:37 local time. DUE is written floating,
        // as wall time with no zone, while the alarm rings at the given instant as a UTC stamp,
        // which `alarmTimes` reads back through its DATE-TIME branch.
        due.setTime(QTime(due.time().hour(), due.time().minute()));
        lines += {QStringLiteral("DUE:") + ICalendar::floating(due),
                  QStringLiteral("BEGIN:VALARM"),
                  QStringLiteral("ACTION:DISPLAY"),
                  QStringLiteral("DESCRIPTION:") + ICalendar::escape(reminder.title),
                  QStringLiteral("TRIGGER;VALUE=DATE-TIME:") + ICalendar::utcStamp(*reminder.due),
                  QStringLiteral("END:VALARM")};
    }
    lines.append(QStringLiteral("END:VTODO"));
    return write(calendarFile(lines));
}

std::optional<ToolError> CalendarStore::add(const NewEvent& event) const {
    const QString stamp = ICalendar::utcStamp(Clock::shared().now());
    QList<QString> lines = {QStringLiteral("BEGIN:VEVENT"),
                            QStringLiteral("UID:") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces),
                            QStringLiteral("DTSTAMP:") + stamp, QStringLiteral("CREATED:") + stamp,
                            QStringLiteral("SUMMARY:") + ICalendar::escape(event.title)};
    if (event.allDay) {
        // Whole days, the last one included; the end is exclusive in the file.
        const QDate first = event.start.toLocalTime().date();
        // Dates are taken in local time. An end before the start still gives one day; a
        // Monday-to-Wednesday event is written DTSTART Monday, DTEND Thursday.
        const QDate last = std::max(first, event.end.toLocalTime().date());
        lines += {QStringLiteral("DTSTART;VALUE=DATE:") + ICalendar::date(first),
                  QStringLiteral("DTEND;VALUE=DATE:") + ICalendar::date(last.addDays(1))};
    } else {
        // Timed events keep exact instants, written as UTC stamps.
        lines += {QStringLiteral("DTSTART:") + ICalendar::utcStamp(event.start),
                  QStringLiteral("DTEND:") + ICalendar::utcStamp(event.end)};
    }
    if (event.location)
        lines.append(QStringLiteral("LOCATION:") + ICalendar::escape(*event.location));
    if (event.notes) lines.append(QStringLiteral("DESCRIPTION:") + ICalendar::escape(*event.notes));
    lines.append(QStringLiteral("END:VEVENT"));
    return write(calendarFile(lines));
}

} // namespace nolvea

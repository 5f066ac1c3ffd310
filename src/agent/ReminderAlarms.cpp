#include "agent/ReminderAlarms.h"

#include "agent/AgentDate.h"
#include "core/AppPaths.h"
#include "platform/Platform.h"
#include "support/AtomicFile.h"
#include "support/Clock.h"
#include "support/Detached.h"
#include "support/OffThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace nolvea {

namespace {

// One alarm of one reminder, the same on every reading.
QString keyOf(const CalendarStore::Reminder& r, const QDateTime& at) {
    const QString id = r.uid.isEmpty() ? r.calendar.path + u'/' + r.title : r.uid;
    return id + u'|' + at.toUTC().toString(Qt::ISODate);
}

} // namespace

ReminderAlarms::ReminderAlarms(std::shared_ptr<DesktopNotifications> notifications,
                               QString calendarsRoot, QString raisedFile, QObject* parent)
    : QObject(parent)
    , m_notifications(std::move(notifications))
    , m_root(std::move(calendarsRoot))
    , m_raisedFile(std::move(raisedFile)) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReminderAlarms::rescan);
}

ReminderAlarms::~ReminderAlarms() = default;

ReminderAlarms& ReminderAlarms::shared() {
    static QPointer<ReminderAlarms> instance;
    if (!instance)
        instance =
            new ReminderAlarms(Platform::find<DesktopNotifications>(), CalendarStore::defaultRoot(),
                               defaultRaisedFile(), QCoreApplication::instance());
    return *instance;
}

QString ReminderAlarms::defaultRaisedFile() {
    return AppPaths::file(QStringLiteral("lembretes-avisados.json"));
}

void ReminderAlarms::start() {
    if (m_started) return;
    m_started = true;
    loadRaised();
    rescan();
}

void ReminderAlarms::rescan() {
    if (!m_started) return;
    if (m_reading) {
        m_again = true;
        return;
    }
    m_reading = true;
    QPointer<ReminderAlarms> self(this);
    const QString root = m_root;
    detach(
        [](QPointer<ReminderAlarms> self, QString root) -> QCoro::Task<> {
            struct Read {
                QList<CalendarStore::Reminder> reminders;
                QStringList folders;
            };
            auto reading = offThread([root] {
                const CalendarStore store(root);
                Read read;
                if (!store.hasAccess()) return read;
                read.folders << root;
                for (const auto& c : store.calendars()) {
                    read.folders << c.path;
                    if (c.source) read.folders << QFileInfo(c.path).path();
                }
                read.reminders = store.pendingReminders();
                return read;
            });
            const Read read = co_await std::move(reading);
            if (!self) co_return;
            self->m_reading = false;
            self->apply(read.reminders, read.folders);
            if (std::exchange(self->m_again, false)) self->rescan();
        }(self, root),
        QStringLiteral("Alarmes dos lembretes"));
}

void ReminderAlarms::apply(const QList<CalendarStore::Reminder>& reminders, QStringList folders) {
    // New calendars and new files show as changes of these folders.
    folders.removeDuplicates();
    const QStringList watched = m_watcher.directories();
    for (const QString& f : watched)
        if (!folders.contains(f)) m_watcher.removePath(f);
    for (const QString& f : folders)
        if (!watched.contains(f)) m_watcher.addPath(f);

    const QDateTime now = Clock::shared().now();
    const QDateTime oldest = now.addSecs(-std::chrono::seconds(kCatchUp).count());
    QList<Due> due;
    std::optional<QDateTime> next;
    for (const auto& r : reminders) {
        for (const QDateTime& at : r.alarms) {
            const QString key = keyOf(r, at);
            if (m_raised.contains(key) || m_showingKeys.contains(key)) continue;
            if (at > now) {
                if (!next || at < *next) next = at;
            } else if (at >= oldest) {
                QString body = r.due ? QStringLiteral("Lembrete · ") +
                                           AgentDate::describe(r.due->toLocalTime(), false)
                                     : QStringLiteral("Lembrete");
                if (!r.notes.isEmpty()) body += u'\n' + r.notes;
                due.append({key, r.title, body});
            }
        }
    }
    // What rang before the window no longer needs remembering.
    for (auto it = m_raised.begin(); it != m_raised.end();)
        it = it.value() < oldest.addSecs(-3600) ? m_raised.erase(it) : std::next(it);

    m_next = next;
    m_timer.reset();
    if (next) {
        QPointer<ReminderAlarms> self(this);
        const auto wait = std::max<qint64>(now.msecsTo(*next), 0);
        m_timer = Clock::shared().schedule(std::chrono::milliseconds(wait), false, [self] {
            if (self) self->rescan();
        });
    }
    raise(std::move(due));
}

void ReminderAlarms::raise(QList<Due> due) {
    if (!m_notifications || due.isEmpty()) {
        Q_EMIT checked();
        return;
    }
    m_showing += int(due.size());
    QPointer<ReminderAlarms> self(this);
    for (Due& d : due) {
        m_showingKeys.insert(d.key);
        detach(
            [](QPointer<ReminderAlarms> self, std::shared_ptr<DesktopNotifications> notifications,
               Due d) -> QCoro::Task<> {
                bool shown = false;
                try {
                    co_await notifications->show(d.title, d.body);
                    shown = true;
                } catch (...) {
                    // Not noted as raised: it is tried again on the next reading.
                    if (self) {
                        self->m_showingKeys.remove(d.key);
                        if (--self->m_showing == 0) Q_EMIT self->checked();
                    }
                    throw;
                }
                if (!self) co_return;
                self->m_showingKeys.remove(d.key);
                if (shown) {
                    self->m_raised.insert(d.key, Clock::shared().now());
                    self->saveRaised();
                }
                if (--self->m_showing == 0) Q_EMIT self->checked();
            }(self, m_notifications, std::move(d)),
            QStringLiteral("Alarme do lembrete"));
    }
}

void ReminderAlarms::loadRaised() {
    QFile f(m_raisedFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonObject raised = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = raised.begin(); it != raised.end(); ++it) {
        const QDateTime at = QDateTime::fromString(it.value().toString(), Qt::ISODate);
        if (at.isValid()) m_raised.insert(it.key(), at);
    }
}

void ReminderAlarms::saveRaised() const {
    QJsonObject raised;
    for (auto it = m_raised.begin(); it != m_raised.end(); ++it)
        raised.insert(it.key(), it.value().toUTC().toString(Qt::ISODate));
    // A failed write only means an alarm may ring once more.
    (void)AtomicFile::write(m_raisedFile, QJsonDocument(raised).toJson(QJsonDocument::Compact));
}

} // namespace nolvea

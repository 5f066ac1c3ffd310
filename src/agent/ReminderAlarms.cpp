#include "agent/ReminderAlarms.h"

#include "agent/AgentDate.h"
#include "agent/PersonalData.h"
#include "core/AppPaths.h"
#include "platform/Platform.h"
#include "support/AtomicFile.h"
#include "support/Clock.h"
#include "support/Detached.h"
#include "support/OffThread.h"
#include "support/OwnFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace nolvea {

namespace {

// One alarm of one reminder, the same on every reading.
QString keyOf(const CalendarStore::Reminder& r, const QDateTime& at) {
    const QString id = r.uid.isEmpty() ? r.calendar.path + u'/' + r.title : r.uid;
    return id + u'|' + at.toUTC().toString(Qt::ISODate);
}

// One of the program's own small JSON files: an empty document when there is none; nothing
// when it is past `kMaxFileBytes`, is no regular file (a named pipe, a folder), cannot be read
// or holds no JSON: such a file is set aside, and the program goes on without it. Never waits
// on what stands at the path.
std::optional<QJsonDocument> readJsonFile(const QString& path) {
    const OwnFileRead read = readOwnFile(path, ReminderAlarms::kMaxFileBytes);
    if (read.outcome == OwnFileRead::Outcome::missing) return QJsonDocument();
    QString why = read.reason();
    if (read.ok()) {
        QJsonParseError error{};
        QJsonDocument document = QJsonDocument::fromJson(read.bytes, &error);
        if (error.error == QJsonParseError::NoError) return document;
        why = QStringLiteral("sem JSON");
    }
    // One that could not be read for now stays where it is, for the next reading.
    const bool forNow = read.outcome == OwnFileRead::Outcome::unreadable;
    const QString aside = forNow ? QString() : setOwnFileAside(path);
    qWarning().noquote() << QStringLiteral("Arquivo %1 %2: %3")
                                .arg(path, why,
                                     forNow ? QStringLiteral("lido de novo mais tarde")
                                     : aside.isEmpty()
                                         ? QStringLiteral("posto de lado")
                                         : QStringLiteral("posto de lado em ") + aside);
    return std::nullopt;
}

// Of the notes of the store's reminders, the `most` whose alarms are nearest to now, in their
// order; one without a time counts as farthest.
QJsonArray nearestNotes(const QJsonArray& notes, int most = ReminderAlarms::kMaxNotes) {
    if (notes.size() <= most) return notes;
    const QDateTime now = Clock::shared().now();
    std::vector<std::pair<qint64, qsizetype>> byDistance;
    byDistance.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const QDateTime at =
            QDateTime::fromString(notes[i].toObject().value("at").toString(), Qt::ISODate);
        byDistance.emplace_back(
            at.isValid() ? std::abs(now.secsTo(at)) : std::numeric_limits<qint64>::max(), i);
    }
    const auto end = byDistance.begin() + std::max(most, 0);
    std::nth_element(byDistance.begin(), end, byDistance.end());
    std::vector<qsizetype> kept;
    for (auto it = byDistance.begin(); it != end; ++it)
        kept.push_back(it->second);
    std::sort(kept.begin(), kept.end());
    QJsonArray out;
    for (const qsizetype i : kept)
        out.append(notes[i]);
    return out;
}

// The reminders put in the desktop's store, as the folders' reminders are kept, and the uid
// each has in the store (by its own uid here).
QList<CalendarStore::Reminder>
storedReminders(const QString& file, QHash<QString, QString>& storeUids, QSet<QString>& unsaved) {
    QList<CalendarStore::Reminder> out;
    const auto document = readJsonFile(file);
    if (!document) return out;
    for (const QJsonValue& v : nearestNotes(document->array())) {
        const QJsonObject o = v.toObject();
        const QDateTime at = QDateTime::fromString(o.value("at").toString(), Qt::ISODate);
        if (!at.isValid()) continue;
        CalendarStore::Reminder r;
        r.title = o.value("title").toString();
        r.notes = o.value("notes").toString();
        // The store's uid; notes of an older version have none, and go by their title.
        const QString uid = o.value("uid").toString();
        r.uid = QStringLiteral("agenda:") + (uid.isEmpty() ? r.title : uid);
        if (!uid.isEmpty()) storeUids.insert(r.uid, uid);
        // Notes of an older version were written once the store had saved the reminder.
        if (!uid.isEmpty() && !o.value("saved").toBool(true)) unsaved.insert(uid);
        r.calendar.path = file; // tells them from the folders' own
        r.due = at;
        r.alarms = {at};
        out.append(std::move(r));
    }
    return out;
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

namespace {

QPointer<ReminderAlarms>& sharedInstance() {
    // Never destroyed: the last steps may look for it after static destructors ran.
    static auto* instance = new QPointer<ReminderAlarms>;
    return *instance;
}

} // namespace

ReminderAlarms* ReminderAlarms::instance() {
    return sharedInstance().data();
}

ReminderAlarms& ReminderAlarms::shared() {
    QPointer<ReminderAlarms>& instance = sharedInstance();
    if (!instance)
        instance =
            new ReminderAlarms(Platform::find<DesktopNotifications>(), CalendarStore::defaultRoot(),
                               defaultRaisedFile(), QCoreApplication::instance());
    return *instance;
}

QString ReminderAlarms::defaultRaisedFile() {
    return AppPaths::file(QStringLiteral("lembretes-avisados.json"));
}

QString ReminderAlarms::storedRemindersFile(const QString& raisedFile) {
    return QFileInfo(raisedFile).dir().filePath(QStringLiteral("lembretes-na-agenda.json"));
}

namespace {

// Rewrites the notes of the store's reminders, `change` applied to each kept: alarms past the
// catch-up window are done with, rung or not. Written whole, or not at all.
void rewriteNotes(const QString& file, const std::function<void(QJsonObject&)>& change,
                  std::optional<QJsonObject> added = std::nullopt) {
    const QDateTime oldest = Clock::shared().now().addSecs(
        -std::chrono::seconds(ReminderAlarms::kCatchUp).count() - 3600);
    QJsonArray kept;
    if (const auto document = readJsonFile(file))
        for (const QJsonValue& v : document->array()) {
            QJsonObject note = v.toObject();
            if (QDateTime::fromString(note.value("at").toString(), Qt::ISODate) < oldest) continue;
            change(note);
            kept.append(note);
        }
    kept = nearestNotes(kept, added ? ReminderAlarms::kMaxNotes - 1 : ReminderAlarms::kMaxNotes);
    if (added) kept.append(*added);
    // A failed write only means these alarms are left to the desktop.
    (void)AtomicFile::write(file, QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

void forgetNote(const QString& file, const QString& uid) {
    const auto document = readJsonFile(file);
    if (!document) return;
    QJsonArray kept;
    for (const QJsonValue& v : document->array())
        if (v.toObject().value("uid").toString() != uid) kept.append(v);
    (void)AtomicFile::write(file, QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

} // namespace

void ReminderAlarms::remember(const QString& uid, const QString& title, const QString& notes,
                              const QDateTime& at, const QString& raisedFile) {
    rewriteNotes(
        storedRemindersFile(raisedFile), [](QJsonObject&) {},
        QJsonObject{{"uid", uid},
                    {"title", title},
                    {"notes", notes},
                    {"at", at.toUTC().toString(Qt::ISODate)},
                    {"saved", false}});
    if (instance() && instance()->m_started) instance()->rescan();
}

void ReminderAlarms::renote(const QString& uid, const QString& stored, const QString& raisedFile) {
    const QString file = storedRemindersFile(raisedFile);
    if (stored.isEmpty()) {
        forgetNote(file, uid);
    } else {
        rewriteNotes(file, [&](QJsonObject& note) {
            if (note.value("uid").toString() != uid) return;
            note.insert("uid", stored);
            note.insert("saved", true);
        });
    }
    if (instance() && instance()->m_started) instance()->rescan();
}

void ReminderAlarms::moveNotes(const QHash<QString, QDateTime>& to) {
    rewriteNotes(storedRemindersFile(m_raisedFile), [&](QJsonObject& note) {
        const auto it = to.find(note.value("uid").toString());
        if (it != to.end()) note.insert("at", it.value().toUTC().toString(Qt::ISODate));
    });
    rescan();
}

void ReminderAlarms::start() {
    if (m_started) return;
    m_started = true;
    // What a write cut short (a killed program) left beside them goes; nothing writes them yet.
    AtomicFile::removeLeftovers(m_raisedFile);
    AtomicFile::removeLeftovers(storedRemindersFile(m_raisedFile));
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
    const QString stored = storedRemindersFile(m_raisedFile);
    detach(
        [](QPointer<ReminderAlarms> self, QString root, QString stored) -> QCoro::Task<> {
            struct Read {
                QList<CalendarStore::Reminder> reminders;
                QStringList folders;
                QHash<QString, QString> storeUids;
                QSet<QString> unsaved;
            };
            auto reading = offThread([root, stored] {
                const CalendarStore store(root);
                Read read;
                read.reminders = storedReminders(stored, read.storeUids, read.unsaved);
                if (!store.hasAccess()) return read;
                read.folders << root;
                for (const auto& c : store.calendars()) {
                    read.folders << c.path;
                    if (c.source) read.folders << QFileInfo(c.path).path();
                }
                read.reminders += store.pendingReminders();
                return read;
            });
            const Read read = co_await std::move(reading);
            if (!self) co_return;
            self->m_reading = false;
            self->apply(read.reminders, read.folders, read.storeUids, read.unsaved);
            if (std::exchange(self->m_again, false)) self->rescan();
        }(self, root, stored),
        QStringLiteral("Alarmes dos lembretes"));
}

void ReminderAlarms::apply(const QList<CalendarStore::Reminder>& reminders, QStringList folders,
                           const QHash<QString, QString>& storeUids, const QSet<QString>& unsaved) {
    // New calendars and new files show as changes of these folders.
    folders.removeDuplicates();
    const QStringList watched = m_watcher.directories();
    for (const QString& f : watched)
        if (!folders.contains(f)) m_watcher.removePath(f);
    for (const QString& f : folders)
        if (!watched.contains(f)) m_watcher.addPath(f);

    const QDateTime now = Clock::shared().now();
    const QDateTime oldest = now.addSecs(-std::chrono::seconds(kCatchUp).count());
    const QString stored = storedRemindersFile(m_raisedFile);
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
                const QString storeUid = storeUids.value(r.uid);
                due.append({key, r.title, body, r.calendar.path == stored, storeUid,
                            unsaved.contains(storeUid), at});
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

    QHash<QString, Noted> noted;
    for (const auto& r : reminders)
        if (const QString uid = storeUids.value(r.uid); !uid.isEmpty() && r.due)
            noted.insert(uid, {r.due->toUTC(), keyOf(r, *r.due)});
    m_noted = std::move(noted);
    watchStore();
    raise(std::move(due));
}

void ReminderAlarms::watchStore(bool retry) {
    QStringList uids = m_noted.keys();
    uids.sort();
    // While the store cannot be heard it is tried again with each minute's reading, not before.
    if (m_reread && !retry) return;
    if (uids == m_heard && !m_reread) return;
    if (m_watching) {
        m_watchAgain = true;
        return;
    }
    m_watching = true;
    QPointer<ReminderAlarms> self(this);
    detach(
        [](QPointer<ReminderAlarms> self, QStringList uids) -> QCoro::Task<> {
            bool heard = false;
            QString why;
            try {
                auto choosing = PersonalData::calendars();
                const auto calendars = co_await std::move(choosing);
                auto watching = calendars->watch(uids, [self] {
                    if (self) self->readStore();
                });
                co_await std::move(watching);
                heard = true;
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            }
            if (self) self->watched(uids, heard, why);
        }(self, uids),
        QStringLiteral("Lembretes da agenda"));
}

void ReminderAlarms::watched(const QStringList& uids, bool heard, const QString& why) {
    m_watching = false;
    if (heard) {
        m_heard = uids;
        m_reread.reset();
    } else if (!m_reread) {
        // Said once, not at every reading that follows.
        qInfo().noquote() << "Lembretes da agenda: sem aviso de mudanças (" + why +
                                 "); lidos de novo a cada minuto";
        m_heard.clear();
        QPointer<ReminderAlarms> self(this);
        m_reread = Clock::shared().schedule(kReread, true, [self] {
            if (!self) return;
            if (self->m_noted.isEmpty()) {
                self->m_reread.reset();
                return;
            }
            self->readStore();
            self->watchStore(true);
        });
    }
    Q_EMIT storeHeard(heard);
    if (std::exchange(m_watchAgain, false)) watchStore();
}

void ReminderAlarms::readStore() {
    if (m_noted.isEmpty()) return;
    if (m_readingStore) {
        m_readStoreAgain = true;
        return;
    }
    m_readingStore = true;
    QPointer<ReminderAlarms> self(this);
    detach(
        [](QPointer<ReminderAlarms> self, QStringList uids) -> QCoro::Task<> {
            std::optional<std::vector<Calendars::Followed>> found;
            try {
                auto choosing = PersonalData::calendars();
                const auto calendars = co_await std::move(choosing);
                auto following = calendars->follow(uids);
                found = co_await std::move(following);
            } catch (const std::exception& e) {
                // While it is read every minute, that it is not heard was said already.
                if (self && !self->m_reread)
                    qInfo() << "Lembretes da agenda: sem resposta," << e.what();
            }
            if (!self) co_return;
            self->m_readingStore = false;
            if (found) self->storeRead(*found);
            if (std::exchange(self->m_readStoreAgain, false)) self->readStore();
        }(self, m_noted.keys()),
        QStringLiteral("Lembretes da agenda"));
}

void ReminderAlarms::storeRead(const std::vector<Calendars::Followed>& found) {
    const QDateTime now = Clock::shared().now();
    QHash<QString, QDateTime> moved;
    for (const auto& f : found) {
        const auto it = m_noted.constFind(f.uid);
        // Done or removed: its alarm, asked for when due, does not ring.
        if (it == m_noted.cend() || f.state != Calendars::Followed::State::pending || !f.due)
            continue;
        const QDateTime at = f.due->toUTC();
        if (at == it->at) continue;
        // An alarm that rang already does not ring again for a move into the past.
        const bool rang = m_raised.contains(it->key) || m_showingKeys.contains(it->key);
        if (at > now || !rang) moved.insert(f.uid, at);
    }
    if (!moved.isEmpty()) moveNotes(moved);
}

void ReminderAlarms::raise(QList<Due> due) {
    if (!m_notifications || due.isEmpty()) {
        Q_EMIT checked();
        return;
    }
    const bool anyStored =
        std::any_of(due.begin(), due.end(), [](const Due& d) { return d.inDesktopStore; });
    if (!anyStored) {
        show(std::move(due));
        return;
    }
    // Reminders put in the desktop's store ring here only where no service of the desktop
    // raises them: asked when they fall due, since such a service may come and go.
    for (const Due& d : due)
        m_showingKeys.insert(d.key);
    ++m_showing;
    QPointer<ReminderAlarms> self(this);
    detach(
        [](QPointer<ReminderAlarms> self, QList<Due> due) -> QCoro::Task<> {
            bool desktopRings = false;
            // Each reminder as the store has it now, found by its uid. Unknown when the store
            // is silent, and then rung rather than missed.
            std::optional<std::vector<Calendars::Followed>> found;
            QStringList uids;
            bool anyUnsaved = false;
            for (const Due& d : due)
                if (d.inDesktopStore && !d.storeUid.isEmpty()) {
                    uids.append(d.storeUid);
                    anyUnsaved = anyUnsaved || d.unsaved;
                }
            try {
                auto choosing = PersonalData::calendars();
                const auto calendars = co_await std::move(choosing);
                auto asking = calendars->ringsAlarms();
                desktopRings = co_await std::move(asking);
                // One the store may never have saved is looked for even where the desktop rings:
                // it rings nothing the store has not.
                if ((!desktopRings || anyUnsaved) && !uids.isEmpty()) {
                    auto following = calendars->follow(uids);
                    found = co_await std::move(following);
                }
            } catch (const std::exception& e) {
                qInfo() << "Alarmes da agenda: sem resposta," << e.what();
            }
            if (!self) co_return;
            const QDateTime now = Clock::shared().now();
            QList<Due> ours;
            QHash<QString, QDateTime> moved;
            for (Due& d : due) {
                self->m_showingKeys.remove(d.key);
                bool rings = !d.inDesktopStore || !desktopRings;
                const Calendars::Followed* inStore = nullptr;
                if (found)
                    for (const auto& f : *found)
                        if (f.uid == d.storeUid) inStore = &f;
                using State = Calendars::Followed::State;
                if (found && d.unsaved && (!inStore || inStore->state == State::gone)) {
                    // Approved, and never saved by the store (a program killed as it asked):
                    // it rings from its note.
                    rings = true;
                } else if (rings && found && !d.storeUid.isEmpty()) {
                    // Done, removed or left without a time meanwhile: it rings nowhere.
                    rings = inStore && inStore->state == State::pending && inStore->due;
                    // Moved to a later time in another program: it rings then.
                    if (rings && inStore->due->toUTC() > d.due.toUTC() && *inStore->due > now) {
                        moved.insert(d.storeUid, inStore->due->toUTC());
                        rings = false;
                    }
                }
                if (rings) {
                    ours.append(std::move(d));
                } else {
                    // Rung by the desktop, done or moved: noted, so that it is not asked again.
                    self->m_raised.insert(d.key, now);
                    self->m_rang = true;
                }
            }
            --self->m_showing;
            if (!moved.isEmpty()) self->moveNotes(moved);
            self->show(std::move(ours));
        }(self, std::move(due)),
        QStringLiteral("Alarmes da agenda"));
}

void ReminderAlarms::show(QList<Due> due) {
    // One batch: every notification is asked for at once, and what rang is written once, when
    // the last one answered.
    ++m_showing;
    QPointer<ReminderAlarms> self(this);
    for (Due& d : due) {
        m_showingKeys.insert(d.key);
        ++m_showing;
        detach(
            [](QPointer<ReminderAlarms> self, std::shared_ptr<DesktopNotifications> notifications,
               Due d) -> QCoro::Task<> {
                try {
                    co_await notifications->show(d.title, d.body);
                } catch (...) {
                    // Not noted as raised: it is tried again on the next reading.
                    if (self) self->shown(d.key, false);
                    throw;
                }
                if (self) self->shown(d.key, true);
            }(self, m_notifications, std::move(d)),
            QStringLiteral("Alarme do lembrete"));
    }
    shown(QString(), false);
}

void ReminderAlarms::shown(const QString& key, bool rang) {
    if (!key.isEmpty()) m_showingKeys.remove(key);
    if (rang) {
        m_raised.insert(key, Clock::shared().now());
        m_rang = true;
    }
    if (--m_showing > 0) return;
    if (std::exchange(m_rang, false)) saveRaised();
    Q_EMIT checked();
}

void ReminderAlarms::loadRaised() {
    const auto document = readJsonFile(m_raisedFile);
    if (!document) return;
    const QJsonObject raised = document->object();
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

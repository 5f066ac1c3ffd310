#pragma once

#include "agent/CalendarStore.h"
#include "platform/Calendars.h"
#include "platform/DesktopNotifications.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace nolvea {

class ClockTimer;

// Raises the alarms of the reminders in the calendar folders, which no desktop service
// watches, and of those the program put in the desktop's store when no alarm service of the
// desktop runs: a desktop notification when an alarm falls due while the program runs and, at
// start, for an alarm that fell due in the last 24 hours while it was not running. Each alarm
// rings once: the ones raised are noted in <data>/lembretes-avisados.json, once for each batch
// of alarms due together. The folders are read again when they change and when an alarm falls
// due. A reminder of the desktop's store is found there by the uid the store gave it, when its
// alarm falls due: one done or removed meanwhile does not ring, and one moved to a later time
// rings then. The store is also heard on those reminders while the program runs (asked again
// every `kReread` while it cannot be heard), so that one moved in another program, earlier as
// well as later, rings at its new time. Its note is kept beside the noted alarms, written whole
// or not at all.
//
// Threads: the folders and the notes are read on the thread pool, without ever waiting on what
// stands at their paths (a named pipe is set aside like a damaged file), so no read can hold the
// program or its quitting; everything else runs on the main thread.
class ReminderAlarms : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::hours kCatchUp{24};
    // Past this size a file of its own is not read but set aside ("….descartado").
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    // The reminders of the store kept noted: those nearest to now. Notes end a day after their
    // alarm, so this is far more than anyone sets; a file of another program's, holding tens of
    // thousands, would otherwise ring each of them at once and fill the memory doing so.
    static constexpr int kMaxNotes = 1000;
    // How often the store's reminders are read again while the store cannot be heard on them.
    static constexpr std::chrono::minutes kReread{1};

    // `notifications` may be null: then nothing is raised (and nothing noted).
    explicit ReminderAlarms(std::shared_ptr<DesktopNotifications> notifications,
                            QString calendarsRoot = CalendarStore::defaultRoot(),
                            QString raisedFile = defaultRaisedFile(), QObject* parent = nullptr);
    ~ReminderAlarms() override;

    // Built on first use with the installed notifications.
    static ReminderAlarms& shared();
    // The shared one, if it was built.
    static ReminderAlarms* instance();
    // <data>/lembretes-avisados.json
    static QString defaultRaisedFile();
    // Beside the noted alarms: the reminders the program put in the desktop's store, whose
    // alarms it raises where no service of the desktop does.
    static QString storedRemindersFile(const QString& raisedFile);

    // Notes a reminder put in the desktop's store under `uid`, with an alarm at `at`: before
    // the store is asked, so that a program killed meanwhile loses no alarm. Until `renote`
    // says the store saved it, one the store does not have when its alarm falls due rings from
    // the note.
    static void remember(const QString& uid, const QString& title, const QString& notes,
                         const QDateTime& at, const QString& raisedFile = defaultRaisedFile());
    // The store saved it under `stored`; empty when it did not keep it at all.
    static void renote(const QString& uid, const QString& stored,
                       const QString& raisedFile = defaultRaisedFile());

    // Reads the folders, raises what is due and waits for the next alarm.
    void start();
    // The next alarm waited for, if any.
    std::optional<QDateTime> nextAlarm() const { return m_next; }

Q_SIGNALS:
    // After each reading of the folders and the notifications it raised.
    void checked();
    // After each try to hear the store on the reminders noted in it: whether it is heard.
    void storeHeard(bool heard);

private:
    struct Due {
        QString key;
        QString title;
        QString body;
        bool inDesktopStore = false; // rung here only where the desktop rings none
        QString storeUid;            // its uid in the store, when noted with one
        bool unsaved = false;        // the store may never have saved it
        QDateTime due;
    };

    void rescan();
    // `storeUids`: the uid in the desktop's store of each reminder noted with one; `unsaved`:
    // those of them the store was asked for and not yet seen to save.
    void apply(const QList<CalendarStore::Reminder>& reminders, QStringList folders,
               const QHash<QString, QString>& storeUids, const QSet<QString>& unsaved);
    void raise(QList<Due> due);
    void show(QList<Due> due);
    void shown(const QString& key, bool rang);
    void loadRaised();
    void saveRaised() const;
    // Moves the notes of reminders that another program moved.
    void moveNotes(const QHash<QString, QDateTime>& to);
    // Hears the store on the noted reminders, or reads them every `kReread` while it cannot.
    void watchStore(bool retry = false);
    void watched(const QStringList& uids, bool heard, const QString& why);
    // Reads the noted reminders in the store, and moves the notes of those moved there.
    void readStore();
    void storeRead(const std::vector<Calendars::Followed>& found);

    // A reminder noted with its uid in the store, by that uid.
    struct Noted {
        QDateTime at;
        QString key;
    };

    std::shared_ptr<DesktopNotifications> m_notifications;
    QString m_root;
    QString m_raisedFile;
    QHash<QString, QDateTime> m_raised; // alarm → when it rang, for the catch-up window
    QSet<QString> m_showingKeys;        // alarms whose notification is on its way
    QFileSystemWatcher m_watcher;
    std::unique_ptr<ClockTimer> m_timer;
    std::optional<QDateTime> m_next;
    bool m_started = false;
    bool m_reading = false;
    bool m_again = false;
    int m_showing = 0;
    bool m_rang = false; // noted since the last write
    QHash<QString, Noted> m_noted;
    QStringList m_heard; // the uids the store is heard on
    bool m_watching = false;
    bool m_watchAgain = false;
    std::unique_ptr<ClockTimer> m_reread; // while the store cannot be heard
    bool m_readingStore = false;
    bool m_readStoreAgain = false;
};

} // namespace nolvea

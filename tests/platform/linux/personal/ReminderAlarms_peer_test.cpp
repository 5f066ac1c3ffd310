// The alarms of the reminders kept in the calendar folders, where no desktop service watches
// them: raised by the program as desktop notifications, shown by a notification service of
// the tests' own on the session bus (tests/helpers/notification_service.py), on the injected
// clock.
#include "platform/linux/personal/EdsFixture.h"

#include "agent/ReminderAlarms.h"
#include "agent/tools/CalendarTools.h"
#include "platform/linux/personal/FreedesktopNotifications.h"
#include "support/Async.h"
#include "support/ChildProcess.h"
#include "support/Clock.h"
#include "support/Printers.h"
#include "support/PythonHelper.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nolvea;

namespace {

// What was set aside of `path`: its "<path>.bad-<time>" copies.
QStringList setAside(const QString& path) {
    const QFileInfo info(path);
    QStringList out;
    for (const QString& name :
         QDir(info.path())
             .entryList({info.fileName() + QStringLiteral(".bad-*")},
                        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        out << info.path() + u'/' + name;
    return out;
}

void clearAside(const QString& path) {
    for (const QString& copy : setAside(path)) {
        QFile::remove(copy);
        QDir(copy).removeRecursively();
    }
}

template <typename Base> class AlarmsOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        Clock::install(&clock);
        ASSERT_TRUE(service.waitFor([](const QJsonObject& l) { return l.contains("ready"); }))
            << service.errors().toStdString();
    }
    void TearDown() override {
        Clock::install(nullptr);
        Base::TearDown();
    }

    // The titles of the notifications shown so far, but the test's own marks.
    QStringList shown() const {
        QStringList out;
        for (const auto& line : service.lines())
            if (line.contains("summary") && line.value("app").toString() != u"teste")
                out << line.value("summary").toString();
        return out;
    }
    // The service shows notifications in the order asked: once a mark of the test's own is
    // shown, everything the program asked for before is too.
    void everythingShown() {
        const QString mark = QUuid::createUuid().toString();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        call << QStringLiteral("teste") << uint(0) << QString() << mark << QString()
             << QStringList() << QVariantMap() << int(-1);
        QDBusConnection::sessionBus().call(call);
        ASSERT_TRUE(service.waitFor(
            [&](const QJsonObject& l) { return l.value("summary").toString() == mark; }));
    }
    bool waitForShown(const QString& title) {
        return service
            .waitFor([&](const QJsonObject& l) { return l.value("summary").toString() == title; })
            .has_value();
    }

    std::unique_ptr<ReminderAlarms> alarms() {
        return std::make_unique<ReminderAlarms>(std::make_shared<FreedesktopNotifications>());
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 9), QTime(8, 0), Qt::UTC)};
    test::PythonHelper service{QStringLiteral("notification_service.py")};
};

using Alarms = AlarmsOn<::testing::Test>;
using StoreAlarms = AlarmsOn<test::EdsFixture>;

// Files moved into place in a folder, as whole-file writes leave them, counted by the kernel.
class Renames {
public:
    explicit Renames(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK)) {
        QDir().mkpath(folder);
        inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), IN_MOVED_TO);
    }
    ~Renames() { ::close(m_fd); }
    int of(const QString& name) {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && QString::fromLocal8Bit(e->name) == name) ++m_counts[name];
                p += sizeof(inotify_event) + e->len;
            }
        return m_counts.value(name);
    }

private:
    int m_fd;
    QHash<QString, int> m_counts;
};

// One reminder in the calendar folders, with an alarm at `at`.
void writeTodo(const QString& uid, const QString& title, const QString& at) {
    const QString folder = CalendarStore::defaultRoot() + QStringLiteral("/Pessoal");
    QDir().mkpath(folder);
    QFile f(folder + u'/' + uid + QStringLiteral(".ics"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:%1\nSUMMARY:%2\nBEGIN:VALARM\n"
                           "ACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:%3\nEND:VALARM\nEND:VTODO\n"
                           "END:VCALENDAR\n")
                .arg(uid, title, at)
                .toUtf8());
}

// A reminder made by the agent rings at its due time, and so does one made while the program
// runs; nothing rings before.
TEST_F(Alarms, AReminderRingsAtItsTime) {
    EXPECT_EQ(test::await(CalendarTools::createReminder().run(JSONValue::object(
                  {{"title", "Ligar para o dentista"}, {"due", "2026-12-09T09:00:00Z"}}))),
              QStringLiteral("Lembrete criado"));
    auto running = alarms();
    running->start();
    const QDateTime nine(QDate(2026, 12, 9), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == nine; }));
    clock.advance(std::chrono::minutes(59));
    QCoreApplication::processEvents();
    everythingShown();
    EXPECT_TRUE(shown().isEmpty());

    clock.advance(std::chrono::minutes(1));
    ASSERT_TRUE(waitForShown(QStringLiteral("Ligar para o dentista")));
    const auto line = service.lines().last();
    EXPECT_EQ(line.value("app").toString(), QStringLiteral("Nolvea"));
    EXPECT_TRUE(line.value("body").toString().startsWith(QStringLiteral("Lembrete · ")));
    EXPECT_EQ(line.value("timeout").toInt(), 0) << "it stays until dismissed";

    // Made while it runs: the folder's change is heard.
    EXPECT_EQ(test::await(CalendarTools::createReminder().run(JSONValue::object(
                  {{"title", "Tirar o bolo do forno"}, {"due", "2026-12-09T09:30:00Z"}}))),
              QStringLiteral("Lembrete criado"));
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == nine.addSecs(1800); }));
    clock.advance(std::chrono::minutes(30));
    ASSERT_TRUE(waitForShown(QStringLiteral("Tirar o bolo do forno")));
    EXPECT_EQ(shown().size(), 2);
}

// At start, each alarm that fell due in the last day while the program was not running rings
// once: not an older one, not a done task, not one that rang already, and not again at the
// next start.
TEST_F(Alarms, AtStartTheLastDaysAlarmsRingOnce) {
    const QString folder = CalendarStore::defaultRoot() + QStringLiteral("/Pessoal");
    QDir().mkpath(folder);
    auto todo = [&](const char* uid, const char* title, const char* more) {
        QFile f(folder + u'/' + QLatin1String(uid) + QStringLiteral(".ics"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("BEGIN:VCALENDAR\nBEGIN:VTODO\nUID:") + uid + "\nSUMMARY:" + title +
                "\n" + more + "END:VTODO\nEND:VCALENDAR\n");
    };
    const char* at = "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;VALUE=DATE-TIME:%1\nEND:VALARM\n";
    auto absolute = [&](const char* when) { return QString::fromLatin1(at).arg(when).toLatin1(); };
    todo("hora", "Pagar a conta", absolute("20261209T070000Z").constData());
    todo("relativo", "Buscar as crianças",
         "DUE:20261209T074000Z\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER;RELATED=END:-PT15M\n"
         "END:VALARM\n");
    todo("velho", "Coisa de anteontem", absolute("20261208T070000Z").constData());
    todo("feito", "Já feito",
         (QByteArray("STATUS:COMPLETED\n") + absolute("20261209T070000Z")).constData());
    todo("avisado", "Já avisado", absolute("20261209T060000Z").constData());
    QFile raised(ReminderAlarms::defaultRaisedFile());
    ASSERT_TRUE(raised.open(QIODevice::WriteOnly));
    raised.write(R"({"avisado|2026-12-09T06:00:00Z":"2026-12-09T06:00:05Z"})");
    raised.close();

    auto first = alarms();
    QSignalSpy checked(first.get(), &ReminderAlarms::checked);
    first->start();
    ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }));
    everythingShown();
    QStringList titles = shown();
    titles.sort();
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("Buscar as crianças"), QStringLiteral("Pagar a conta")}));
    first.reset();

    auto second = alarms();
    QSignalSpy again(second.get(), &ReminderAlarms::checked);
    second->start();
    ASSERT_TRUE(test::spinUntil([&] { return !again.isEmpty(); }));
    everythingShown();
    EXPECT_EQ(shown().size(), 2) << "nothing rings twice";
}

} // namespace

namespace {

// Many alarms due at once ring in one batch: every one is shown, and what rang is written
// once, not once for each.
TEST_F(Alarms, ManyAlarmsDueAtOnceAreNotedInOneWrite) {
    constexpr int kMany = 200;
    for (int i = 0; i < kMany; ++i)
        writeTodo(QStringLiteral("lote%1").arg(i), QStringLiteral("Lote %1").arg(i),
                  QStringLiteral("20261209T070000Z"));
    const QFileInfo raised(ReminderAlarms::defaultRaisedFile());
    Renames renames(raised.path());
    auto running = alarms();
    QSignalSpy checked(running.get(), &ReminderAlarms::checked);
    running->start();
    ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }));
    everythingShown();
    EXPECT_EQ(shown().size(), kMany);
    EXPECT_EQ(renames.of(raised.fileName()), 1);
    QFile file(raised.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().size(), kMany);
}

// A file of noted alarms that is too large, or that holds no JSON, is set aside unread; the
// alarms ring, and a new file is begun.
TEST_F(Alarms, AnOversizedOrUnreadableNotedFileIsSetAside) {
    const QString path = ReminderAlarms::defaultRaisedFile();
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"grande", "{\"x\":\"" + QByteArray(ReminderAlarms::kMaxFileBytes, 'a') + "\"}"},
        {"ilegivel", "não é json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CalendarStore::defaultRoot()).removeRecursively();
        clearAside(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        const QString title = QStringLiteral("Aviso ") + QLatin1String(c.name);
        writeTodo(QLatin1String(c.name), title, QStringLiteral("20261209T070000Z"));

        auto running = alarms();
        QSignalSpy checked(running.get(), &ReminderAlarms::checked);
        running->start();
        ASSERT_TRUE(waitForShown(title));
        ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }));
        ASSERT_EQ(setAside(path).size(), 1);
        EXPECT_EQ(QFileInfo(setAside(path)[0]).size(), c.content.size());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().keys(),
                  QStringList{QLatin1String(c.name) + QStringLiteral("|2026-12-09T07:00:00Z")});
        file.close();
    }
}

// Notes of far more of the store's reminders than anyone sets (another program's), all due: the
// nearest ones ring, the rest are dropped rather than ringing by the tens of thousands, and a
// new note keeps the file to as many.
TEST_F(Alarms, NotesPastTheirCountRingOnlyTheNearest) {
    constexpr int kOver = 300;
    const QString notes = ReminderAlarms::storedRemindersFile(ReminderAlarms::defaultRaisedFile());
    QDir().mkpath(QFileInfo(notes).path());
    QJsonArray written;
    QStringList nearest;
    // A note of an older version: no uid, found by its title. The nearest ones come last, as a
    // file written in order of making has them.
    for (int i = ReminderAlarms::kMaxNotes + kOver - 1; i >= 0; --i) {
        const QString title = QStringLiteral("Nota %1").arg(i);
        written.append(
            QJsonObject{{"title", title},
                        {"at", clock.now().addSecs(-10 * (i + 1)).toUTC().toString(Qt::ISODate)}});
        if (i < ReminderAlarms::kMaxNotes) nearest << title;
    }
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(written).toJson(QJsonDocument::Compact));
    file.close();

    auto running = alarms();
    QSignalSpy checked(running.get(), &ReminderAlarms::checked);
    running->start();
    ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }, 120'000));
    everythingShown();
    QStringList titles = shown();
    titles.sort();
    nearest.sort();
    EXPECT_EQ(titles.size(), ReminderAlarms::kMaxNotes);
    EXPECT_EQ(titles, nearest);

    running.reset();
    ReminderAlarms::remember(QStringLiteral("nova"), QStringLiteral("Nova"), {},
                             clock.now().addSecs(3600));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray kept = QJsonDocument::fromJson(file.readAll()).array();
    EXPECT_EQ(kept.size(), ReminderAlarms::kMaxNotes);
    EXPECT_EQ(kept.last().toObject().value("uid").toString(), QStringLiteral("nova"));
}

// A reminder the agent put in the desktop's store rings at its time where no alarm service of
// the desktop runs (a bare window manager session), and not where one does: no double alarm;
// one done meanwhile rings nowhere.
TEST_F(StoreAlarms, TheStoresRemindersRingOnlyWhereTheDesktopRingsNone) {
    const QString first = unique(QStringLiteral("Ligar para a escola"));
    const QString second = unique(QStringLiteral("Regar as plantas"));
    for (const auto& [title, due] :
         {std::pair{first, "2026-12-09T09:00:00Z"}, std::pair{second, "2026-12-09T09:30:00Z"}})
        ASSERT_EQ(test::await(CalendarTools::createReminder().run(
                      JSONValue::object({{"title", title}, {"due", due}}))),
                  QStringLiteral("Lembrete criado"));

    // Made by the agent too, and then done in another program: it rings nowhere.
    const QString done = unique(QStringLiteral("Pagar o boleto"));
    const QString doneUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    addItem(defaultOf(QStringLiteral("task-list")), QStringLiteral("task-list"),
            QStringLiteral("BEGIN:VTODO\nUID:%1\nSUMMARY:%2\nDUE:20261209T093000Z\n"
                           "STATUS:COMPLETED\nCOMPLETED:20261209T080000Z\nEND:VTODO\n")
                .arg(doneUid, done));
    ReminderAlarms::remember(doneUid, done, {},
                             QDateTime(QDate(2026, 12, 9), QTime(9, 30), Qt::UTC));

    // Approved, and never saved by the store (the program killed as it asked): it rings from
    // its note, even where the desktop rings the store's. Saved, and then removed in another
    // program: it rings nowhere.
    const QString lost = unique(QStringLiteral("Levar o carro"));
    ReminderAlarms::remember(QUuid::createUuid().toString(QUuid::WithoutBraces), lost, {},
                             QDateTime(QDate(2026, 12, 9), QTime(9, 0), Qt::UTC));
    const QString removed = unique(QStringLiteral("Comprar pão"));
    const QString removedUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ReminderAlarms::remember(removedUid, removed, {},
                             QDateTime(QDate(2026, 12, 9), QTime(9, 30), Qt::UTC));
    ReminderAlarms::renote(removedUid, removedUid);

    const QString notifier = QStringLiteral("org.gnome.Evolution-alarm-notify");
    ASSERT_TRUE(QDBusConnection::sessionBus().registerService(notifier));
    auto running = alarms();
    QSignalSpy checked(running.get(), &ReminderAlarms::checked);
    running->start();
    const QDateTime nine(QDate(2026, 12, 9), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == nine; }));
    checked.clear();
    clock.advance(std::chrono::minutes(60));
    ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }));
    everythingShown();
    EXPECT_FALSE(shown().contains(first)) << "the desktop's own service rings it";
    EXPECT_TRUE(shown().contains(lost)) << "the store never had it";

    ASSERT_TRUE(QDBusConnection::sessionBus().unregisterService(notifier));
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == nine.addSecs(1800); }));
    clock.advance(std::chrono::minutes(30));
    ASSERT_TRUE(waitForShown(second));
    const auto line = service.lines().last();
    EXPECT_EQ(line.value("app").toString(), QStringLiteral("Nolvea"));
    EXPECT_TRUE(line.value("body").toString().startsWith(QStringLiteral("Lembrete · ")));
    everythingShown();
    EXPECT_FALSE(shown().contains(first));
    EXPECT_FALSE(shown().contains(done));
    EXPECT_FALSE(shown().contains(removed));
    EXPECT_EQ(shown().count(lost), 1);
}

} // namespace

namespace {

// Something other than a file stands where the program keeps its notes: it is set aside
// without waiting on it, every alarm due rings, and the reading holds nothing up (the pool
// the folders are read on empties, as quitting waits for it).
TEST_F(Alarms, WhatStandsInPlaceOfItsFilesIsSetAside) {
    const QString raised = ReminderAlarms::defaultRaisedFile();
    const QString stored = ReminderAlarms::storedRemindersFile(raised);
    const struct {
        const char* name;
        QString path;
        bool pipe;
    } cases[] = {
        {"pipe in place of the rung alarms", raised, true},
        {"pipe in place of the store's reminders", stored, true},
        {"folder in place of the store's reminders", stored, false},
    };
    constexpr int kDue = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CalendarStore::defaultRoot()).removeRecursively();
        for (const QString& f : {raised, stored}) {
            QFile::remove(f);
            clearAside(f);
        }
        QDir().mkpath(QFileInfo(c.path).path());
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(c.path));
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(6);
        for (int i = 0; i < kDue; ++i)
            writeTodo(QStringLiteral("cano%1-%2").arg(tag).arg(i),
                      QStringLiteral("Cano %1 %2").arg(tag).arg(i),
                      QStringLiteral("20261209T070000Z"));

        auto running = alarms();
        QSignalSpy checked(running.get(), &ReminderAlarms::checked);
        running->start();
        ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }, 60000));
        everythingShown();
        EXPECT_EQ(shown().filter(tag).size(), kDue);
        EXPECT_EQ(setAside(c.path).size(), 1);
        running.reset();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        clearAside(c.path);
    }
}

// A write cut short (the program killed in its middle) leaves a temporary file beside the
// notes; the next start takes it away, and leaves files of other names alone.
TEST_F(Alarms, WritesCutShortLeaveNothingBehind) {
    const QFileInfo raised(ReminderAlarms::defaultRaisedFile());
    QDir().mkpath(raised.path());
    const QStringList cut = {QStringLiteral(".lembretes-avisados.json.Ab12Cd"),
                             QStringLiteral(".lembretes-na-agenda.json.Xy34Zw")};
    const QString other = QStringLiteral(".outro.json.Qw56Er");
    for (const QString& name : cut + QStringList{other}) {
        QFile f(raised.dir().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[{\"meio");
    }
    auto running = alarms();
    QSignalSpy checked(running.get(), &ReminderAlarms::checked);
    running->start();
    ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }));
    for (const QString& name : cut)
        EXPECT_FALSE(QFileInfo::exists(raised.dir().filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(raised.dir().filePath(other)));
}

// A reminder the agent made and the person then moved in another program (from 12:50 to
// 12:52) while the program was not running is found by the uid the store gave it: it rings at
// its new time, not at the old one.
TEST_F(StoreAlarms, AReminderMovedElsewhereRingsAtItsNewTime) {
    const QString title = unique(QStringLiteral("Tirar a roupa da máquina"));
    ASSERT_EQ(test::await(CalendarTools::createReminder().run(
                  JSONValue::object({{"title", title}, {"due", "2026-12-09T12:50:00Z"}}))),
              QStringLiteral("Lembrete criado"));
    const QString list = defaultOf(QStringLiteral("task-list"));
    QString stored;
    for (const QString& ics : items(list, QStringLiteral("task-list")))
        if (ics.contains(QStringLiteral("SUMMARY:") + title)) stored = ics;
    ASSERT_FALSE(stored.isEmpty());
    // As a calendar application moves it: the due time and its alarm, and a new title.
    QString moved = stored;
    moved.replace(QStringLiteral("20261209T125000Z"), QStringLiteral("20261209T125200Z"));
    ASSERT_NE(moved, stored);
    store.request({{"op", "modify-item"}, {"source", list}, {"kind", "task-list"}, {"ics", moved}});

    auto running = alarms();
    running->start();
    const QDateTime at(QDate(2026, 12, 9), QTime(12, 50), Qt::UTC);
    // Found moved once the store is heard, or else when its old time comes.
    ASSERT_TRUE(test::spinUntil(
        [&] { return running->nextAlarm() == at || running->nextAlarm() == at.addSecs(120); }));
    clock.advance(std::chrono::minutes(4 * 60 + 50));
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == at.addSecs(120); }, 60000))
        << "it is waited for at its new time";
    everythingShown();
    EXPECT_FALSE(shown().contains(title)) << "nothing rings at the old time";
    clock.advance(std::chrono::minutes(2));
    EXPECT_TRUE(waitForShown(title));
}

// The program killed while the store saves a reminder it makes: the reminder's note was
// written before the store was asked, so the reminder rings at its time, whether the store
// saved it once it went on or dropped the request with its sender.
TEST_F(StoreAlarms, AProgramKilledWhileTheStoreSavesAReminderLosesNoNote) {
    const QString home = test::home() + QStringLiteral("/morto");
    const QString data = home + QStringLiteral("/.local/share");
    const QString title = unique(QStringLiteral("Buscar o bolo"));
    ChildProcess::Setup setup;
    setup.program = QStringLiteral(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_personal_data");
    setup.arguments = {QStringLiteral("--remind"), title, QStringLiteral("2026-12-09T09:00:00Z")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    setup.environment = environment;
    setup.input = ChildProcess::Input::pipe;
    ChildProcess helper(std::move(setup));
    QByteArray said;
    helper.onOutput([&](const QByteArray& bytes) { said += bytes; });
    test::await(helper.start());
    ASSERT_TRUE(test::spinUntil([&] { return said.contains("ready"); }, 60000));

    // The store's side of the bus, to see the reminder's way there.
    ChildProcess::Setup watching;
    watching.program = QStringLiteral("dbus-monitor");
    watching.arguments = {QStringLiteral("--session"),
                          QStringLiteral("type='method_call',member='CreateObjects'")};
    ChildProcess monitor(std::move(watching));
    QByteArray seen;
    monitor.onOutput([&](const QByteArray& bytes) { seen += bytes; });
    test::await(monitor.start());
    ASSERT_TRUE(test::spinUntil([&] { return !seen.isEmpty(); }));

    test::HeldService held(QStringLiteral("org.gnome.evolution.dataserver.Calendar8"));
    ASSERT_TRUE(held.held()) << said.constData();
    helper.write("\n");
    ASSERT_TRUE(test::spinUntil([&] { return seen.contains("member=CreateObjects"); }, 60000))
        << seen.constData() << said.constData();
    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(test::spinUntil([&] { return !helper.isRunning(); }));
    monitor.stop();
    held.release();

    // The store hears of the request and of its sender's end in one go, and drops the request
    // when it deals with the end first. A task another program adds afterwards shows when the
    // store has dealt with both.
    const QString list = defaultOf(QStringLiteral("task-list"));
    const QString after = unique(QStringLiteral("Depois"));
    addItem(list, QStringLiteral("task-list"),
            QStringLiteral("BEGIN:VTODO\nUID:%1\nSUMMARY:%2\nEND:VTODO\n")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), after));
    ASSERT_TRUE(test::spinUntil(
        [&] { return items(list, QStringLiteral("task-list")).filter(after).size() == 1; }, 60000));
    // Either way the approved reminder rings: from the store, or from its note.
    const bool saved = test::spinUntil(
        [&] { return items(list, QStringLiteral("task-list")).filter(title).size() == 1; }, 5000);
    SCOPED_TRACE(saved ? "saved by the store" : "dropped with its sender");
    const QString raised = data + QStringLiteral("/Falantorix/lembretes-avisados.json");
    auto running =
        std::make_unique<ReminderAlarms>(std::make_shared<FreedesktopNotifications>(),
                                         data + QStringLiteral("/Falantorix/calendarios"), raised);
    running->start();
    const QDateTime nine(QDate(2026, 12, 9), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == nine; }));
    clock.advance(std::chrono::hours(1));
    EXPECT_TRUE(waitForShown(title));
}

} // namespace

namespace {

const QString kCalendarFactory = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");

// A time as the store writes it.
QString icsTime(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

class StoreChanges : public StoreAlarms {
protected:
    // A reminder made by the agent, due at `due`, as the store keeps it.
    QString made(const QString& title, const QDateTime& due) {
        const QString list = defaultOf(QStringLiteral("task-list"));
        const QString answer = test::await(CalendarTools::createReminder().run(
            JSONValue::object({{"title", title}, {"due", due.toString(Qt::ISODate)}})));
        EXPECT_EQ(answer, QStringLiteral("Lembrete criado"));
        for (const QString& ics : items(list, QStringLiteral("task-list")))
            if (ics.contains(QStringLiteral("SUMMARY:") + title)) return ics;
        return {};
    }
    // As a calendar application moves it: its due time and its alarm.
    void move(QString ics, const QDateTime& from, const QDateTime& to) {
        ics.replace(icsTime(from), icsTime(to));
        store.request({{"op", "modify-item"},
                       {"source", defaultOf(QStringLiteral("task-list"))},
                       {"kind", "task-list"},
                       {"ics", ics}});
    }
    int timesShown(const QString& title) {
        everythingShown();
        return int(shown().count(title));
    }
};

} // namespace

// A reminder the agent made and the person then changes in another program while the program
// runs is heard at once: moved earlier or later it rings at its new time and not at the old
// one; removed or done, it rings nowhere.
TEST_F(StoreChanges, AReminderChangedElsewhereWhileItWaitsRingsAtItsNewTimeOrNowhere) {
    enum class Change { earlier, later, removed, done };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"antes", Change::earlier},
        {"depois", Change::later},
        {"removido", Change::removed},
        {"feito", Change::done},
    };
    const QString list = defaultOf(QStringLiteral("task-list"));
    constexpr auto kMove = std::chrono::minutes(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = unique(QStringLiteral("Lembrete ") + QLatin1String(c.name));
        const QDateTime due = clock.now().addSecs(3600);
        const QString ics = made(title, due);
        ASSERT_FALSE(ics.isEmpty());
        auto running = alarms();
        QSignalSpy checked(running.get(), &ReminderAlarms::checked);
        running->start();
        ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == due; }, 60000));

        switch (c.change) {
        case Change::earlier: {
            const QDateTime at = due.addSecs(-std::chrono::seconds(kMove).count());
            move(ics, due, at);
            ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == at; }, 60000))
                << "it is waited for at its new time";
            clock.advance(std::chrono::minutes(60) - kMove);
            ASSERT_TRUE(waitForShown(title));
            EXPECT_NE(running->nextAlarm(), due) << "nothing is waited for at the old time";
            clock.advance(kMove);
            QCoreApplication::processEvents();
            EXPECT_EQ(timesShown(title), 1);
            break;
        }
        case Change::later: {
            const QDateTime at = due.addSecs(std::chrono::seconds(kMove).count());
            move(ics, due, at);
            ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == at; }, 60000))
                << "it is waited for at its new time";
            clock.advance(std::chrono::minutes(60));
            QCoreApplication::processEvents();
            EXPECT_EQ(timesShown(title), 0) << "nothing rings at the old time";
            clock.advance(kMove);
            ASSERT_TRUE(waitForShown(title));
            break;
        }
        case Change::removed:
        case Change::done: {
            if (c.change == Change::removed) {
                const QString uid = ics.section(QStringLiteral("UID:"), 1).section(u'\n', 0, 0);
                store.request({{"op", "remove-item"},
                               {"source", list},
                               {"kind", "task-list"},
                               {"uid", uid.trimmed()}});
            } else {
                QString finished = ics;
                finished.replace(QStringLiteral("STATUS:NEEDS-ACTION"),
                                 QStringLiteral("STATUS:COMPLETED"));
                ASSERT_NE(finished, ics);
                store.request({{"op", "modify-item"},
                               {"source", list},
                               {"kind", "task-list"},
                               {"ics", finished}});
            }
            checked.clear();
            clock.advance(std::chrono::minutes(60));
            ASSERT_TRUE(test::spinUntil([&] { return !checked.isEmpty(); }, 60000));
            EXPECT_EQ(timesShown(title), 0);
            break;
        }
        }
    }
}

// The calendar service hangs as the program starts: the alarms are read and waited for all the
// same, and the store, not heard, is read again every minute; a reminder moved earlier once the
// service answers again rings at its new time.
TEST_F(StoreChanges, AHungCalendarServiceHoldsNothingUpAndIsReadAgainOnceItAnswers) {
    const QString title = unique(QStringLiteral("Buscar o pão"));
    const QDateTime due = clock.now().addSecs(3600);
    const QString ics = made(title, due);
    ASSERT_FALSE(ics.isEmpty());

    auto held = std::make_unique<test::HeldService>(kCalendarFactory);
    ASSERT_TRUE(held->held());
    Platform::reset();
    LinuxPersonalData::install({}, std::chrono::seconds(5));
    auto running = alarms();
    QSignalSpy heard(running.get(), &ReminderAlarms::storeHeard);
    running->start();
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == due; }, 60000));
    ASSERT_TRUE(test::spinUntil([&] { return !heard.isEmpty(); }, 60000));
    EXPECT_FALSE(heard.last().first().toBool());
    held.reset();

    Platform::reset();
    LinuxPersonalData::install({}, kPatient);
    const QDateTime at = due.addSecs(-300);
    move(ics, due, at);
    clock.advance(ReminderAlarms::kReread);
    ASSERT_TRUE(test::spinUntil([&] { return running->nextAlarm() == at; }, 60000));
    clock.advance(std::chrono::milliseconds(clock.now().msecsTo(at)));
    EXPECT_TRUE(waitForShown(title));
}

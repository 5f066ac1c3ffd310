// The alarms of the reminders kept in the calendar folders, where no desktop service watches
// them: raised by the program as desktop notifications, shown by a notification service of
// the tests' own on the session bus (tests/helpers/notification_service.py), on the injected
// clock.
#include "agent/ReminderAlarms.h"
#include "agent/tools/CalendarTools.h"
#include "platform/linux/personal/FreedesktopNotifications.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/Printers.h"
#include "support/PythonHelper.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

class Alarms : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(&clock);
        ASSERT_TRUE(service.waitFor([](const QJsonObject& l) { return l.contains("ready"); }))
            << service.errors().toStdString();
    }
    void TearDown() override { Clock::install(nullptr); }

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

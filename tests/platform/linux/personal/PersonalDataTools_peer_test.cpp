// The agent's reminder, calendar and contact tools over the session's real Evolution Data
// Server: what another program wrote is read, and what the tools write is read back by it.
#include "platform/linux/personal/EdsFixture.h"

#include "agent/AgentDate.h"
#include "agent/ICalendar.h"
#include "agent/tools/CalendarTools.h"
#include "agent/tools/ContactTools.h"
#include "agent/tools/EmailTools.h"
#include "platform/MailTransport.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Clock.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"
#include "support/ToolCalls.h"
#include "support/fakes/ManualClock.h"

#include <libedataserver/libedataserver.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace nolvea;

namespace {

using test::args;
using test::toolError;

QString run(const AgentTool& tool, const JSONValue& arguments) {
    return test::await(tool.run(arguments));
}

JSONValue object(std::initializer_list<std::pair<const QString, JSONValue>> members) {
    return JSONValue::object(members);
}

// The one component of `kind` titled `title` among iCalendar texts.
std::optional<ICalendar::Component> titled(const QStringList& texts, const QString& kind,
                                           const QString& title) {
    for (const QString& text : texts)
        for (const auto& top : ICalendar::parse(text.toUtf8())) {
            QList<ICalendar::Component> candidates{top};
            for (const auto* c : top.all(kind))
                candidates.append(*c);
            for (const auto& c : candidates)
                if (c.name == kind && c.text(QStringLiteral("SUMMARY")) == title) return c;
        }
    return std::nullopt;
}

QStringList lines(const QString& text) {
    return text.split(u'\n');
}

class EdsTools : public test::EdsFixture {};

} // namespace

// "Me lembra de ligar pro dentista": the task lands in the default task list with its notes,
// its due time and a display alarm at that time, for the desktop's notifier to raise.
TEST_F(EdsTools, TheReminderGoesToTheDefaultTaskListWithItsAlarm) {
    const QString title = unique(QStringLiteral("Ligar para o dentista"));
    EXPECT_EQ(run(CalendarTools::createReminder(), object({{"title", title},
                                                           {"due", "2026-10-01T09:00:00-03:00"},
                                                           {"notes", "Levar os exames"}})),
              QStringLiteral("Lembrete criado"));
    const QString undated = unique(QStringLiteral("Comprar pão"));
    EXPECT_EQ(run(CalendarTools::createReminder(), object({{"title", undated}, {"due", "logo"}})),
              QStringLiteral("Lembrete criado"));

    const QStringList stored = items(defaultOf(QStringLiteral("task-list")), "task-list");
    const auto todo = titled(stored, QStringLiteral("VTODO"), title);
    ASSERT_TRUE(todo) << stored.join(u'\n').toStdString();
    EXPECT_EQ(todo->text(QStringLiteral("DESCRIPTION")), QStringLiteral("Levar os exames"));
    EXPECT_EQ(todo->property(QStringLiteral("DUE"))->value, QStringLiteral("20261001T120000Z"));
    const auto alarms = todo->all(QStringLiteral("VALARM"));
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_EQ(alarms[0]->text(QStringLiteral("ACTION")), QStringLiteral("DISPLAY"));
    const auto* trigger = alarms[0]->property(QStringLiteral("TRIGGER"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->params.value(QStringLiteral("VALUE")), QStringLiteral("DATE-TIME"));
    EXPECT_EQ(trigger->value, QStringLiteral("20261001T120000Z"));

    const auto plain = titled(stored, QStringLiteral("VTODO"), undated);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->property(QStringLiteral("DUE")), nullptr);
    EXPECT_TRUE(plain->all(QStringLiteral("VALARM")).isEmpty());
}

// Every enabled task list is read, pending tasks only, at most 30, oldest first.
TEST_F(EdsTools, ListsThePendingTasksOfEveryList) {
    const QString list = addSource(QStringLiteral("task-list"), unique(QStringLiteral("Casa")));
    const QString tag = unique(QStringLiteral("tarefa"));
    auto task = [&](const QString& title, const QString& extra, const char* created) {
        addItem(list, QStringLiteral("task-list"),
                QStringLiteral("BEGIN:VTODO\nUID:%1\nSUMMARY:%2\nCREATED:%3\n%4END:VTODO\n")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), title,
                         QLatin1String(created), extra));
    };
    task(tag + QStringLiteral(" pagar conta"), QStringLiteral("DUE:20261002T150000Z\n"),
         "20200101T000000Z");
    task(tag + QStringLiteral(" feita"),
         QStringLiteral("STATUS:COMPLETED\nCOMPLETED:20260101T000000Z\n"), "20200101T000001Z");
    task(tag + QStringLiteral(" cancelada"), QStringLiteral("STATUS:CANCELLED\n"),
         "20200101T000002Z");
    task(tag + QStringLiteral(" regar plantas"), {}, "20200101T000003Z");

    const QString listed = run(CalendarTools::listReminders(), JSONValue::object({}));
    const QStringList mine = lines(listed).filter(tag);
    EXPECT_EQ(mine, QStringList(
                        {QStringLiteral("- %1 pagar conta (%2)")
                             .arg(tag, AgentDate::describe(QDateTime(QDate(2026, 10, 2),
                                                                     QTime(15, 0), QTimeZone::utc())
                                                               .toLocalTime(),
                                                           false)),
                         QStringLiteral("- %1 regar plantas").arg(tag)}))
        << listed.toStdString();

    for (int i = 0; i < CalendarTools::kReminderLimit + 1; ++i)
        task(tag + QStringLiteral(" item %1").arg(i), {}, "20300101T000000Z");
    EXPECT_EQ(lines(run(CalendarTools::listReminders(), JSONValue::object({}))).size(),
              CalendarTools::kReminderLimit);
}

// "O que tenho amanhã?": the events of every calendar, repeats expanded, each with its
// account and calendar; a new event goes to the default calendar as another program reads it.
// An event without a start needs one to be made (the tool's own check, tested with the
// folders), and one that another program wrote without it is passed over.
TEST_F(EdsTools, ReadsEveryCalendarAndWritesToTheDefaultOne) {
    const QString name = unique(QStringLiteral("Trabalho"));
    const QString work = addSource(QStringLiteral("calendar"), name);
    addItem(work, QStringLiteral("calendar"),
            QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Reunião de equipe\n"
                           "DTSTART:20261005T130000Z\nDTEND:20261005T140000Z\n"
                           "RRULE:FREQ=WEEKLY;COUNT=3\nLOCATION:Sala 3\nEND:VEVENT\n")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    addItem(work, QStringLiteral("calendar"),
            QStringLiteral("BEGIN:VEVENT\nUID:%1\nDTSTART;VALUE=DATE:20261012\n"
                           "DTEND;VALUE=DATE:20261013\nEND:VEVENT\n")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));

    // Written without a start: it has no time to be listed at, and spoils nothing else.
    addItem(work, QStringLiteral("calendar"),
            QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Sem data\nEND:VEVENT\n")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));

    const QString title = unique(QStringLiteral("Dentista"));
    EXPECT_EQ(run(CalendarTools::createEvent(), object({{"title", title},
                                                        {"start", "2026-10-07T09:30:00-03:00"},
                                                        {"location", "Rua A, 10"},
                                                        {"notes", "Levar exames"}})),
              QStringLiteral("Evento criado"));
    const QString personal = defaultOf(QStringLiteral("calendar"));
    const auto event =
        titled(items(personal, QStringLiteral("calendar")), QStringLiteral("VEVENT"), title);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->property(QStringLiteral("DTSTART"))->value,
              QStringLiteral("20261007T123000Z"));
    EXPECT_EQ(event->property(QStringLiteral("DTEND"))->value, QStringLiteral("20261007T133000Z"));
    EXPECT_EQ(event->text(QStringLiteral("LOCATION")), QStringLiteral("Rua A, 10"));
    EXPECT_EQ(event->text(QStringLiteral("DESCRIPTION")), QStringLiteral("Levar exames"));

    const QString listed =
        run(CalendarTools::listEvents(),
            args(R"({"start":"2026-10-05T00:00:00Z","end":"2026-10-20T00:00:00Z"})"));
    const QStringList all = lines(listed);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all[0].startsWith(QStringLiteral("Calendários consultados: ")));
    EXPECT_TRUE(all[0].contains(name)) << all[0].toStdString();
    const auto at = [](int day, int hour) {
        return AgentDate::describe(
            QDateTime(QDate(2026, 10, day), QTime(hour, 0), QTimeZone::utc()).toLocalTime(), false);
    };
    const QString bracket = QStringLiteral(" [Local · %1]").arg(name);
    EXPECT_EQ(
        all.filter(bracket),
        QStringList(
            {QStringLiteral("- Reunião de equipe: %1 @ Sala 3").arg(at(5, 13)) + bracket,
             QStringLiteral("- (sem título): %1")
                     .arg(AgentDate::describe(QDateTime(QDate(2026, 10, 12), QTime(0, 0)), true)) +
                 bracket,
             QStringLiteral("- Reunião de equipe: %1 @ Sala 3").arg(at(12, 13)) + bracket,
             QStringLiteral("- Reunião de equipe: %1 @ Sala 3").arg(at(19, 13)) + bracket}))
        << listed.toStdString();
    EXPECT_EQ(all.filter(title).size(), 1);
    EXPECT_TRUE(all.filter(QStringLiteral("Sem data")).isEmpty());
}

// A calendar removed while it is listed is left out and named nowhere; listing never fails.
TEST_F(EdsTools, ACalendarRemovedMeanwhileIsLeftOut) {
    const QString name = unique(QStringLiteral("Viagem"));
    const QString trip = addSource(QStringLiteral("calendar"), name);
    addItem(trip, QStringLiteral("calendar"),
            QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Voo\nDTSTART:20261105T130000Z\n"
                           "DTEND:20261105T140000Z\nEND:VEVENT\n")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const JSONValue range =
        args(R"({"start":"2026-11-05T00:00:00Z","end":"2026-11-06T00:00:00Z"})");
    ASSERT_TRUE(
        test::spinUntil([&] { return run(CalendarTools::listEvents(), range).contains(name); }));

    store.request({{"op", "remove-source"}, {"uid", trip}});
    EXPECT_TRUE(
        test::spinUntil([&] { return !run(CalendarTools::listEvents(), range).contains(name); }));
}

// A calendar that cannot be read is named as unread: its silence is not told as a free day.
TEST_F(EdsTools, ACalendarThatDoesNotAnswerIsNamedAsUnread) {
    const QString name = unique(QStringLiteral("Quebrado"));
    const QString broken =
        addSource(QStringLiteral("calendar"), name, {{"backend", "nenhum-que-exista"}});
    const QString listed =
        run(CalendarTools::listEvents(),
            args(R"({"start":"2026-11-05T00:00:00Z","end":"2026-11-06T00:00:00Z"})"));
    const QString header = lines(listed).first();
    EXPECT_TRUE(header.startsWith(QStringLiteral("Calendários consultados: ")));
    EXPECT_FALSE(header.section(u'.', 0, 0).contains(name)) << header.toStdString();
    EXPECT_TRUE(header.endsWith(
        QStringLiteral(" Não foi possível ler os outros: sem resposta de Local (%1).").arg(name)))
        << header.toStdString();
    store.request({{"op", "remove-source"}, {"uid", broken}});
}

// A default task list that takes no writes refuses the reminder, and says so: it is not told
// "Lembrete criado" for a task that would go nowhere.
TEST_F(EdsTools, AListThatTakesNoWritesRefusesTheReminder) {
    const QString name = unique(QStringLiteral("Somente leitura"));
    const QString file = test::home() + QStringLiteral("/somente-leitura.ics");
    const QString list = addSource(QStringLiteral("task-list"), name, {{"readonly", file}});
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, nullptr);
    ASSERT_NE(registry, nullptr);
    ESource* source = e_source_registry_ref_source(registry, list.toUtf8().constData());
    ASSERT_NE(source, nullptr);
    e_source_registry_set_default_task_list(registry, source);

    const QString title = unique(QStringLiteral("Pagar o aluguel"));
    EXPECT_EQ(toolError(CalendarTools::createReminder(), object({{"title", title}})),
              QStringLiteral("“%1” não aceita itens novos. Escolha outra lista ou agenda padrão no "
                             "app de calendário; nada foi salvo.")
                  .arg(name));
    EXPECT_FALSE(titled(items(list, QStringLiteral("task-list")), QStringLiteral("VTODO"), title));

    e_source_registry_set_default_task_list(registry, nullptr);
    g_object_unref(source);
    g_object_unref(registry);
}

// "Manda um e-mail pra Ana": names resolve from every enabled address book, in the Parts'
// orders and limits; a contact without an address is named in the error and nothing is sent.
TEST_F(EdsTools, ContactsResolveFromTheAddressBooks) {
    const QString book =
        addSource(QStringLiteral("address-book"), unique(QStringLiteral("Amigos")));
    const QString family =
        QStringLiteral("Zé") + QUuid::createUuid().toString(QUuid::Id128).left(6);
    auto contact = [&](const QString& given, const QString& emails, const QString& phones) {
        QString card =
            QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:%1 %2\nN:%2;%1;;;\n").arg(given, family);
        for (const QString& e : emails.split(u',', Qt::SkipEmptyParts))
            card += QStringLiteral("EMAIL;TYPE=WORK:%1\n").arg(e);
        for (const QString& p : phones.split(u',', Qt::SkipEmptyParts))
            card += QStringLiteral("TEL;TYPE=CELL:%1\n").arg(p);
        store.request({{"op", "add-contact"}, {"source", book}, {"vcard", card + "END:VCARD\n"}});
    };
    contact(QStringLiteral("Ânia"), QStringLiteral("ania@ex.com,ania@casa.org"),
            QStringLiteral("+55 11 99999-0000"));
    contact(QStringLiteral("Bruno"), {}, QStringLiteral("+55 21 98888-1111"));

    const QString found =
        run(ContactTools::findContact(), object({{"name", QStringLiteral("ania ") + family}}));
    EXPECT_EQ(found, QStringLiteral("- Ânia %1 | telefones: +55 11 99999-0000 | e-mails: "
                                    "ania@ex.com, ania@casa.org")
                         .arg(family));
    EXPECT_EQ(
        run(ContactTools::findContact(), object({{"name", QStringLiteral("Bruno ") + family}})),
        QStringLiteral("- Bruno %1 | telefones: +55 21 98888-1111 | e-mails: —").arg(family));
    // The store finds a word only where a word of the name begins, as the folders do: it
    // counts what the tool lists.
    contact(QStringLiteral("Mariana"), QStringLiteral("mari@ex.com"), {});
    EXPECT_EQ(run(ContactTools::findContact(), object({{"name", QStringLiteral("an ") + family}})),
              QStringLiteral("- Ânia %1 | telefones: +55 11 99999-0000 | e-mails: "
                             "ania@ex.com, ania@casa.org")
                  .arg(family));
    // Only the first are read; the model is told how many there were.
    for (int i = 0; i < 5; ++i)
        contact(QStringLiteral("Carla%1").arg(i), QStringLiteral("c%1@ex.com").arg(i), {});
    const QStringList everyone =
        lines(run(ContactTools::findContact(), object({{"name", family}})));
    ASSERT_EQ(everyone.size(), ContactTools::kContactLimit + 1);
    EXPECT_EQ(everyone.last(),
              QStringLiteral("(8 contatos com esse nome; só os primeiros 5 estão listados.)"));
    EXPECT_EQ(
        run(ContactTools::findContact(), object({{"name", QStringLiteral("Ninguém ") + family}})),
        QStringLiteral("Nenhum contato encontrado para \"Ninguém %1\".").arg(family));

    // send_email finds Ânia's first address, and names Bruno, who has none.
    const QString bin = test::home() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile fake(bin + QStringLiteral("/sendmail"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\n/bin/cat > \"$0.input\"\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
    EXPECT_EQ(toolError(EmailTools::sendEmail(),
                        object({{"to", JSONValue::array({QStringLiteral("Bruno ") + family})},
                                {"subject", "s"},
                                {"body", "b"}})),
              QStringLiteral("Sem e-mail válido para: Bruno ") + family);
    EXPECT_FALSE(QFile::exists(bin + QStringLiteral("/sendmail.input")));
    EXPECT_EQ(run(EmailTools::sendEmail(),
                  object({{"to", JSONValue::array({QStringLiteral("Ania ") + family})},
                          {"subject", "s"},
                          {"body", "b"}})),
              QStringLiteral("E-mail enviado para Ânia"));
    QFile sent(bin + QStringLiteral("/sendmail.input"));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sent.readAll().contains("ania@ex.com"));
    qputenv("PATH", path);
}

// The module keeps time by the program's clock, handed to it at its entry: a reminder made
// while a test holds the time is stamped with that time, not the machine's.
TEST_F(EdsTools, TheModuleKeepsTimeByTheProgramsClock) {
    ManualClock clock(QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6), Qt::UTC));
    Clock::install(&clock);
    const QString title = unique(QStringLiteral("Renovar o passaporte"));
    const QString made = run(CalendarTools::createReminder(), object({{"title", title}}));
    Clock::install(nullptr);
    EXPECT_EQ(made, QStringLiteral("Lembrete criado"));
    const auto todo =
        titled(items(defaultOf(QStringLiteral("task-list")), QStringLiteral("task-list")),
               QStringLiteral("VTODO"), title);
    ASSERT_TRUE(todo);
    for (const char* stamp : {"DTSTAMP", "CREATED"})
        EXPECT_EQ(todo->property(QLatin1String(stamp))->value, QStringLiteral("20310203T040506Z"))
            << stamp;
}

// A full week in two calendars: the first events of the period are listed in the order they
// begin, whichever calendar holds them, repeats and an event under way when the period begins
// included; the list says it was cut. A period holding no more than the limit is not cut.
TEST_F(EdsTools, TheFirstEventsOfABusyPeriodAreListedInOrder) {
    const QDateTime monday(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);
    const auto stamp = [](const QDateTime& at) {
        return at.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    std::vector<std::pair<QDateTime, QString>> expected;
    const auto fill = [&](const QString& calendar, const QString& tag, int offsetMinutes) {
        const QString uid = addSource(QStringLiteral("calendar"), calendar);
        QString ics;
        for (int k = 0; k < 60; ++k) {
            const QDateTime at = monday.addSecs(3 * 3600 * k + 60 * offsetMinutes);
            const QString title = QStringLiteral("%1 %2").arg(tag).arg(k);
            ics += QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%2\nDTSTART:%3\nDTEND:%4\n"
                                  "END:VEVENT\n")
                       .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), title, stamp(at),
                            stamp(at.addSecs(1800)));
            expected.emplace_back(at, title);
        }
        return std::make_pair(uid, ics);
    };
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(6);
    auto [first, firstEvents] =
        fill(unique(QStringLiteral("Semana A")), QStringLiteral("A") + tag, 0);
    auto [second, secondEvents] =
        fill(unique(QStringLiteral("Semana B")), QStringLiteral("B") + tag, 90);
    // Every day at 00:45 for ten days, and one under way since Sunday night.
    const QString daily = QStringLiteral("R") + tag;
    firstEvents += QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%2\nDTSTART:%3\nDTEND:%4\n"
                                  "RRULE:FREQ=DAILY;COUNT=10\nEND:VEVENT\n")
                       .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), daily,
                            stamp(monday.addSecs(45 * 60)), stamp(monday.addSecs(50 * 60)));
    for (int d = 0; d < 10; ++d)
        expected.emplace_back(monday.addDays(d).addSecs(45 * 60), daily);
    const QString early = QStringLiteral("L") + tag;
    secondEvents += QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%2\nDTSTART:%3\nDTEND:%4\n"
                                   "END:VEVENT\n")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), early,
                             stamp(monday.addSecs(-4 * 3600)), stamp(monday.addSecs(2 * 3600)));
    expected.emplace_back(monday.addSecs(-4 * 3600), early);
    store.request(
        {{"op", "add-items"}, {"source", first}, {"kind", "calendar"}, {"ics", firstEvents}});
    store.request(
        {{"op", "add-items"}, {"source", second}, {"kind", "calendar"}, {"ics", secondEvents}});
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const auto listed = [&](const QDateTime& until) {
        const QString text =
            run(CalendarTools::listEvents(), object({{"start", monday.toString(Qt::ISODate)},
                                                     {"end", until.toString(Qt::ISODate)}}));
        QStringList titles;
        for (const QString& line : lines(text).mid(1))
            titles.append(line.startsWith(u'(') ? line : line.mid(2).section(u':', 0, 0));
        return titles;
    };
    QStringList firstForty;
    for (int i = 0; i < CalendarTools::kEventLimit; ++i)
        firstForty.append(expected[size_t(i)].second);
    EXPECT_EQ(listed(monday.addDays(7)),
              firstForty + QStringList{QStringLiteral("(Há mais eventos nesse período; só os "
                                                      "primeiros 40 estão listados.)")});
    // Up to the 40th's start, and a minute past it: exactly 40, not cut.
    const QDateTime fortieth = expected[size_t(CalendarTools::kEventLimit - 1)].first;
    EXPECT_EQ(listed(fortieth.addSecs(60)), firstForty);
}

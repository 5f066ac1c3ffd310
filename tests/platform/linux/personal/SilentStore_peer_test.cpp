// The person's data when the session's real Evolution Data Server stops answering (its services
// held with SIGSTOP, as a hung desktop service would be) or fails in part: every tool names what
// did not answer, never reads it as empty, answers by its deadline, and files nothing elsewhere.
#include "platform/linux/personal/EdsFixture.h"

#include "agent/CalendarStore.h"
#include "agent/ReminderAlarms.h"
#include "agent/tools/CalendarTools.h"
#include "agent/tools/ContactTools.h"
#include "agent/tools/EmailTools.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"
#include "support/ToolCalls.h"

#include <QDir>
#include <QFile>

using namespace nolvea;
using namespace std::chrono_literals;

namespace {

using test::args;
using test::toolError;

QString run(const AgentTool& tool, const JSONValue& arguments) {
    return test::await(tool.run(arguments));
}

const QString kCalendars = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");
const QString kRegistry = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
const QString kContacts = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");

const char* kDay = R"({"start":"2026-11-05T00:00:00Z","end":"2026-11-06T00:00:00Z"})";

class SilentStore : public test::EdsFixture {
protected:
    // A layer of its own, as a program started now would have, whose questions wait only
    // `answerWithin` for the store.
    void reinstall(std::chrono::milliseconds answerWithin) {
        Platform::reset();
        LinuxPersonalData::install({}, answerWithin);
    }

    // Nothing was filed in the program's own folders, nor noted to ring.
    void expectNothingElsewhere() {
        const QDir calendars(CalendarStore::defaultRoot());
        EXPECT_TRUE(!calendars.exists() ||
                    calendars.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QFile notes(ReminderAlarms::storedRemindersFile(ReminderAlarms::defaultRaisedFile()));
        if (notes.open(QIODevice::ReadOnly)) EXPECT_EQ(notes.readAll(), QByteArray("[]"));
    }

    // A task list with a task due tomorrow, and a calendar with an event on `kDay`.
    void holdSomething() {
        list = unique(QStringLiteral("Casa"));
        const QString tasks = addSource(QStringLiteral("task-list"), list);
        task = unique(QStringLiteral("Levar o carro à revisão"));
        addItem(tasks, QStringLiteral("task-list"),
                QStringLiteral("BEGIN:VTODO\nUID:%1\nSUMMARY:%2\nDUE:20261106T120000Z\nEND:VTODO\n")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), task));
        calendar = unique(QStringLiteral("Trabalho"));
        const QString events = addSource(QStringLiteral("calendar"), calendar);
        addItem(events, QStringLiteral("calendar"),
                QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Reunião\nDTSTART:20261105T130000Z\n"
                               "DTEND:20261105T140000Z\nEND:VEVENT\n")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }

    QString list, task, calendar;
};

} // namespace

// The calendar service (which serves every calendar and task list) stops answering: a pending
// task is never told as "nothing pending", the calendars are named as unread, and a reminder
// made meanwhile is said to be unsaved, and is filed nowhere else. Once the service answers
// again, so do the tools.
TEST_F(SilentStore, AStoppedCalendarServiceIsNamedNeverReadAsEmpty) {
    holdSomething();
    ASSERT_TRUE(run(CalendarTools::listReminders(), JSONValue::object({})).contains(task));

    test::HeldService held(kCalendars);
    ASSERT_TRUE(held.held());
    reinstall(5s);

    const QString reminders = toolError(CalendarTools::listReminders(), JSONValue::object({}));
    EXPECT_TRUE(reminders.startsWith(QStringLiteral("Não foi possível ler os lembretes: sem "
                                                    "resposta de ")))
        << reminders.toStdString();
    EXPECT_TRUE(reminders.contains(list)) << reminders.toStdString();
    EXPECT_TRUE(reminders.endsWith(QStringLiteral("Não dá para saber se há lembretes pendentes.")));

    const QString events = toolError(CalendarTools::listEvents(), args(kDay));
    EXPECT_TRUE(events.startsWith(QStringLiteral("Não foi possível ler os calendários: sem "
                                                 "resposta de ")))
        << events.toStdString();
    EXPECT_TRUE(events.contains(calendar)) << events.toStdString();

    const QString made =
        toolError(CalendarTools::createReminder(),
                  JSONValue::object({{"title", unique(QStringLiteral("Pagar a luz"))},
                                     {"due", "2026-11-06T12:00:00Z"}}));
    EXPECT_EQ(made, QStringLiteral("Não foi possível salvar: o serviço de calendários do sistema "
                                   "não respondeu; nada foi salvo."));
    expectNothingElsewhere();

    held.release();
    reinstall(kPatient);
    EXPECT_TRUE(run(CalendarTools::listReminders(), JSONValue::object({})).contains(task));
}

// The whole store stops answering (its registry and its services): each tool says that the
// desktop's service did not answer, and saves nothing anywhere.
TEST_F(SilentStore, AStoppedStoreIsNamedByEveryTool) {
    holdSomething();
    test::HeldService registry(kRegistry);
    test::HeldService calendars(kCalendars);
    test::HeldService contacts(kContacts);
    ASSERT_TRUE(registry.held());
    reinstall(5s);

    const struct {
        const AgentTool& tool;
        JSONValue arguments;
        QString said;
    } cases[] = {
        {CalendarTools::listEvents(), args(kDay),
         QStringLiteral("Não foi possível ler os calendários: o serviço de calendários do sistema "
                        "não respondeu. Não dá para saber se há eventos nesse período.")},
        {CalendarTools::listReminders(), JSONValue::object({}),
         QStringLiteral("Não foi possível ler os lembretes: o serviço de calendários do sistema "
                        "não respondeu. Não dá para saber se há lembretes pendentes.")},
        {ContactTools::findContact(), args(R"({"name":"Ana"})"),
         QStringLiteral("Não foi possível ler os contatos: o serviço de contatos do sistema não "
                        "respondeu.")},
        // An address looked for in contacts that did not answer is not "nobody found".
        {EmailTools::sendEmail(), args(R"({"to":["Ana"],"subject":"Oi","body":"Tudo bem?"})"),
         QStringLiteral("Sem e-mail válido para: Ana. Não foi possível ler os contatos: o serviço "
                        "de contatos do sistema não respondeu.")},
        {CalendarTools::createEvent(),
         args(R"({"title":"Dentista","start":"2026-11-05T09:00:00Z"})"),
         QStringLiteral("Não foi possível salvar: o serviço de calendários do sistema não "
                        "respondeu; nada foi salvo.")},
        {CalendarTools::createReminder(),
         args(R"({"title":"Ligar para a escola","due":"2026-11-05T09:00:00Z"})"),
         QStringLiteral("Não foi possível salvar: o serviço de calendários do sistema não "
                        "respondeu; nada foi salvo.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.name.toStdString());
        EXPECT_EQ(toolError(c.tool, c.arguments), c.said);
    }
    expectNothingElsewhere();
}

// One task list and one address book fail while the others answer: what was read is listed,
// and the ones that failed are named, so the list is not taken for everything.
TEST_F(SilentStore, ASourceThatFailsIsNamedAndTheOthersAreRead) {
    holdSomething();
    const QString brokenList = unique(QStringLiteral("Quebrada"));
    const QString brokenListUid =
        addSource(QStringLiteral("task-list"), brokenList, {{"backend", "nenhum-que-exista"}});
    // The program hears of a new source a moment after the store has it.
    const QString unread = QStringLiteral("(Não foi possível ler todas as listas: sem resposta de "
                                          "Local (%1); pode haver outros lembretes nelas.)")
                               .arg(brokenList);
    QString reminders;
    test::spinUntil(
        [&] {
            reminders = run(CalendarTools::listReminders(), JSONValue::object({}));
            return reminders.endsWith(unread);
        },
        20000);
    EXPECT_TRUE(reminders.contains(task)) << reminders.toStdString();
    EXPECT_TRUE(reminders.endsWith(unread)) << reminders.toStdString();

    const QString family =
        QStringLiteral("Zé") + QUuid::createUuid().toString(QUuid::Id128).left(6);
    const QString book =
        addSource(QStringLiteral("address-book"), unique(QStringLiteral("Amigos")));
    store.request({{"op", "add-contact"},
                   {"source", book},
                   {"vcard", QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Ana %1\nN:%1;Ana;;;\n"
                                            "TEL:+55 11 99999-0000\nEND:VCARD\n")
                                 .arg(family)}});
    const QString brokenBook = unique(QStringLiteral("Quebrado"));
    const QString brokenBookUid =
        addSource(QStringLiteral("address-book"), brokenBook, {{"backend", "nenhum-que-exista"}});
    const QString expected = QStringLiteral("- Ana %1 | telefones: +55 11 99999-0000 | e-mails: "
                                            "—\n(Não foi possível ler: sem resposta de %2; pode "
                                            "haver outros contatos com esse nome.)")
                                 .arg(family, brokenBook);
    QString found;
    test::spinUntil(
        [&] {
            found =
                run(ContactTools::findContact(), JSONValue::object({{"name", "Ana " + family}}));
            return found == expected;
        },
        20000);
    EXPECT_EQ(found, expected);
    const QString nobody =
        run(ContactTools::findContact(), JSONValue::object({{"name", "Ninguém " + family}}));
    EXPECT_TRUE(nobody.startsWith(
        QStringLiteral("Nenhum contato encontrado para \"Ninguém %1\" nos catálogos lidos (")
            .arg(family)))
        << nobody.toStdString();
    EXPECT_TRUE(nobody.endsWith(
        QStringLiteral("Não foi possível ler: sem resposta de %1; a pessoa pode estar lá.")
            .arg(brokenBook)))
        << nobody.toStdString();
    const QByteArray mail =
        QStringLiteral(R"({"to":["Ninguém %1"],"subject":"Oi","body":"Tudo bem?"})")
            .arg(family)
            .toUtf8();
    EXPECT_EQ(toolError(EmailTools::sendEmail(), args(mail.constData())),
              QStringLiteral("Sem e-mail válido para: Ninguém %1. Não foi possível ler os "
                             "contatos: sem resposta de %2.")
                  .arg(family, brokenBook));

    store.request({{"op", "remove-source"}, {"uid", brokenListUid}});
    store.request({{"op", "remove-source"}, {"uid", brokenBookUid}});
}

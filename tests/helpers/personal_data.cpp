// The program's layer for the person's data, installed as the program installs it, in a
// process of its own so that a test can give it a session bus of its choosing. Its module is
// the build's, or the file named by an argument; with --store-only it writes nothing and stops
// after "mapped"; with --remind TITLE DUE it reads the reminders (connecting to the store), prints
// {"ready": true}, waits for a line on its standard input and makes that reminder, printing
// {"reminder": <what create_reminder answered>}. Otherwise it prints one JSON line and exits:
//   {"mappedAtInstall": <whether the module or Evolution Data Server's libraries were in memory
//    once the layer was installed>, "store": <whether the desktop keeps a store>, "accounts":
//    <whether its account registry answered>, "mappedBeforeData": <whether they were in memory
//    after those two>, "events": <what list_calendar_events for a day answered, before
//    anything was written>, "mapped": <whether they were in memory after that>, "reminder":
//    <what create_reminder {"title":"Levar o carro"} answered>, "contact": <what find_contact
//    {"name":"Beatriz"} answered>, "sms": <what send_imessage to Beatriz's number answered>}
#include "agent/tools/CalendarTools.h"
#include "agent/tools/ContactTools.h"
#include "platform/CalendarAccounts.h"
#include "platform/Calendars.h"
#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/Detached.h"
#include "support/Error.h"
#include "support/Promise.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

using namespace nolvea;

namespace {

QCoro::Task<QString> answer(const AgentTool& tool, JSONValue arguments) {
    try {
        co_return co_await tool.run(std::move(arguments));
    } catch (const std::exception& e) {
        co_return QStringLiteral("Erro: ") + describe(e);
    }
}

void finish(const QJsonObject& out) {
    std::puts(QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

bool mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = maps.readAll();
    return all.contains("/nolvea-personal.so") || all.contains("/libecal-2.0.so") ||
           all.contains("/libebook-1.2.so") || all.contains("/libedataserver-1.2.so");
}

QCoro::Task<> check(QString module, bool storeOnly) {
    LinuxPersonalData::install(module);
    QJsonObject out;
    out.insert(QStringLiteral("mappedAtInstall"), mapped());
    bool store = false;
    if (auto calendars = Platform::find<Calendars>()) {
        auto available = calendars->isAvailable();
        store = co_await std::move(available);
    }
    out.insert(QStringLiteral("store"), store);
    bool accounts = false;
    if (auto registry = Platform::find<CalendarAccounts>()) {
        auto asking = registry->requestFullAccess();
        accounts = co_await std::move(asking) && registry->isAvailable();
    }
    out.insert(QStringLiteral("accounts"), accounts);
    out.insert(QStringLiteral("mappedBeforeData"), mapped());
    // The arguments are made before they are awaited: g++ 12 mishandles braced lists inside a
    // co_await expression.
    const JSONValue day =
        JSONValue::object({{"start", "2026-11-05T00:00:00Z"}, {"end", "2026-11-06T00:00:00Z"}});
    out.insert(QStringLiteral("events"), co_await answer(CalendarTools::listEvents(), day));
    out.insert(QStringLiteral("mapped"), mapped());
    if (storeOnly) {
        finish(out);
        co_return;
    }
    const JSONValue reminder = JSONValue::object({{"title", "Levar o carro"}});
    out.insert(QStringLiteral("reminder"),
               co_await answer(CalendarTools::createReminder(), reminder));
    const JSONValue contact = JSONValue::object({{"name", "Beatriz"}});
    out.insert(QStringLiteral("contact"), co_await answer(ContactTools::findContact(), contact));
    const JSONValue text = JSONValue::object({{"to", "+55 11 98888-7777"}, {"text", "Cheguei"}});
    out.insert(QStringLiteral("sms"), co_await answer(ContactTools::sendMessage(), text));
    finish(out);
}

void print(const QJsonObject& line) {
    std::puts(QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QCoro::Task<> remind(QString title, QString due) {
    LinuxPersonalData::install(QStringLiteral(NOLVEA_BINARY_DIR "/lib/nolvea/nolvea-personal.so"));
    const JSONValue none = JSONValue::object({});
    co_await answer(CalendarTools::listReminders(), none);
    const QJsonObject ready{{"ready", true}};
    print(ready);
    Promise<> told;
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(input, &QSocketNotifier::activated, input, [input, told]() mutable {
        input->setEnabled(false);
        told.resolve();
    });
    co_await told;
    const JSONValue reminder = JSONValue::object({{"title", title}, {"due", due}});
    const QString made = co_await answer(CalendarTools::createReminder(), reminder);
    print({{"reminder", made}});
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--remind") {
        QTimer::singleShot(0, [title = arguments.value(1), due = arguments.value(2)] {
            detach(remind(title, due), QStringLiteral("Lembrete"));
        });
        return app.exec();
    }
    const bool storeOnly = arguments.removeAll(QStringLiteral("--store-only")) > 0;
    const QString module =
        arguments.value(0, QStringLiteral(NOLVEA_BINARY_DIR "/lib/nolvea/nolvea-personal.so"));
    QTimer::singleShot(0, [module, storeOnly] {
        detach(check(module, storeOnly), QStringLiteral("Dados pessoais"));
    });
    return app.exec();
}

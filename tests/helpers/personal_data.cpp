// The program's layer for the person's data, installed as the program installs it, in a
// process of its own so that a test can give it a session bus of its choosing. Prints one JSON
// line and exits:
//   {"store": <whether Evolution Data Server answered>, "accounts": <whether the desktop keeps
//    accounts>, "events": <what list_calendar_events for a day answered, before anything was
//    written>, "reminder": <what create_reminder {"title":"Levar o carro"} answered>,
//    "contact": <what find_contact {"name":"Beatriz"} answered>}
#include "agent/tools/CalendarTools.h"
#include "agent/tools/ContactTools.h"
#include "platform/CalendarAccounts.h"
#include "platform/Calendars.h"
#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/Detached.h"
#include "support/Error.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace nolvea;

namespace {

QCoro::Task<QString> answer(const AgentTool& tool, JSONValue arguments) {
    try {
        co_return co_await tool.run(std::move(arguments));
    } catch (const std::exception& e) {
        co_return QStringLiteral("Erro: ") + describe(e);
    }
}

QCoro::Task<> check() {
    LinuxPersonalData::install();
    QJsonObject out;
    auto available = Platform::get<Calendars>().isAvailable();
    out.insert(QStringLiteral("store"), co_await std::move(available));
    out.insert(QStringLiteral("accounts"), Platform::get<CalendarAccounts>().isAvailable());
    // The arguments are made before they are awaited: g++ 12 mishandles braced lists inside a
    // co_await expression.
    const JSONValue day =
        JSONValue::object({{"start", "2026-11-05T00:00:00Z"}, {"end", "2026-11-06T00:00:00Z"}});
    out.insert(QStringLiteral("events"), co_await answer(CalendarTools::listEvents(), day));
    const JSONValue reminder = JSONValue::object({{"title", "Levar o carro"}});
    out.insert(QStringLiteral("reminder"),
               co_await answer(CalendarTools::createReminder(), reminder));
    const JSONValue contact = JSONValue::object({{"name", "Beatriz"}});
    out.insert(QStringLiteral("contact"), co_await answer(ContactTools::findContact(), contact));
    std::puts(QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] { detach(check(), QStringLiteral("Dados pessoais")); });
    return app.exec();
}

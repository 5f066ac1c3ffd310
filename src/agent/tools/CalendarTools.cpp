/*
 * Defines the four reminder and calendar tools the agent can call, and the confirmation cards of
 * the two that save. Each run first gets the person's calendar store from PersonalData and refuses
 * when it is unavailable. Only after that does it read and check its arguments. Store failures are
 * rewritten by toolError so a store that gave no answer is told as unknown, not as empty, and the
 * listings name which calendars were read and which were not. Before saving, reminder creation
 * notes an alarm in ReminderAlarms when the store is not the vdir folders.
 */
#include "agent/tools/CalendarTools.h"

#include "agent/AgentDate.h"
#include "agent/PersonalData.h"
#include "agent/ReminderAlarms.h"
#include "agent/ToolArguments.h"
#include "agent/ToolError.h"
#include "agent/VdirCalendars.h"
#include "agent/tools/ToolKit.h"
#include "platform/PersonalDataError.h"
#include "support/json/Schema.h"

#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <map>
#include <set>

namespace nolvea::CalendarTools {

using namespace ToolKit;
using Kind = AgentTool::Kind;

namespace {

// The group label shared by all four tools.
const QString kGroup = QStringLiteral("Lembretes e Calendário");

// An absent key and a text AgentDate::parse cannot read both give no date, so callers cannot tell
// the two apart.
std::optional<QDateTime> parsedArgument(const JSONValue& args, const QString& key) {
    if (auto text = args.optional(key)) return AgentDate::parse(*text);
    return std::nullopt;
}

// Shared by the event card and the saving run, so both read the all_day flag the same way.
bool allDay(const JSONValue& args) {
    return isTrue(args, QStringLiteral("all_day"));
}

// The person's store once it can be used; the access gate comes before the arguments.
QCoro::Task<std::shared_ptr<Calendars>> store(QString refusal) {
    auto choosing = PersonalData::calendars();
    std::shared_ptr<Calendars> calendars = co_await std::move(choosing);
    auto answering = calendars->isAvailable();
    // Unavailability is a denial, not a failure, and the refusal text names which store was
    // missing.
    if (!co_await std::move(answering)) throw ToolError::denied(refusal);
    co_return calendars;
}

// Reminders and events come from the same PersonalData::calendars store; only the refusal text
// differs.
QCoro::Task<std::shared_ptr<Calendars>> remindersStore() {
    return store(QStringLiteral("Sem acesso aos Lembretes."));
}

QCoro::Task<std::shared_ptr<Calendars>> eventsStore() {
    return store(QStringLiteral("Sem acesso ao Calendário."));
}

// What the tool was doing when the store failed.
enum class Doing { readingEvents, readingReminders, saving };

// The store's own failure, told as the tool's: a store that did not answer leaves the question
// open, never answered as empty.
ToolError toolError(const PersonalDataError& e, Doing doing) {
    using Kind = PersonalDataError::Kind;
    // A silent store gets one message per task saying the answer is unknown, and the saving case
    // adds that nothing was saved.
    if (e.kind() == Kind::storeSilent) {
        const QString silent = QStringLiteral("o serviço de calendários do sistema não respondeu");
        switch (doing) {
        case Doing::readingEvents:
            return ToolError::failed(QStringLiteral("Não foi possível ler os calendários: %1. Não "
                                                    "dá para saber se há eventos nesse período.")
                                         .arg(silent));
        case Doing::readingReminders:
            return ToolError::failed(QStringLiteral("Não foi possível ler os lembretes: %1. Não dá "
                                                    "para saber se há lembretes pendentes.")
                                         .arg(silent));
        case Doing::saving:
            return ToolError::failed(
                QStringLiteral("Não foi possível salvar: %1; nada foi salvo.").arg(silent));
        }
    }
    // A missing module during a save also gets the nothing-saved note; every other kind passes its
    // own message through unchanged.
    if (e.kind() == Kind::moduleMissing && doing == Doing::saving)
        return ToolError::failed(e.message() + QStringLiteral(" Nada foi salvo."));
    return ToolError::failed(e.message());
}

// Awaits the store's task and turns a PersonalDataError into the tool error for that task; any
// other exception passes through untouched.
template <typename T> QCoro::Task<T> told(QCoro::Task<T> work, Doing doing) {
    try {
        co_return co_await std::move(work);
    } catch (const PersonalDataError& e) {
        throw toolError(e, doing);
    }
}

// Groups titles by source, with calendars lacking one under Local, and sorts the titles and then
// the group texts. Work/A, none/B and Work/C give "Local (B); Work (A, C)"; an empty list gives
// "nenhum".
QString consultedCalendars(const std::vector<Calendars::Calendar>& calendars) {
    std::map<QString, QStringList> groups;
    for (const auto& c : calendars)
        groups[c.source.value_or(QStringLiteral("Local"))].append(c.title);
    QStringList texts;
    for (auto& [source, titles] : groups) {
        std::sort(titles.begin(), titles.end());
        texts.append(source + QStringLiteral(" (") + titles.join(QStringLiteral(", ")) + u')');
    }
    std::sort(texts.begin(), texts.end());
    return texts.isEmpty() ? QStringLiteral("nenhum") : texts.join(QStringLiteral("; "));
}

} // namespace

// Card lines are the title, then the due time if it parses, then the notes; an unreadable due is
// left off the card, as it is left off the save.
ActionPreview reminderCard(const JSONValue& args) {
    QStringList details{text(args, QStringLiteral("title"))};
    if (auto due = parsedArgument(args, QStringLiteral("due")))
        details.append(AgentDate::describe(*due, false));
    if (auto notes = args.optional(QStringLiteral("notes"))) details.append(*notes);
    return preview(QStringLiteral("checklist"), QStringLiteral("Criar lembrete"), details);
}

ActionPreview eventCard(const JSONValue& args) {
    QStringList details{text(args, QStringLiteral("title"))};
    // The all-day flag decides both how the start is described and whether an end time is added.
    const bool wholeDay = allDay(args);
    // With no readable start there is no when line at all, even when an end is given.
    if (auto start = parsedArgument(args, QStringLiteral("start"))) {
        QString when = AgentDate::describe(*start, wholeDay);
        // The end's time of day in the person's own locale and time zone.
        if (!wholeDay)
            if (auto end = parsedArgument(args, QStringLiteral("end")))
                when += QStringLiteral(" – ") +
                        QLocale().toString(end->toLocalTime(), QStringLiteral("HH:mm"));
        // A timed event with a readable end reads like start plus " – 10:30".
        details.append(when);
    }
    if (auto location = args.optional(QStringLiteral("location")))
        details.append(QStringLiteral("📍 ") + *location);
    return preview(QStringLiteral("calendar.badge.plus"), QStringLiteral("Criar evento"), details);
}

namespace {

// Saves one reminder: opens the store, builds the reminder, notes its alarm when needed, saves it
// and then updates the note.
QCoro::Task<QString> addReminder(JSONValue args) {
    auto opening = remindersStore();
    const auto calendars = co_await std::move(opening);
    Calendars::NewReminder reminder;
    // The title is read only after the access check, so a denied store is reported even for a call
    // with no title.
    reminder.title = requiredArgument(args, QStringLiteral("title"));
    reminder.notes = args.optional(QStringLiteral("notes"));
    reminder.due = parsedArgument(args, QStringLiteral("due")); // unreadable: no due date
    // The folders' alarms are read from the folders; the desktop store's are noted by their
    // uid, to be raised where no service of the desktop raises them. The note comes first: a
    // program killed while the store saves the reminder loses no alarm.
    const bool noted = reminder.due && !std::dynamic_pointer_cast<VdirCalendars>(calendars);
    // A note is made only for a reminder that has a due time and is in a store other than
    // VdirCalendars; otherwise both renote calls below are skipped.
    if (noted) {
        // A fresh uid is chosen here so the note and the saved reminder share it before the store
        // answers.
        reminder.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDateTime at = reminder.due->toUTC();
        // The alarm time is kept in UTC and cut to the minute, dropping seconds and milliseconds:
        // 09:00:45.300 becomes 09:00.
        at.setTime(QTime(at.time().hour(), at.time().minute()));
        ReminderAlarms::remember(reminder.uid, reminder.title, reminder.notes.value_or(QString()),
                                 at);
    }
    // The uid asked for is kept apart because reminder is moved into add; the note is always found
    // again by this value.
    const QString asked = reminder.uid;
    QString stored;
    std::optional<ToolError> failed;
    try {
        // stored is the id the store hands back; the folders return an empty one, and no note
        // exists in that case.
        stored = co_await calendars->add(std::move(reminder));
    } catch (const PersonalDataError& e) {
        // Sent but not answered, it may still be saved: its note stays to find it.
        if (noted && e.kind() != PersonalDataError::Kind::unanswered)
            ReminderAlarms::renote(asked, {});
        // The tool error is built inside the handler but thrown only after the try has ended.
        failed = toolError(e, Doing::saving);
    }
    if (failed) throw *failed;
    // On success the note is renoted with the id the store gave back.
    if (noted) ReminderAlarms::renote(asked, stored);
    co_return QStringLiteral("Lembrete criado");
}

QCoro::Task<QString> pendingReminders(JSONValue) {
    auto opening = remindersStore();
    const auto calendars = co_await std::move(opening);
    // At most kReminderLimit (30) reminders are asked for, and this tool reports no count beyond
    // them.
    const auto pending =
        co_await told(calendars->pendingReminders(kReminderLimit), Doing::readingReminders);
    QStringList lines;
    for (const auto& r : pending.reminders) {
        QString line = QStringLiteral("- ") + r.title;
        if (r.due) line += QStringLiteral(" (") + AgentDate::describe(*r.due, false) + u')';
        lines.append(line);
    }
    // When every list answered, an empty result is stated as nothing pending; otherwise there is
    // one line per reminder, with its due time when it has one.
    if (pending.unread.empty()) {
        if (lines.isEmpty()) co_return QStringLiteral("Nenhum lembrete pendente.");
        co_return lines.join(u'\n');
    }
    // A list that did not answer is named: its silence is not told as nothing pending.
    const QString silent = QStringLiteral("sem resposta de ") + consultedCalendars(pending.unread);
    // No list answered at all, so an empty result would mean nothing and the tool fails instead.
    if (pending.consulted.empty())
        throw ToolError::failed(QStringLiteral("Não foi possível ler os lembretes: %1. Não dá "
                                               "para saber se há lembretes pendentes.")
                                    .arg(silent));
    // Some lists were read but held nothing, so the answer names them and warns that the silent
    // ones may hold reminders.
    if (lines.isEmpty())
        co_return QStringLiteral("Nenhum lembrete pendente nas listas lidas (%1). Não foi possível "
                                 "ler as outras: %2; pode haver lembretes nelas.")
            .arg(consultedCalendars(pending.consulted), silent);
    // Reminders were found while some lists stayed silent, so a closing line warns that the list
    // may be incomplete.
    lines.append(QStringLiteral("(Não foi possível ler todas as listas: %1; pode haver outros "
                                "lembretes nelas.)")
                     .arg(silent));
    co_return lines.join(u'\n');
}

QCoro::Task<QString> addEvent(JSONValue args) {
    auto opening = eventsStore();
    const auto calendars = co_await std::move(opening);
    const auto start = AgentDate::parse(requiredArgument(args, QStringLiteral("start")));
    // An unreadable start is invalid input, unlike a reminder's due, which is simply dropped.
    if (!start) throw ToolError::invalid(QStringLiteral("Data de início inválida."));
    Calendars::NewEvent event;
    event.title = requiredArgument(args, QStringLiteral("title"));
    event.start = *start;
    // A missing or unreadable end defaults to one hour after the start, 09:00 giving 10:00,
    // whatever the all-day flag says.
    event.end = parsedArgument(args, QStringLiteral("end")).value_or(start->addSecs(3600));
    event.allDay = allDay(args);
    event.location = args.optional(QStringLiteral("location"));
    event.notes = args.optional(QStringLiteral("notes"));
    co_await told(calendars->add(std::move(event)), Doing::saving);
    co_return QStringLiteral("Evento criado");
}

QCoro::Task<QString> eventsBetween(JSONValue args) {
    auto opening = eventsStore();
    const auto calendars = co_await std::move(opening);
    const auto start = AgentDate::parse(requiredArgument(args, QStringLiteral("start")));
    // Both bounds must parse, and either failing gives the same invalid-dates error.
    if (!start) throw ToolError::invalid(QStringLiteral("Datas inválidas."));
    const auto end = AgentDate::parse(requiredArgument(args, QStringLiteral("end")));
    if (!end) throw ToolError::invalid(QStringLiteral("Datas inválidas."));
    const auto listing =
        co_await told(calendars->events(*start, *end, kEventLimit), Doing::readingEvents);
    // Calendars that could not be read are named, so that nobody is told "free" for them.
    QString silent;
    if (!listing.unread.empty())
        silent = QStringLiteral("sem resposta de ") + consultedCalendars(listing.unread);
    // It fails only when some calendars were silent and none were read; no calendars and nothing
    // unread falls through and reports "nenhum" as consulted.
    if (listing.consulted.empty() && !silent.isEmpty())
        throw ToolError::failed(QStringLiteral("Não foi possível ler os calendários: %1. Não dá "
                                               "para saber se há eventos nesse período.")
                                    .arg(silent));
    // The header names the calendars that were read, so a calendar that did not answer is
    // not taken for one without events.
    QString header =
        QStringLiteral("Calendários consultados: ") + consultedCalendars(listing.consulted) + u'.';
    if (!silent.isEmpty())
        header += QStringLiteral(" Não foi possível ler os outros: ") + silent + u'.';
    // An empty period still carries the header, so "no events" is tied to the calendars that were
    // read.
    if (listing.events.empty()) co_return header + QStringLiteral("\nNenhum evento nesse período.");
    QStringList lines;
    // Each line is the title or a placeholder, the start described per its all-day flag, the
    // location when set, then [source · title], with an empty source rather than Local. After the
    // loop, lines.size() is the number listed, which the cut note quotes: 45 events with limit 40
    // say 45 in all and the first 40 listed.
    for (const auto& e : listing.events) {
        QString line = QStringLiteral("- ") +
                       (e.title.isEmpty() ? QStringLiteral("(sem título)") : e.title) +
                       QStringLiteral(": ") + AgentDate::describe(e.start, e.allDay);
        if (!e.location.isEmpty()) line += QStringLiteral(" @ ") + e.location;
        // A calendar with no source shows nothing before the dot, unlike consultedCalendars, which
        // groups it under Local.
        line += QStringLiteral(" [") + e.calendar.source.value_or(QString()) +
                QStringLiteral(" · ") + e.calendar.title + u']';
        lines.append(line);
    }
    // A cut list says so, lest the model take the first for the whole period.
    if (listing.more && listing.total)
        lines.append(
            QStringLiteral("(%1 eventos nesse período; só os primeiros %2 estão listados.)")
                .arg(*listing.total)
                .arg(lines.size()));
    else if (listing.more)
        lines.append(QStringLiteral("(Há mais eventos nesse período; só os primeiros %1 estão "
                                    "listados.)")
                         .arg(lines.size()));
    // Header first, then the events, then any note that the list was cut.
    co_return header + u'\n' + lines.join(u'\n');
}

} // namespace

// Each tool is built once, on its first call, as a function-local static, and the same object is
// returned every time.
const AgentTool& createReminder() {
    static const AgentTool tool{
        .name = "create_reminder",
        .description = "Cria um lembrete na lista de tarefas do sistema, opcionalmente com "
                       "data/hora de alerta.",
        .parameters = Schema::object(
            {{"title", Schema::string("O que lembrar, curto e no infinitivo (ex.: \"Ligar para "
                                      "o dentista\")")},
             {"due", Schema::string("Data/hora do alerta em ISO 8601 com fuso, ex.: "
                                    "2026-10-01T09:00:00-03:00")},
             {"notes", Schema::string("Observações opcionais")}},
            {"title"}),
        .kind = Kind::action,
        .symbol = "checklist",
        .progress = "Criando lembrete…",
        .group = kGroup,
        .editableKey = "title",
        .preview = reminderCard,
        .run = addReminder,
    };
    return tool;
}

// A read tool with no parameters, whose card shows no arguments.
const AgentTool& listReminders() {
    static const AgentTool tool{
        .name = "list_reminders",
        .description = "Lista os lembretes pendentes (não concluídos).",
        .parameters = Schema::object({}),
        .kind = Kind::read,
        .symbol = "list.bullet",
        .progress = "Lendo lembretes…",
        .group = kGroup,
        .preview = [](const JSONValue&) { return preview("list.bullet", "Ler lembretes"); },
        .run = pendingReminders,
    };
    return tool;
}

// Requires title and start; end, location, notes and all_day are optional, and editableKey names
// title.
const AgentTool& createEvent() {
    static const AgentTool tool{
        .name = "create_calendar_event",
        .description = "Cria um evento no calendário padrão do sistema.",
        .parameters = Schema::object(
            {{"title", Schema::string("Título do evento")},
             {"start", Schema::string("Início em ISO 8601 com fuso")},
             {"end", Schema::string("Fim em ISO 8601 com fuso (padrão: 1 hora depois do início)")},
             {"location", Schema::string("Local (opcional)")},
             {"notes", Schema::string("Notas (opcional)")},
             {"all_day", Schema::boolean("Evento de dia inteiro")}},
            {"title", "start"}),
        .kind = Kind::action,
        .symbol = "calendar.badge.plus",
        .progress = "Criando evento…",
        .group = kGroup,
        .editableKey = "title",
        .preview = eventCard,
        .run = addEvent,
    };
    return tool;
}

// Requires both start and end, matching eventsBetween, which rejects either bound when it cannot
// be read.
const AgentTool& listEvents() {
    static const AgentTool tool{
        .name = "list_calendar_events",
        .description =
            "Lista os eventos dos calendários deste computador (contas configuradas no sistema, "
            "ex.: Google, Nextcloud) num intervalo de datas. Use para \"o que tenho amanhã?\", "
            "\"estou livre sexta?\". O resultado diz de quais contas/calendários veio.",
        .parameters = Schema::object({{"start", Schema::string("Início do intervalo, ISO 8601")},
                                      {"end", Schema::string("Fim do intervalo, ISO 8601")}},
                                     {"start", "end"}),
        .kind = Kind::read,
        .symbol = "calendar",
        .progress = "Consultando agenda…",
        .group = kGroup,
        .preview = [](const JSONValue&) { return preview("calendar", "Ler agenda"); },
        .run = eventsBetween,
    };
    return tool;
}

} // namespace nolvea::CalendarTools

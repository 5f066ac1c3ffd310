/*
 * Reports desktop accounts from the session's sources. Availability and authorization follow
 * whether the registry has answered. sources() builds one entry per enabled collection, listing
 * the names of the calendar sources whose parent is that collection. Nothing is kept here, and
 * every call reads the session afresh.
 */
#include "platform/linux/personal/EdsCalendarAccounts.h"

#include "platform/linux/personal/EdsSession.h"
#include "support/Detached.h"

namespace nolvea {

EdsCalendarAccounts::EdsCalendarAccounts(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session)) {}

bool EdsCalendarAccounts::isAvailable() {
    // answered() is optional-like: not yet known still counts as available, and only an explicit
    // false does not.
    return m_session->answered() != false;
}

CalendarAccounts::Authorization EdsCalendarAccounts::authorization() {
    const auto answered = m_session->answered();
    if (!answered) {
        // The first look starts the session; its answer comes as a change.
        detach(m_session->open(), QStringLiteral("Contas do Evolution Data Server"));
        return Authorization::notDetermined;
    }
    return *answered ? Authorization::fullAccess : Authorization::restricted;
}

QCoro::Task<bool> EdsCalendarAccounts::requestFullAccess() {
    return m_session->open();
}

std::vector<CalendarAccounts::Source> EdsCalendarAccounts::sources() {
    const auto all = m_session->sources();
    std::vector<Source> out;
    for (const auto& account : all) {
        if (!account.collection || !account.enabled) continue;
        Source s;
        const QString backend = account.backend.toLower();
        // A backend of "ews", or one starting with "exchange", matched without regard to case, is
        // Exchange; every other backend is reported as CalDAV.
        s.type = backend == u"ews" || backend.startsWith(u"exchange") ? Source::Type::exchange
                                                                      : Source::Type::calDAV;
        s.title = account.name;
        s.backend = account.backend;
        // The scan covers all sources for each account. A calendar is listed by its parent alone,
        // even when its own enabled flag is off.
        for (const auto& calendar : all)
            if (calendar.calendar && calendar.parent == account.uid)
                s.calendarTitles.append(calendar.name);
        out.push_back(std::move(s));
    }
    return out;
}

void EdsCalendarAccounts::watch(std::function<void()> changed) {
    m_session->onChange(std::move(changed));
}

} // namespace nolvea

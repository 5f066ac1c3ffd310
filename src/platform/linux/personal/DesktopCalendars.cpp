/*
 * Forwards each calendar call to the calendar store held in the personal-data module's layer,
 * except the two presence questions, which go to EdsPresence on the session bus. Each forwarding
 * method goes through store() first, so a missing store surfaces as PersonalDataError from the
 * task rather than as an empty result. The awaited task is bound to a local and then moved into
 * co_await, and its result passes straight back to the caller.
 */
#include "platform/linux/personal/DesktopCalendars.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsPresence.h"
#include "platform/linux/personal/PersonalDataModule.h"

namespace nolvea {

DesktopCalendars::DesktopCalendars(std::shared_ptr<PersonalDataModule> module)
    : m_module(std::move(module)) {}

Calendars& DesktopCalendars::store() {
    // The layer is consulted anew on every call. A null calendars pointer is reported as
    // moduleMissing, with the module's own error text as the reason.
    const auto& calendars = m_module->layer().calendars;
    if (!calendars)
        throw PersonalDataError(PersonalDataError::Kind::moduleMissing, m_module->error());
    return *calendars;
}

// Each call is a named task: g++ 12 mishandles temporaries inside a co_await expression.

QCoro::Task<bool> DesktopCalendars::isAvailable() {
    // Does not go through store(), so it can answer even when the module is not loaded.
    return EdsPresence::storeOnBus();
}

QCoro::Task<Calendars::Listing> DesktopCalendars::events(QDateTime from, QDateTime to, int limit) {
    auto listing = store().events(std::move(from), std::move(to), limit);
    co_return co_await std::move(listing);
}

QCoro::Task<Calendars::Pending> DesktopCalendars::pendingReminders(int limit) {
    auto pending = store().pendingReminders(limit);
    co_return co_await std::move(pending);
}

QCoro::Task<QString> DesktopCalendars::add(NewReminder reminder) {
    auto adding = store().add(std::move(reminder));
    co_return co_await std::move(adding);
}

QCoro::Task<void> DesktopCalendars::add(NewEvent event) {
    auto adding = store().add(std::move(event));
    co_await std::move(adding);
}

QCoro::Task<std::vector<Calendars::Followed>> DesktopCalendars::follow(QStringList uids) {
    auto following = store().follow(std::move(uids));
    co_return co_await std::move(following);
}

QCoro::Task<void> DesktopCalendars::watch(QStringList uids, std::function<void()> changed) {
    auto watching = store().watch(std::move(uids), std::move(changed));
    co_await std::move(watching);
}

QCoro::Task<bool> DesktopCalendars::ringsAlarms() {
    // Like isAvailable, this bypasses store() and asks EdsPresence directly.
    return EdsPresence::alarmNotifierRuns();
}

} // namespace nolvea

/*
 * Passes each mail question to the desktop's backends: recipients go to the contacts lookup, and
 * accounts and single messages go to the mail backend. Each of their tasks is returned as it is.
 */
#include "app/DesktopMailLookUp.h"

#include "agent/ContactsLookup.h"
#include "agent/MailBackend.h"

namespace nolvea {

QCoro::Task<std::vector<EmailRecipient>>
DesktopMailLookUp::recipients(std::vector<EmailRecipient> recipients) {
    return ContactsLookup::resolve(std::move(recipients));
}

QCoro::Task<QStringList> DesktopMailLookUp::accounts() {
    return MailBackend::accounts();
}

QCoro::Task<std::optional<EmailSummary>> DesktopMailLookUp::message(QString id) {
    return MailBackend::message(std::move(id));
}

} // namespace nolvea

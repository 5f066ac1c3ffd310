#include "agent/ContactsLookup.h"

#include "agent/PersonalData.h"

namespace nolvea::ContactsLookup {

namespace {

// A name is one person: a few of those who bear it are enough to find an address.
constexpr int kCandidates = 20;

} // namespace

QCoro::Task<QList<Match>> emails(QString name) {
    QList<Match> out;
    try {
        auto choosing = PersonalData::addressBook();
        const std::shared_ptr<AddressBook> book = co_await std::move(choosing);
        auto answering = book->isAvailable();
        if (!co_await std::move(answering)) co_return out;
        const AddressBook::Matches found = co_await book->matching(name, kCandidates);
        for (const auto& c : found.first) {
            if (c.emails.isEmpty()) continue;
            out.append({(c.givenName + u' ' + c.familyName).trimmed(), c.emails});
        }
    } catch (const std::exception&) {
        // A store that fails finds nobody: the recipient keeps its name, to be completed.
    }
    co_return out;
}

QCoro::Task<std::vector<EmailRecipient>> resolve(std::vector<EmailRecipient> recipients) {
    for (EmailRecipient& r : recipients) {
        if (r.isValid() || r.name.isEmpty()) continue;
        const auto found = co_await emails(r.name);
        if (found.isEmpty()) continue;
        r.name = found.first().name;
        r.address = found.first().emails.first();
        r.alternatives = found.first().emails;
    }
    co_return recipients;
}

} // namespace nolvea::ContactsLookup

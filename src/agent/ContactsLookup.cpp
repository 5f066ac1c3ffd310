/*
 * Looks up contacts by name in the address book PersonalData supplies and keeps those with an
 * e-mail address; a PersonalDataError or Error becomes a reason in Found::unread instead of
 * propagating. resolve runs that lookup for each recipient still needing an address, one after
 * another.
 */
#include "agent/ContactsLookup.h"

#include "agent/PersonalData.h"
#include "platform/PersonalDataError.h"

namespace nolvea::ContactsLookup {

namespace {

// A name is one person: a few of those who bear it are enough to find an address.
constexpr int kCandidates = 20;

} // namespace

QCoro::Task<Found> emails(QString name) {
    Found out;
    try {
        auto choosing = PersonalData::addressBook();
        const std::shared_ptr<AddressBook> book = co_await std::move(choosing);
        auto answering = book->isAvailable();
        // An unavailable store gives no matches, only the reason.
        if (!co_await std::move(answering)) {
            out.unread = QStringLiteral("sem acesso aos contatos");
            co_return out;
        }
        const AddressBook::Matches found = co_await book->matching(name, kCandidates);
        // Contacts without an address are dropped, so fewer than kCandidates may come back.
        for (const auto& c : found.first) {
            if (c.emails.isEmpty()) continue;
            out.matches.append({(c.givenName + u' ' + c.familyName).trimmed(), c.emails});
        }
        if (!found.unread.isEmpty())
            out.unread =
                QStringLiteral("sem resposta de ") + found.unread.join(QStringLiteral(", "));
    } catch (const PersonalDataError& e) {
        switch (e.kind()) {
        case PersonalDataError::Kind::storeSilent:
            out.unread = QStringLiteral("o serviço de contatos do sistema não respondeu");
            break;
        case PersonalDataError::Kind::moduleMissing:
            out.unread = QStringLiteral("o módulo de dados pessoais da Nolvea não carregou (%1)")
                             .arg(e.detail());
            break;
        default:
            out.unread = e.message();
        }
    } catch (const Error& e) {
        out.unread = e.message();
    }
    // Trailing periods are cut: "não respondeu." becomes "não respondeu".
    while (out.unread.endsWith(u'.'))
        out.unread.chop(1);
    co_return out;
}

QCoro::Task<std::vector<EmailRecipient>> resolve(std::vector<EmailRecipient> recipients) {
    for (EmailRecipient& r : recipients) {
        if (r.isValid() || r.name.isEmpty()) continue;
        const Found found = co_await emails(r.name);
        if (found.matches.isEmpty()) {
            // Without matches the reason is stored as found, so when every contact was read it is
            // empty.
            r.unsearched = found.unread;
            continue;
        }
        r.name = found.matches.first().name;
        r.address = found.matches.first().emails.first();
        r.alternatives = found.matches.first().emails;
        r.unsearched.clear();
    }
    co_return recipients;
}

} // namespace nolvea::ContactsLookup

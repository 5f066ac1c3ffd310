/*
 * Answers address-book queries from a contacts folder through ContactStore. Access is checked on
 * the calling coroutine, and each name search runs on the thread pool with copies of the root,
 * name and limit.
 */
#include "agent/VcardAddressBook.h"

#include "support/OffThread.h"

namespace nolvea {

VcardAddressBook::VcardAddressBook(QString root)
    : m_root(std::move(root)) {}

QCoro::Task<bool> VcardAddressBook::isAvailable() {
    co_return ContactStore(m_root).hasAccess();
}

QCoro::Task<AddressBook::Matches> VcardAddressBook::matching(QString name, int limit) {
    // A named task: g++ 12 mishandles lambda temporaries inside a co_await expression.
    auto reading = offThread([root = m_root, name, limit] {
        Matches out;
        // The folder is always named as consulted and nothing is put in unread.
        out.consulted.append(QStringLiteral("contatos"));
        for (const auto& c : ContactStore(root).matching(name, limit, out.total))
            out.first.push_back({c.givenName, c.familyName, c.phones, c.emails});
        return out;
    });
    co_return co_await std::move(reading);
}

} // namespace nolvea

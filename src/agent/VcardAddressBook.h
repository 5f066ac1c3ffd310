#pragma once

#include "agent/ContactStore.h"
#include "platform/AddressBook.h"

namespace nolvea {

// The contacts folder (vCard files) as the person's address book, where the desktop keeps
// none of its own. Reading runs on the thread pool.
class VcardAddressBook final : public AddressBook {
public:
    explicit VcardAddressBook(QString root = ContactStore::defaultRoot());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Matches> matching(QString name, int limit) override;

private:
    QString m_root;
};

} // namespace nolvea

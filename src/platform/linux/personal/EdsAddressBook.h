#pragma once

#include "platform/AddressBook.h"

#include <memory>

namespace nolvea {

class EdsSession;

// The person's contacts in Evolution Data Server: every enabled address book, the default one
// first, searched by given, family and full name.
class EdsAddressBook final : public AddressBook {
public:
    explicit EdsAddressBook(std::shared_ptr<EdsSession> session);

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Matches> matching(QString name, int limit) override;

private:
    std::shared_ptr<EdsSession> m_session;
};

} // namespace nolvea

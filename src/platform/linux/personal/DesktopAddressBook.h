#pragma once

#include "platform/AddressBook.h"

#include <memory>

namespace nolvea {

class PersonalDataModule;

// The person's contacts where the desktop keeps them, through the personal-data module, which
// is loaded only when they are first looked up. Where the desktop keeps a store but the module
// cannot be loaded, a look-up throws `PersonalDataError` saying why. Main thread.
class DesktopAddressBook final : public AddressBook {
public:
    explicit DesktopAddressBook(std::shared_ptr<PersonalDataModule> module);

    // Whether the desktop keeps a store (asked of the session bus alone).
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<Matches> matching(QString name, int limit) override;

private:
    std::shared_ptr<PersonalDataModule> m_module;
};

} // namespace nolvea

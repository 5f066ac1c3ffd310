#include "platform/linux/personal/DesktopAddressBook.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsPresence.h"
#include "platform/linux/personal/PersonalDataModule.h"

namespace nolvea {

DesktopAddressBook::DesktopAddressBook(std::shared_ptr<PersonalDataModule> module)
    : m_module(std::move(module)) {}

QCoro::Task<bool> DesktopAddressBook::isAvailable() {
    return EdsPresence::storeOnBus();
}

QCoro::Task<AddressBook::Matches> DesktopAddressBook::matching(QString name, int limit) {
    const auto& book = m_module->layer().addressBook;
    if (!book) throw PersonalDataError(PersonalDataError::Kind::moduleMissing, m_module->error());
    // A named task: g++ 12 mishandles temporaries inside a co_await expression.
    auto found = book->matching(std::move(name), limit);
    co_return co_await std::move(found);
}

} // namespace nolvea

#include "agent/PersonalData.h"

#include "agent/VcardAddressBook.h"
#include "agent/VdirCalendars.h"
#include "platform/Platform.h"

namespace nolvea::PersonalData {

QCoro::Task<std::shared_ptr<Calendars>> calendars() {
    // The folders are found here, on the caller's thread.
    auto folders = std::make_shared<VdirCalendars>();
    if (auto desktop = Platform::find<Calendars>()) {
        // A store that fails or is silent says so itself: the folders never stand in for it.
        auto kept = desktop->isAvailable();
        if (co_await std::move(kept)) co_return desktop;
    }
    co_return folders;
}

QCoro::Task<std::shared_ptr<AddressBook>> addressBook() {
    auto folder = std::make_shared<VcardAddressBook>();
    if (auto desktop = Platform::find<AddressBook>()) {
        auto kept = desktop->isAvailable();
        if (co_await std::move(kept)) co_return desktop;
    }
    co_return folder;
}

} // namespace nolvea::PersonalData

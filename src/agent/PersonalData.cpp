#include "agent/PersonalData.h"

#include "agent/VcardAddressBook.h"
#include "agent/VdirCalendars.h"
#include "platform/Platform.h"

namespace nolvea::PersonalData {

QCoro::Task<std::shared_ptr<Calendars>> calendars() {
    // The folders are found here, on the caller's thread.
    auto folders = std::make_shared<VdirCalendars>();
    if (auto desktop = Platform::find<Calendars>()) {
        auto answering = desktop->isAvailable();
        if (co_await std::move(answering)) co_return desktop;
        // What the desktop keeps could not be read: the folders must not pass for all of it.
        co_return VdirCalendars::insteadOfSilentStore();
    }
    co_return folders;
}

QCoro::Task<std::shared_ptr<AddressBook>> addressBook() {
    auto folder = std::make_shared<VcardAddressBook>();
    if (auto desktop = Platform::find<AddressBook>()) {
        auto answering = desktop->isAvailable();
        if (co_await std::move(answering)) co_return desktop;
    }
    co_return folder;
}

} // namespace nolvea::PersonalData

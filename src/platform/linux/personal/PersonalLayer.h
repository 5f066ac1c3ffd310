#pragma once

#include "platform/AddressBook.h"
#include "platform/CalendarAccounts.h"
#include "platform/Calendars.h"
#include "platform/PhoneMessages.h"

#include <memory>

namespace nolvea {

// What the personal-data module hands the program: the person's data as the desktop keeps it.
// The module fills it in `nolvea_personal_layer`, on the main thread.
struct PersonalLayer {
    std::shared_ptr<Calendars> calendars;
    std::shared_ptr<AddressBook> addressBook;
    std::shared_ptr<CalendarAccounts> accounts;
    std::shared_ptr<PhoneMessages> phone;
};

// The module's one entry point, by its unmangled name.
inline constexpr const char* kPersonalLayerEntry = "nolvea_personal_layer";
using PersonalLayerEntry = void (*)(PersonalLayer& layer);

} // namespace nolvea

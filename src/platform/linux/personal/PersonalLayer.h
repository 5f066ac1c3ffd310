#pragma once

#include "platform/AddressBook.h"
#include "platform/Calendars.h"
#include "platform/PhoneMessages.h"

#include <chrono>
#include <memory>

namespace nolvea {

class Clock;

// What the program hands the module: what the two must share, so that the module never
// depends on its own copies of the program's code (one clock for both: tests move it by hand),
// and how long a question waits for the store.
struct PersonalModuleHost {
    Clock& (*clock)() = nullptr;
    std::chrono::milliseconds answerWithin{0};
};

// What the personal-data module hands the program: the person's data as the desktop keeps it.
// The module fills it in `nolvea_personal_layer`, on the main thread.
struct PersonalLayer {
    std::shared_ptr<Calendars> calendars;
    std::shared_ptr<AddressBook> addressBook;
    std::shared_ptr<PhoneMessages> phone;
};

// The module's one entry point, by its unmangled name.
inline constexpr const char* kPersonalLayerEntry = "nolvea_personal_layer";
using PersonalLayerEntry = void (*)(const PersonalModuleHost& host, PersonalLayer& layer);

} // namespace nolvea

/*
 * Binds the platform's personal-data services to their Linux implementations, with calendars,
 * contacts and phone messages sharing one lazily loaded module.
 */
#include "platform/linux/personal/LinuxPersonalData.h"

#include "platform/Platform.h"
#include "platform/linux/personal/DesktopAddressBook.h"
#include "platform/linux/personal/DesktopCalendars.h"
#include "platform/linux/personal/DesktopPhoneMessages.h"
#include "platform/linux/personal/EdsRegistryAccounts.h"
#include "platform/linux/personal/FreedesktopNotifications.h"
#include "platform/linux/personal/PersonalDataModule.h"

namespace nolvea::LinuxPersonalData {

void install(const QString& moduleFile, std::chrono::milliseconds answerWithin) {
    // One module for three services, so its library is loaded once, by whichever service first
    // asks.
    auto module = std::make_shared<PersonalDataModule>(moduleFile, answerWithin);
    Platform::install<Calendars>(std::make_shared<DesktopCalendars>(module));
    Platform::install<AddressBook>(std::make_shared<DesktopAddressBook>(module));
    // Built through a factory on first use instead of now.
    Platform::installOnFirstUse<CalendarAccounts>(
        [] { return std::make_shared<EdsRegistryAccounts>(); });
    Platform::install<PhoneMessages>(std::make_shared<DesktopPhoneMessages>(module));
    // Uses the session bus by default.
    Platform::install<DesktopNotifications>(std::make_shared<FreedesktopNotifications>());
}

} // namespace nolvea::LinuxPersonalData

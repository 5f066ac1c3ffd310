#include "platform/linux/personal/LinuxPersonalData.h"

#include "platform/Platform.h"
#include "platform/linux/personal/EdsAddressBook.h"
#include "platform/linux/personal/EdsCalendarAccounts.h"
#include "platform/linux/personal/EdsCalendars.h"
#include "platform/linux/personal/EdsSession.h"
#include "platform/linux/personal/FreedesktopNotifications.h"
#include "platform/linux/personal/KdeConnectMessages.h"

namespace nolvea::LinuxPersonalData {

void install() {
    // Nothing reaches the store before a tool, a look-up or the account page asks for it.
    auto session = std::make_shared<EdsSession>();
    Platform::install<Calendars>(std::make_shared<EdsCalendars>(session));
    Platform::install<AddressBook>(std::make_shared<EdsAddressBook>(session));
    Platform::install<CalendarAccounts>(std::make_shared<EdsCalendarAccounts>(session));
    Platform::install<PhoneMessages>(std::make_shared<KdeConnectMessages>());
    Platform::install<DesktopNotifications>(std::make_shared<FreedesktopNotifications>());
}

} // namespace nolvea::LinuxPersonalData

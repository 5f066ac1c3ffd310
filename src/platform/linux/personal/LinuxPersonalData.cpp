#include "platform/linux/personal/LinuxPersonalData.h"

#include "platform/Platform.h"
#include "platform/linux/personal/FreedesktopNotifications.h"
#include "platform/linux/personal/PersonalDataModule.h"

namespace nolvea::LinuxPersonalData {

void install(const QString& moduleFile) {
    auto module = std::make_shared<PersonalDataModule>(moduleFile);
    // Without the module none of these is installed, and the data folder serves as before.
    Platform::installOnFirstUse<Calendars>([module] { return module->layer().calendars; });
    Platform::installOnFirstUse<AddressBook>([module] { return module->layer().addressBook; });
    Platform::installOnFirstUse<CalendarAccounts>([module] { return module->layer().accounts; });
    Platform::installOnFirstUse<PhoneMessages>([module] { return module->layer().phone; });
    Platform::install<DesktopNotifications>(std::make_shared<FreedesktopNotifications>());
}

} // namespace nolvea::LinuxPersonalData

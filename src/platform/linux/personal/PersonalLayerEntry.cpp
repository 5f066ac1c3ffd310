// The entry point of the personal-data module (nolvea-personal.so), which the program loads
// when the person's calendars, contacts or phone are first asked for.
#include "platform/linux/personal/EdsAddressBook.h"
#include "platform/linux/personal/EdsCalendars.h"
#include "platform/linux/personal/EdsSession.h"
#include "platform/linux/personal/KdeConnectMessages.h"
#include "platform/linux/personal/PersonalLayer.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) void
nolvea_personal_layer(const nolvea::PersonalModuleHost& host, nolvea::PersonalLayer& layer) {
    using namespace nolvea;
    // Nothing reaches the store before a tool or a look-up asks for it.
    auto session = std::make_shared<EdsSession>(host.clock, host.answerWithin);
    layer.calendars = std::make_shared<EdsCalendars>(session);
    layer.addressBook = std::make_shared<EdsAddressBook>(session);
    layer.phone = std::make_shared<KdeConnectMessages>();
}

// The type the program calls it through.
static_assert(std::is_same_v<decltype(&nolvea_personal_layer), nolvea::PersonalLayerEntry>);

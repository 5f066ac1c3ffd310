/*
 * Builds each voice service from the application's stores and lends them to the voice controller.
 */
#include "app/VoiceServices.h"

#include "platform/KeyEventSource.h"
#include "platform/Platform.h"

namespace nolvea {

VoiceServices::VoiceServices(const Stores& stores)
    : m_clock(stores.clock)
    , m_paste(stores.state)
    , m_microphone(stores.permissions)
    , m_cleanup(stores.warmup)
    , m_agent(stores.warmup)
    , m_records(stores.history, stores.log) {}

VoiceController::Services VoiceServices::services() {
    // Each field is a reference into this object's members, valid only while this `VoiceServices`
    // lives; the key source is looked up again on each call.
    return {.front = m_front,
            .paste = m_paste,
            .microphone = m_microphone,
            .cues = m_cues,
            .cleanup = m_cleanup,
            .agent = m_agent,
            .records = m_records,
            .mail = m_mail,
            .clock = m_clock,
            .keys = Platform::find<KeyEventSource>()};
}

} // namespace nolvea

#pragma once

#include "platform/HotkeyCommand.h"

namespace nolvea {

// Takes the push-to-talk key's events that the desktop hands over as commands. Main thread.
class HotkeyCommandSink {
public:
    virtual ~HotkeyCommandSink() = default;

    virtual void receive(const HotkeyCommand& command) = 0;
};

} // namespace nolvea

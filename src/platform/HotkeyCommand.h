#pragma once

#include <QtGlobal>

#include <optional>

namespace nolvea {

// The push-to-talk key as the desktop hands it over: a key it keeps for itself and reports as
// a command (`nolvea --hotkey press`) or through its shortcuts portal.
struct HotkeyCommand {
    enum class Action {
        press,   // the key went down
        release, // the key came up
        toggle,  // a key that only knows one event: hands-free listening on, then off
    };

    Action action = Action::press;
    bool agent = false; // as if Control were held with the key
    // When the desktop issued it, in nanoseconds of the system's boot clock; commands run as
    // programs of their own may arrive out of order, and this puts them back. Nothing when
    // the order of arrival is the order of the events.
    std::optional<qint64> issuedAt;

    friend bool operator==(const HotkeyCommand&, const HotkeyCommand&) = default;
};

} // namespace nolvea

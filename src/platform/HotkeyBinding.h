#pragma once

#include <QString>

namespace nolvea {

// How the push-to-talk key reaches the program in this session.
struct HotkeyBinding {
    enum class Route {
        keyListener,     // heard on the display itself (X11)
        shortcutsPortal, // the desktop's global shortcuts portal holds the key
        desktopCommand,  // the desktop runs `nolvea --hotkey …` for a key bound there
    };
    // Why the shortcuts portal holds no key where the desktop offers one.
    enum class PortalTrouble {
        none,
        refused, // the person turned the shortcuts down in the portal's dialog
        failed,  // the portal broke the binding off, or went away from the session
        unbound, // the portal answered yes but bound no key
    };

    Route route = Route::keyListener;
    // The portal's own description of the key it bound (such as "Menu"); empty while nothing
    // is bound there, or while its dialog waits for the person.
    QString desktopTrigger;
    // Whether the key came through the desktop since the program started: it is bound there.
    bool heard = false;
    PortalTrouble trouble = PortalTrouble::none;

    friend bool operator==(const HotkeyBinding&, const HotkeyBinding&) = default;
};

} // namespace nolvea

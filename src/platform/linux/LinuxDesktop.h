#pragma once

#include <QString>

namespace nolvea::LinuxDesktop {

// Whether this is a Wayland session (the windows then stand on XWayland, and the key, the
// paste and the window in front come through the desktop).
bool isWaylandSession();

// Installs the desktop services of the session in the platform registry: the key listener
// with the desktop's commands and shortcuts, key posting, the clipboard, the front window,
// accessibility, screen capture and the permission probe. X11 sessions hear the keys on the
// display and post keys with XTest; Wayland sessions take the key from the desktop (its
// shortcuts portal, or a command bound to a key) and post keys through the virtual keyboard
// or the remote desktop portal, whose restore token is kept in `portalToken`. Needs a
// QApplication. In a session without X11 the X11 services are installed all the same and fail
// their callers with a clear error.
void install(const QString& portalToken);

} // namespace nolvea::LinuxDesktop

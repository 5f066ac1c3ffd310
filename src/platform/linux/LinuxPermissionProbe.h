#pragma once

#include "platform/PermissionProbe.h"

#include <memory>

namespace nolvea {

class KeyEventSource;

// The host permissions of a Linux desktop: the microphone is granted when an input device
// exists, accessibility when the AT-SPI bus is enabled, input monitoring when the X11 server
// offers XInput 2 or, where the desktop hands the key over (Wayland), once it did or its
// shortcuts portal bound it. The settings pages are those of GNOME and KDE Plasma when one of
// them runs; for input monitoring under Wayland, their keyboard shortcuts, where the key is
// bound.
class LinuxPermissionProbe final : public PermissionProbe {
public:
    // `keys`: the session's key listener, whose binding tells; none asks X11.
    explicit LinuxPermissionProbe(std::shared_ptr<KeyEventSource> keys = nullptr);

    bool isGranted(PermissionKind kind) override;
    // Switches the accessibility bus on.
    bool requestAccessibility() override;
    // Nothing to ask: the answer is whether the key is heard.
    bool requestInputMonitoring() override;
    bool openSettings(PermissionKind kind) override;
    HotkeyBinding hotkeyBinding() override;

private:
    bool keyComesFromDesktop();

    std::shared_ptr<KeyEventSource> m_keys;
};

} // namespace nolvea

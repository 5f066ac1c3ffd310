/*
 * Chooses the session's desktop services by WAYLAND_DISPLAY and registers them with
 * Platform::install. Under Wayland, keys come from the global shortcuts portal and are posted
 * through the remote desktop portal. The front window is read over AT-SPI, wrapped around EWMH,
 * with sway in front when SWAYSOCK is set. Under X11, XInput, XTest and EWMH serve instead. One
 * trigger source is registered as both key event source and hotkey command sink, and it is handed
 * to the permission probe as well.
 */
#include "platform/linux/LinuxDesktop.h"

#include "platform/HotkeyCommandSink.h"
#include "platform/Platform.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/DesktopAccountSettings.h"
#include "platform/linux/DesktopTriggerSource.h"
#include "platform/linux/EwmhFrontWindowReader.h"
#include "platform/linux/LinuxPermissionProbe.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/X11ScreenGrabber.h"
#include "platform/linux/XInputKeySource.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/linux/wayland/AtspiFrontWindowReader.h"
#include "platform/linux/wayland/GlobalShortcutsPortal.h"
#include "platform/linux/wayland/RemoteDesktopPortal.h"
#include "platform/linux/wayland/SwayFrontWindowReader.h"
#include "platform/linux/wayland/WaylandClipboard.h"
#include "platform/linux/wayland/WaylandKeyPoster.h"

namespace nolvea::LinuxDesktop {

bool isWaylandSession() {
    // Only a non-empty WAYLAND_DISPLAY counts, so an unset or empty one takes the X11 path.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void install(const QString& portalToken) {
    std::shared_ptr<DesktopTriggerSource> keys;
    // The Qt clipboard is made in both sessions. Under Wayland it is passed to WaylandClipboard,
    // and it stays the installed one when connect() yields nothing.
    auto x11Clipboard = std::make_shared<QtClipboard>(QtClipboard::Requests::counted);
    std::shared_ptr<Clipboard> clipboard = x11Clipboard;
    if (isWaylandSession()) {
        // Where the compositor lets programs set the clipboard, Wayland programs see ours at
        // once; elsewhere XWayland hands it over.
        if (auto wayland = WaylandClipboard::connect(x11Clipboard)) clipboard = std::move(wayland);
        // No XInput source is given here, so under Wayland the trigger source hears the key only
        // through the portal.
        keys = std::make_shared<DesktopTriggerSource>(nullptr,
                                                      std::make_shared<GlobalShortcutsPortal>());
        Platform::install<KeyPoster>(
            std::make_shared<WaylandKeyPoster>(std::make_shared<RemoteDesktopPortal>(portalToken)));
        // The AT-SPI reader is built around the EWMH reader, and when sway is found it wraps this
        // whole chain in turn.
        std::shared_ptr<FrontWindowReader> windows =
            std::make_shared<AtspiFrontWindowReader>(std::make_shared<EwmhFrontWindowReader>());
        // sway names every window in front, those absent from the accessibility bus too.
        const QString sway = qEnvironmentVariable("SWAYSOCK");
        if (!sway.isEmpty())
            windows = std::make_shared<SwayFrontWindowReader>(sway, std::move(windows));
        Platform::install<FrontWindowReader>(std::move(windows));
    } else {
        keys = std::make_shared<DesktopTriggerSource>(std::make_shared<XInputKeySource>(), nullptr);
        Platform::install<KeyPoster>(std::make_shared<XTestKeyPoster>());
        Platform::install<FrontWindowReader>(std::make_shared<EwmhFrontWindowReader>());
    }
    // The same `keys` object goes into both registrations below and into the permission probe. All
    // three therefore see one binding.
    Platform::install<KeyEventSource>(keys);
    Platform::install<HotkeyCommandSink>(keys);
    Platform::install<Clipboard>(clipboard);
    Platform::install<AccessibilityReader>(std::make_shared<AtspiAccessibilityReader>());
    // Accessibility and X11 screen grabbing are installed whatever the session.
    Platform::install<ScreenGrabber>(std::make_shared<X11ScreenGrabber>());
    Platform::install<PermissionProbe>(std::make_shared<LinuxPermissionProbe>(keys));
    Platform::install<AccountSettings>(std::make_shared<DesktopAccountSettings>());
}

} // namespace nolvea::LinuxDesktop

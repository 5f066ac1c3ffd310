#pragma once

#include "platform/PasteChord.h"

#include <QByteArray>

// Types a key chord through the compositor's virtual-keyboard protocol
// (`zwp_virtual_keyboard_manager_v1`: sway, Hyprland, river and the other wlroots desktops).
// The chord reaches the surface with the keyboard focus, native or XWayland alike, as if typed
// on a keyboard of its own whose map holds only the keys it needs; the person's next key on
// their own keyboard brings their map back. Each chord is one short connection.
namespace nolvea::VirtualKeyboard {

enum class Outcome {
    sent,
    noCompositor, // no Wayland compositor answered
    noProtocol,   // the compositor does not offer the protocol (or a seat)
    failed,       // the compositor broke the connection off
};

// `display`: a socket name or path as WAYLAND_DISPLAY takes it; the session's when empty.
Outcome type(PasteChord chord, const QByteArray& display = {});

} // namespace nolvea::VirtualKeyboard

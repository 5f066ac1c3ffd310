#pragma once

#include "platform/HotkeyBinding.h"

#include <QString>

namespace nolvea {

// What the screens say of how the push-to-talk key reaches the program, where the desktop
// hands it over (a Wayland session): through its shortcuts portal, or a command bound to a key
// in its keyboard shortcuts. Where the key is heard on the display itself (X11), the screens say
// what they always said.
namespace HotkeyRouteTexts {

// Whether holding the key reaches the program as far as it can tell: heard on the display,
// bound by the desktop's portal, or heard through the desktop since the start. Not where the
// portal bound nothing (refused, broke off, or answered without a key) and no key came since:
// then no screen tells the person to hold a key that does nothing.
bool keyReaches(const HotkeyBinding& binding);
// Said in place of "segure …" while the key does not reach the program.
QString bindFirst();

// How to get the key to the program here, one line for each command; empty where it is heard on
// the display.
QString howToBind(const HotkeyBinding& binding);
// The detail of the input-monitoring permission.
QString inputMonitoringDetail(const HotkeyBinding& binding);
// Where the input-monitoring permission comes from, for the onboarding's note.
QString inputMonitoringSource(const HotkeyBinding& binding);
// `text` as rich text, a paragraph for each line, in which no line holding a command
// ("nolvea --hotkey …") or an option breaks; its hyphens stay the ones a shell takes.
QString keepingCommandsWhole(const QString& text);

} // namespace HotkeyRouteTexts

} // namespace nolvea

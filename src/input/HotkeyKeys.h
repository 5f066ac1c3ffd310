#pragma once

#include "core/HotkeyChoice.h"
#include "platform/KeyEvent.h"

#include <QString>

#include <optional>

namespace nolvea {

// Each hotkey choice with the key that stands for it on this desktop and how the screens name
// it, written once for the key listener, the onboarding's key test and every view. A PC keyboard
// never hands its Fn key to the desktop, so `fn` listens to the Menu key; `rightOption` is the
// right Alt (AltGr where the layout has it), `rightCommand` the right Super key. The right Alt
// is named as the Brazilian keyboard prints it, "Alt Gr", on every screen.
namespace HotkeyKeys {

// The key the listener hears for `choice`.
KeyEvent::Key key(HotkeyChoice choice);
// The choice a key stands for; nothing for keys that are no choice.
std::optional<HotkeyChoice> choiceOf(KeyEvent::Key key);

// The key as a sentence says it ("segure …"): "Menu ☰", "Alt Gr", "Super direito".
QString full(HotkeyChoice choice);
// The key as a screen reader names it, without the symbol a reader would spell out: "Menu".
QString spoken(HotkeyChoice choice);
// The short label of a drawn key cap: "☰", "Alt Gr", "❖".
QString cap(HotkeyChoice choice);
// The glyph printed on the key itself; empty where the key carries only its word.
QString symbol(HotkeyChoice choice);
// The word printed on the key: "menu", "alt gr", "super".
QString keyName(HotkeyChoice choice);
// How a short hint names the key ("segure … para falar"): the Menu key by its name, the others
// as "a tecla".
QString word(HotkeyChoice choice);

// The key held with the hotkey to talk to the agent.
QString agentModifier();

} // namespace HotkeyKeys

} // namespace nolvea

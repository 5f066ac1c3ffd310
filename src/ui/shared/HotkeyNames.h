#pragma once

#include "core/HotkeyChoice.h"

#include <QString>

namespace nolvea {

// How the screens name each hotkey choice, as a PC keyboard labels its keys: written once, for
// the tray, the drawer, the island, the cards, the settings and onboarding alike. `fn` listens to
// the Menu key (PC keyboards never hand their Fn key to the desktop), `rightOption` to the right
// Alt (AltGr where the layout has it), `rightCommand` to the right Super key.
namespace HotkeyNames {

// The key as a sentence says it ("segure …"): "Menu ☰", "Alt direito", "Super direito".
QString full(HotkeyChoice key);
// The short label of a drawn key cap: "☰", "Alt", "❖".
QString cap(HotkeyChoice key);
// The glyph printed on the key itself; empty where the key carries only its word.
QString symbol(HotkeyChoice key);
// The word printed on the key: "menu", "alt gr", "super".
QString keyName(HotkeyChoice key);
// How a short hint names the key ("segure … para falar"): the Menu key by its name, the others
// as "a tecla".
QString word(HotkeyChoice key);

// The key held with the hotkey to talk to the agent.
QString agentModifier();

} // namespace HotkeyNames

} // namespace nolvea

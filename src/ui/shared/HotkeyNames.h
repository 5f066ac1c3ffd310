#pragma once

#include "core/HotkeyChoice.h"

#include <QString>

namespace nolvea {

// How the screens name each hotkey choice: written once, for the tray, the drawer, the island,
// the settings and onboarding alike.
namespace HotkeyNames {

// The key as a sentence says it ("segure …").
QString full(HotkeyChoice key);

} // namespace HotkeyNames

} // namespace nolvea

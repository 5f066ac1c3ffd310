#pragma once

#include "core/HotkeyChoice.h"

#include <QString>

namespace nolvea {

// The rules of the answer card.
namespace AnswerCardRules {
// From this many characters on, the answer scrolls in a box of `kScrollHeight`.
inline constexpr int kScrollFrom = 420;
inline constexpr int kScrollHeight = 240;

bool scrolls(const QString& text);
// How to reply or close, naming the hotkey.
QString hint(HotkeyChoice hotkey);
QString copyTitle(bool copied);
QString copySymbol(bool copied);
} // namespace AnswerCardRules

} // namespace nolvea

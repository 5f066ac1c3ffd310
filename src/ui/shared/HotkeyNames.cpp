#include "ui/shared/HotkeyNames.h"

namespace nolvea::HotkeyNames {

QString full(HotkeyChoice key) {
    switch (key) {
    case HotkeyChoice::fn:
        break;
    case HotkeyChoice::rightOption:
        return QStringLiteral("⌥ Option direito");
    case HotkeyChoice::rightCommand:
        return QStringLiteral("⌘ Command direito");
    }
    return QStringLiteral("Fn / 🌐");
}

} // namespace nolvea::HotkeyNames

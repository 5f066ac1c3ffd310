/*
 * Keeps one record of names per hotkey choice in function-local statics; each accessor returns one
 * field of it, so every screen names a key the same way. Only three records exist, and fn uses the
 * Menu record.
 */
#include "ui/shared/HotkeyNames.h"

namespace nolvea::HotkeyNames {

namespace {

struct Names {
    QString full;
    QString cap;
    QString symbol;
    QString keyName;
    QString word;
};

// fn breaks out of the switch to the Menu record at the end. That return also catches any value
// outside the three cases, so a record is always returned.
const Names& names(HotkeyChoice key) {
    static const Names menu{QStringLiteral("Menu ☰"), QStringLiteral("☰"), QStringLiteral("☰"),
                            QStringLiteral("menu"), QStringLiteral("Menu")};
    // The right Alt has no glyph of its own: its symbol is empty and its cap reads "Alt".
    static const Names alt{QStringLiteral("Alt direito"), QStringLiteral("Alt"), QString(),
                           QStringLiteral("alt gr"), QStringLiteral("a tecla")};
    static const Names super{QStringLiteral("Super direito"), QStringLiteral("❖"),
                             QStringLiteral("❖"), QStringLiteral("super"),
                             QStringLiteral("a tecla")};
    switch (key) {
    case HotkeyChoice::fn:
        break;
    case HotkeyChoice::rightOption:
        return alt;
    case HotkeyChoice::rightCommand:
        return super;
    }
    return menu;
}

} // namespace

QString full(HotkeyChoice key) {
    return names(key).full;
}

QString cap(HotkeyChoice key) {
    return names(key).cap;
}

QString symbol(HotkeyChoice key) {
    return names(key).symbol;
}

QString keyName(HotkeyChoice key) {
    return names(key).keyName;
}

QString word(HotkeyChoice key) {
    return names(key).word;
}

// The agent modifier is Ctrl whichever hotkey is chosen.
QString agentModifier() {
    return QStringLiteral("Ctrl");
}

} // namespace nolvea::HotkeyNames

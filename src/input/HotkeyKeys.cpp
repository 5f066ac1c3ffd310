/*
 * Each hotkey choice gets one row in a static table, and every lookup reads that row. Lookups by
 * choice go through `row`, which throws logic_error for a choice with no row. `choiceOf` looks the
 * other way, from key to choice, and returns nothing when no row has that key. The table is built
 * once, on the first call, as a function-local static.
 */
#include "input/HotkeyKeys.h"

#include "support/Required.h"

#include <array>
#include <stdexcept>

namespace nolvea::HotkeyKeys {

namespace {

// Everything about one choice; every field is written in each row.
struct Row {
    Required<HotkeyChoice> choice;
    Required<KeyEvent::Key> key;
    Required<QString> full;
    Required<QString> spoken;
    Required<QString> cap;
    Required<QString> symbol;
    Required<QString> keyName;
    Required<QString> word;
};

// Each HotkeyChoice needs a row here. The array size must grow with any new row, or `row` throws
// for the new choice.
const std::array<Row, 3>& rows() {
    static const std::array<Row, 3> all{{
        {.choice = HotkeyChoice::fn,
         .key = KeyEvent::Key::menu,
         .full = QStringLiteral("Menu ☰"),
         .spoken = QStringLiteral("Menu"),
         .cap = QStringLiteral("☰"),
         .symbol = QStringLiteral("☰"),
         .keyName = QStringLiteral("menu"),
         .word = QStringLiteral("Menu")},
        {.choice = HotkeyChoice::rightOption,
         .key = KeyEvent::Key::rightAlt,
         .full = QStringLiteral("Alt Gr"),
         .spoken = QStringLiteral("Alt Gr"),
         .cap = QStringLiteral("Alt Gr"),
         .symbol = QString(),
         .keyName = QStringLiteral("alt gr"),
         .word = QStringLiteral("a tecla")},
        {.choice = HotkeyChoice::rightCommand,
         .key = KeyEvent::Key::rightSuper,
         .full = QStringLiteral("Super direito"),
         .spoken = QStringLiteral("Super direito"),
         .cap = QStringLiteral("❖"),
         .symbol = QStringLiteral("❖"),
         .keyName = QStringLiteral("super"),
         .word = QStringLiteral("a tecla")},
    }};
    return all;
}

// A linear scan over the rows. Reaching the end means a choice exists with no row, which is a
// programming error. That is why it throws logic_error instead of giving an empty answer.
const Row& row(HotkeyChoice choice) {
    for (const Row& r : rows())
        if (*r.choice == choice) return r;
    throw std::logic_error("a hotkey choice without its row");
}

} // namespace

KeyEvent::Key key(HotkeyChoice choice) {
    return row(choice).key;
}

// The three rows have distinct keys (menu, rightAlt, rightSuper), so at most one row can match.
std::optional<HotkeyChoice> choiceOf(KeyEvent::Key key) {
    for (const Row& r : rows())
        if (*r.key == key) return *r.choice;
    return std::nullopt;
}

QString full(HotkeyChoice choice) {
    return row(choice).full;
}

QString spoken(HotkeyChoice choice) {
    return row(choice).spoken;
}

QString cap(HotkeyChoice choice) {
    return row(choice).cap;
}

// Empty for rightOption, whose row has no glyph.
QString symbol(HotkeyChoice choice) {
    return row(choice).symbol;
}

QString keyName(HotkeyChoice choice) {
    return row(choice).keyName;
}

QString word(HotkeyChoice choice) {
    return row(choice).word;
}

// Fixed text, the same whichever choice is the trigger.
QString agentModifier() {
    return QStringLiteral("Ctrl");
}

} // namespace nolvea::HotkeyKeys

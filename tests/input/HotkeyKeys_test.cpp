// Each hotkey choice: the key the listener hears for it and its words, one row per choice, the
// keys a PC keyboard has.
#include "input/HotkeyKeys.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

TEST(HotkeyKeys, EveryChoiceListensToItsKeyAndIsNamedAsThatKey) {
    struct Case {
        HotkeyChoice choice;
        KeyEvent::Key key;
        const char* full;
        const char* spoken; // no symbol for a screen reader to spell out
        const char* cap;
        const char* symbol;
        const char* keyName;
        const char* word;
    };
    const Case cases[] = {
        {.choice = HotkeyChoice::fn,
         .key = KeyEvent::Key::menu,
         .full = "Menu ☰",
         .spoken = "Menu",
         .cap = "☰",
         .symbol = "☰",
         .keyName = "menu",
         .word = "Menu"},
        {.choice = HotkeyChoice::rightOption,
         .key = KeyEvent::Key::rightAlt,
         .full = "Alt Gr",
         .spoken = "Alt Gr",
         .cap = "Alt Gr",
         .symbol = "",
         .keyName = "alt gr",
         .word = "a tecla"},
        {.choice = HotkeyChoice::rightCommand,
         .key = KeyEvent::Key::rightSuper,
         .full = "Super direito",
         .spoken = "Super direito",
         .cap = "❖",
         .symbol = "❖",
         .keyName = "super",
         .word = "a tecla"},
    };
    ASSERT_EQ(std::size(cases), allCases<HotkeyChoice>().size());
    QSet<QString> fulls, caps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(HotkeyKeys::key(c.choice), c.key);
        EXPECT_EQ(HotkeyKeys::choiceOf(c.key), c.choice);
        EXPECT_EQ(HotkeyKeys::full(c.choice), QString::fromUtf8(c.full));
        EXPECT_EQ(HotkeyKeys::spoken(c.choice), QString::fromUtf8(c.spoken));
        EXPECT_EQ(HotkeyKeys::cap(c.choice), QString::fromUtf8(c.cap));
        EXPECT_EQ(HotkeyKeys::symbol(c.choice), QString::fromUtf8(c.symbol));
        EXPECT_EQ(HotkeyKeys::keyName(c.choice), QString::fromUtf8(c.keyName));
        EXPECT_EQ(HotkeyKeys::word(c.choice), QString::fromUtf8(c.word));
        fulls << HotkeyKeys::full(c.choice);
        caps << HotkeyKeys::cap(c.choice);
    }
    // Two keys of one name could not be told apart in the picker or on a key cap.
    EXPECT_EQ(fulls.size(), 3);
    EXPECT_EQ(caps.size(), 3);
    EXPECT_EQ(HotkeyKeys::agentModifier(), "Ctrl");
    // The right Alt goes by the word printed on it, in a sentence, a reader or a drawn key.
    const HotkeyChoice alt = HotkeyChoice::rightOption;
    for (const QString& name :
         {HotkeyKeys::full(alt), HotkeyKeys::spoken(alt), HotkeyKeys::cap(alt)})
        EXPECT_EQ(name.toLower(), HotkeyKeys::keyName(alt)) << name.toStdString();
}

TEST(HotkeyKeys, KeysThatAreNoChoiceStandForNone) {
    using Key = KeyEvent::Key;
    for (Key key : {Key::leftControl, Key::rightControl, Key::escape, Key::modifier, Key::other})
        EXPECT_EQ(HotkeyKeys::choiceOf(key), std::nullopt) << int(key);
}

} // namespace

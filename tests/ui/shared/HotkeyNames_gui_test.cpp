// The hotkey as every surface names it: one set of words per choice, the keys a PC keyboard
// has, and each view taking its words from that one place.
#include "core/AppState.h"
#include "core/VoiceMode.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/notch/NotchTexts.h"
#include "ui/onboarding/HotkeyTest.h"
#include "ui/onboarding/PageTexts.h"
#include "ui/settings/GeneralSettingsPresentation.h"
#include "ui/shared/AnswerCardRules.h"
#include "ui/shared/HistoryList.h"
#include "ui/shared/HotkeyNames.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(HotkeyNames, EveryChoiceIsNamedAsTheKeyItListensTo) {
    const struct Case {
        HotkeyChoice key;
        const char* full;
        const char* cap;
        const char* symbol;
        const char* keyName;
        const char* word;
    } cases[] = {
        {HotkeyChoice::fn, "Menu ☰", "☰", "☰", "menu", "Menu"},
        {HotkeyChoice::rightOption, "Alt direito", "Alt", "", "alt gr", "a tecla"},
        {HotkeyChoice::rightCommand, "Super direito", "❖", "❖", "super", "a tecla"},
    };
    ASSERT_EQ(std::size(cases), allCases<HotkeyChoice>().size());
    QSet<QString> fulls, caps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(HotkeyNames::full(c.key), s(c.full));
        EXPECT_EQ(HotkeyNames::cap(c.key), s(c.cap));
        EXPECT_EQ(HotkeyNames::symbol(c.key), s(c.symbol));
        EXPECT_EQ(HotkeyNames::keyName(c.key), s(c.keyName));
        EXPECT_EQ(HotkeyNames::word(c.key), s(c.word));
        fulls << HotkeyNames::full(c.key);
        caps << HotkeyNames::cap(c.key);
    }
    // Two keys of one name could not be told apart in the picker or on a key cap.
    EXPECT_EQ(fulls.size(), 3);
    EXPECT_EQ(caps.size(), 3);
    EXPECT_EQ(HotkeyNames::agentModifier(), "Ctrl");
}

TEST(HotkeyNames, EveryViewSaysTheKeyWithTheSameWords) {
    for (HotkeyChoice key : allCases<HotkeyChoice>()) {
        const QString full = HotkeyNames::full(key);
        const QString cap = HotkeyNames::cap(key);
        const QString word = HotkeyNames::word(key);
        SCOPED_TRACE(full.toStdString());
        // The tray window.
        EXPECT_EQ(MenuBarRules::statusLine(AppState::Stage::idle, VoiceMode::dictation, key, {}),
                  "Pronto · segure " + full);
        EXPECT_EQ(MenuBarRules::keyCapLabel(key), cap);
        // The settings picker and the onboarding page, its test and its summary.
        EXPECT_EQ(GeneralSettingsPresentation::hotkeyLabel(key), full);
        EXPECT_EQ(HotkeyTest::label(key), full);
        EXPECT_EQ(HotkeyTest::glyph(key), cap);
        EXPECT_EQ(HotkeyTest().title(key), "Teste: segure " + full);
        PageTexts::DoneFacts facts;
        facts.hotkey = key;
        EXPECT_EQ(PageTexts::summary(facts).front().value, full);
        EXPECT_EQ(PageTexts::tryItDetail(key),
                  "Em qualquer app, segure " + cap + " + Ctrl e pergunte: “que dia é hoje?”");
        // The island, the answer card and the drawer.
        EXPECT_EQ(NotchTexts::keyCap(key), cap);
        EXPECT_EQ(NotchTexts::requestPlaceholder(false, key),
                  "Digite ou segure " + word + " para falar");
        EXPECT_EQ(NotchTexts::replyPlaceholder(key), "Responder… ou segure " + word + " e fale");
        EXPECT_EQ(AnswerCardRules::hint(key), "segure " + word + " para responder · esc fecha");
        EXPECT_EQ(HistoryList::emptyState({}, key).hint,
                  "Segure " + full + " e fale em qualquer app.");
    }
}

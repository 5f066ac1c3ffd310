// The hotkey as every surface names it: each view takes its words from the one row of its
// choice.
#include "core/AppState.h"
#include "core/VoiceMode.h"
#include "input/HotkeyKeys.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/notch/NotchTexts.h"
#include "ui/onboarding/HotkeyTest.h"
#include "ui/onboarding/PageTexts.h"
#include "ui/settings/GeneralSettingsPresentation.h"
#include "ui/shared/AnswerCardRules.h"
#include "ui/shared/HistoryList.h"

#include <gtest/gtest.h>

using namespace nolvea;

TEST(HotkeyWords, EveryViewSaysTheKeyWithTheSameWords) {
    for (HotkeyChoice key : allCases<HotkeyChoice>()) {
        const QString full = HotkeyKeys::full(key);
        const QString cap = HotkeyKeys::cap(key);
        const QString word = HotkeyKeys::word(key);
        SCOPED_TRACE(full.toStdString());
        // The tray window.
        EXPECT_EQ(
            MenuBarRules::statusLine(AppState::Stage::idle, VoiceMode::dictation, key, true, {}),
            "Pronto · segure " + full);
        EXPECT_EQ(MenuBarRules::keyCapLabel(key), cap);
        // The settings picker and the onboarding page, its test and its summary.
        EXPECT_EQ(GeneralSettingsPresentation::hotkeyLabel(key), full);
        EXPECT_EQ(HotkeyTest().title(key, true), "Teste: segure " + full);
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

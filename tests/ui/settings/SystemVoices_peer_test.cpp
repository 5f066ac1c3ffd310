/*
 * Tests the voice settings card over the desktop's own voices. It installs a QtSystemVoice as the
 * platform's SystemVoice, sets the speech language to pt-BR, and builds the card over a TTSServer
 * pointed at a program that does not exist. The test reads the "Voz" row's picker, chooses an item
 * through its activated signal, and checks that the choice is stored in the settings. A Speaker
 * built on the same voice and settings then speaks with that voice. Switching the locale relists
 * the picker while the stored identifier stays, and the voice is uninstalled at the end.
 */
#include "core/AppSettings.h"
#include "platform/AudioPlayer.h"
#include "platform/Platform.h"
#include "platform/linux/QtSystemVoice.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/VirtualMicrophone.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/settings/VoiceCardPresentation.h"
#include "ui/settings/VoiceSettingsCard.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The voice card offers the desktop's own voices (speech-dispatcher with espeak-ng) of the
// speech language, and answers are spoken with the one chosen.
TEST(VoiceCardWithTheDesktopVoices, ListsTheVoicesAndAnswersSpeakWithTheOneChosen) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    auto voice = std::make_shared<QtSystemVoice>();
    Platform::install<SystemVoice>(voice);
    AppSettings& s = AppSettings::shared();
    s.setLocaleID(QStringLiteral("pt-BR"));
    s.setVoiceIdentifier({});
    s.setVoiceEngine(VoiceEngine::apple);
    TTSServer::Options options;
    options.program = QStringLiteral("/nonexistent/uvx");
    options.port = 1;
    TTSServer server(options);

    VoiceSettingsCard card(s, server, Speaker::shared());
    QComboBox* picker = nullptr;
    SettingRow* row = nullptr;
    for (auto* r : card.findChildren<SettingRow*>())
        if (r->title() == QStringLiteral("Voz")) row = r;
    ASSERT_NE(row, nullptr);
    picker = qobject_cast<QComboBox*>(row->trailing());
    ASSERT_NE(picker, nullptr);
    // Items are read only once the picker is enabled. Index 0 is the automatic choice, so the
    // desktop's voices start at 1.
    ASSERT_TRUE(test::spinUntil([&] { return picker->isEnabled(); }, 20000));
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0], QStringLiteral("Automática (melhor disponível)"));
    EXPECT_EQ(items[1], QStringLiteral("Portuguese (Brazil) · Compacta"));
    EXPECT_TRUE(items.contains(QStringLiteral("Portuguese (Portugal) · Compacta")));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(row->detail(), VoiceCardPresentation::compactVoicesHint())
        << "espeak-ng's are compact";

    const int portugal = items.indexOf(QStringLiteral("Portuguese (Portugal) · Compacta"));
    picker->setCurrentIndex(portugal);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's pick, so it is
    // emitted by hand to get the choice saved.
    Q_EMIT picker->activated(portugal);
    EXPECT_EQ(s.voiceIdentifier(), QStringLiteral("Portuguese (Portugal)"));

    Speaker speaker(voice, nullptr, &server, &s);
    bool done = false;
    speaker.speak(QStringLiteral("Olá."), [&] { done = true; });
    // Checked right after speak returns, before done: the voice is already switched when speaking
    // starts.
    EXPECT_EQ(voice->voiceName(), QStringLiteral("Portuguese (Portugal)"));
    EXPECT_TRUE(test::spinUntil([&] { return done; }, 20000));

    // Another speech language lists its own voices; the chosen one stays stored.
    s.setLocaleID(QStringLiteral("en-US"));
    ASSERT_TRUE(test::spinUntil([&] { return picker->isEnabled(); }, 20000));
    EXPECT_TRUE(picker->itemText(1).startsWith(QStringLiteral("English")))
        << picker->itemText(1).toStdString();
    // The stored Portuguese voice is not among the English items, so nothing is selected, yet the
    // identifier is kept.
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(s.voiceIdentifier(), QStringLiteral("Portuguese (Portugal)"));

    s.setLocaleID(QStringLiteral("pt-BR"));
    // The kept identifier selects the same Portugal item again; clearing it falls back to the
    // automatic item at 0.
    EXPECT_EQ(picker->currentIndex(), portugal);
    s.setVoiceIdentifier({});
    EXPECT_EQ(picker->currentIndex(), 0);
    Platform::uninstall<SystemVoice>();
}

} // namespace

// The tray's rules without a window: the icon by stage, the texts of the header and cards,
// which cards show and which footer buttons can be used, and where the window opens.
#include "core/AppSettings.h"
#include "support/Clock.h"
#include "support/FrameSteps.h"
#include "support/Printers.h"
#include "support/fakes/ManualClock.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/widgets/SwitchToggle.h"
#include "ui/menubar/MenuBarIconRules.h"
#include "ui/menubar/MenuBarPlacement.h"
#include "ui/menubar/MenuBarRules.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
namespace M = MenuBarRules;

namespace {

// Checks the rules behind the tray without building its window. MenuBarIconRules picks the icon's
// label and the layer that lights at each pulse step. MenuBarRules supplies the header's status
// line, key cap and brand mark, plus the update, permission, switch, model and recent-row cards
// and the footer buttons. MenuBarPlacement puts the window beside the icon. Most tests run tables
// of cases through a free function. Two compile-time checks show that a switch row cannot be
// written without its full setting, and one widget test moves SwitchToggle's knob on the injected
// frame clock.
TEST(MenuBarIcon, LabelByStageAndMode) {
    struct Case {
        Stage stage;
        VoiceMode mode;
        MenuBarLabel label;
    };
    // A label holds the brand-mark flag, a symbol and whether its effect runs. Idle and success
    // show the brand mark, listening and processing light the mode's symbol, and error, confirming
    // and answer show a symbol that stays still.
    const Case cases[] = {
        {Stage::idle, VoiceMode::agent, {true, {}, false}},
        {Stage::success, VoiceMode::dictation, {true, {}, false}},
        {Stage::listening, VoiceMode::dictation, {false, "waveform", true}},
        {Stage::listening, VoiceMode::agent, {false, "sparkles", true}},
        {Stage::processing, VoiceMode::dictation, {false, "waveform", true}},
        {Stage::processing, VoiceMode::agent, {false, "sparkles", true}},
        {Stage::error, VoiceMode::agent, {false, "exclamationmark.bubble", false}},
        {Stage::confirming, VoiceMode::agent, {false, "waveform", false}},
        {Stage::answer, VoiceMode::agent, {false, "waveform", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarIconRules::label(c.stage, c.mode), c.label)
            << int(c.stage) << " " << int(c.mode);
}

TEST(MenuBarIcon, OneLayerLightsAtATimeInOrder) {
    // Every layer that is not lit takes this dimmed opacity.
    const double d = MenuBarIconRules::kDimmedLayer;
    struct Case {
        int layers, step;
        std::vector<double> opacities;
    };
    // The cases show the lit layer cycling through the layers. With 5 layers, step 5 wraps back to
    // the first. With 2 layers, step 7 lights the second, since 7 mod 2 = 1. Zero layers give an
    // empty list.
    const Case cases[] = {
        {5, 0, {1, d, d, d, d}},
        {5, 3, {d, d, d, 1, d}},
        {5, 5, {1, d, d, d, d}},
        {2, 7, {d, 1}},
        {1, 4, {1}},
        {0, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarIconRules::layerOpacities(c.layers, c.step), c.opacities)
            << c.layers << " layers, step " << c.step;
}

TEST(MenuBarHeader, StatusLineByStage) {
    struct Case {
        Stage stage;
        VoiceMode mode;
        HotkeyChoice key;
        QString expected;
        // Tells whether the chosen key reaches the program. False means the desktop left it
        // unbound.
        bool keyReaches = true;
    };
    const QString status = "Inserido · 4 palavras";
    // Only the idle line depends on keyReaches. Listening uses its own words for each mode, and
    // processing, success and error show the status text passed in.
    const Case cases[] = {
        {Stage::idle, VoiceMode::dictation, HotkeyChoice::fn, "Pronto · segure Menu ☰"},
        // The desktop bound no key: none is named to hold.
        {Stage::idle, VoiceMode::dictation, HotkeyChoice::fn,
         "Pronto · associe a tecla nos atalhos do ambiente", false},
        {Stage::listening, VoiceMode::dictation, HotkeyChoice::fn, "Ouvindo…", false},
        {Stage::idle, VoiceMode::agent, HotkeyChoice::rightOption, "Pronto · segure Alt Gr"},
        {Stage::idle, VoiceMode::dictation, HotkeyChoice::rightCommand,
         "Pronto · segure Super direito"},
        {Stage::listening, VoiceMode::dictation, HotkeyChoice::fn, "Ouvindo…"},
        {Stage::listening, VoiceMode::agent, HotkeyChoice::fn, "Ouvindo o pedido…"},
        {Stage::processing, VoiceMode::agent, HotkeyChoice::fn, status},
        {Stage::success, VoiceMode::dictation, HotkeyChoice::fn, status},
        {Stage::error, VoiceMode::dictation, HotkeyChoice::fn, status},
        {Stage::confirming, VoiceMode::agent, HotkeyChoice::fn, "Aguardando sua confirmação"},
        {Stage::answer, VoiceMode::agent, HotkeyChoice::fn, "Respondendo…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::statusLine(c.stage, c.mode, c.key, c.keyReaches, status), c.expected)
            << int(c.stage);
    // The key cap shows a symbol, not a name: the right Command key appears as ❖ here but as Super
    // direito in the status line.
    EXPECT_EQ(M::keyCapLabel(HotkeyChoice::fn), "☰");
    EXPECT_EQ(M::keyCapLabel(HotkeyChoice::rightOption), "Alt Gr");
    EXPECT_EQ(M::keyCapLabel(HotkeyChoice::rightCommand), "❖");
}

TEST(MenuBarHeader, BrandMarkFollowsTheStage) {
    const QList<float> levels{0.1f, 0.2f, 0.7f};
    const BrandMarkInputs dictating = M::brandMark(Stage::listening, VoiceMode::dictation, levels);
    // The level is the last of the levels given, 0.7 here. With no levels it is 0, as the last
    // check shows.
    EXPECT_DOUBLE_EQ(dictating.level, double(0.7f));
    ASSERT_TRUE(dictating.levels.has_value());
    EXPECT_EQ(*dictating.levels, levels);
    EXPECT_TRUE(dictating.glow && dictating.animated && dictating.echoes);
    EXPECT_FALSE(dictating.ball || dictating.busy);

    const BrandMarkInputs asking = M::brandMark(Stage::listening, VoiceMode::agent, levels);
    EXPECT_FALSE(asking.levels.has_value()) << "no level history in agent mode";
    EXPECT_TRUE(asking.ball);

    const BrandMarkInputs working = M::brandMark(Stage::processing, VoiceMode::dictation, levels);
    // While processing, the level drops to 0 and the mark shows as busy instead of glowing.
    EXPECT_DOUBLE_EQ(working.level, 0);
    EXPECT_TRUE(working.busy && working.animated);
    EXPECT_FALSE(working.glow || working.levels.has_value());

    const BrandMarkInputs idle = M::brandMark(Stage::idle, VoiceMode::agent, {});
    EXPECT_FALSE(idle.animated || idle.ball || idle.busy);
    EXPECT_DOUBLE_EQ(M::brandMark(Stage::listening, VoiceMode::dictation, {}).level, 0);
}

TEST(MenuBarCards, UpdateOfferOnlyWhileAReleaseIsAvailable) {
    UpdateRelease release;
    release.version = "1.4";
    const auto offer = M::updateOffer(UpdatePhase::available(release));
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->title, "Versão 1.4 disponível");
    // The card falls back to a generic line when the release has no notes or empty notes.
    EXPECT_EQ(offer->notes, "Melhorias e correções");
    release.notes = "";
    EXPECT_EQ(M::updateOffer(UpdatePhase::available(release))->notes, "Melhorias e correções");
    release.notes = "Atalho novo";
    EXPECT_EQ(M::updateOffer(UpdatePhase::available(release))->notes, "Atalho novo");
    // Every phase except available gives no card, including downloading and failed.
    for (const UpdatePhase& other :
         {UpdatePhase::idle(), UpdatePhase::checking(), UpdatePhase::upToDate(),
          UpdatePhase::downloading(), UpdatePhase::installing(), UpdatePhase::failed("x")})
        EXPECT_FALSE(M::updateOffer(other).has_value()) << int(other.kind);
}

TEST(MenuBarCards, MissingPermissionsInTheirOrder) {
    // The granted mask has one bit at each kind's enum value.
    const auto bit = [](PermissionKind k) { return 1 << int(k); };
    const int mic = bit(PermissionKind::microphone);
    const int access = bit(PermissionKind::accessibility);
    const int input = bit(PermissionKind::inputMonitoring);
    struct Case {
        int granted;
        QStringList names;
    };
    // In every case here, the missing rows come in the order microphone, accessibility, keyboard,
    // whichever of them are granted.
    const Case cases[] = {
        {mic | access | input, {}},
        {access | input, {"Microfone"}},
        {mic, {"Acessibilidade", "Teclado"}},
        {0, {"Microfone", "Acessibilidade", "Teclado"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const auto& row : M::missingPermissions(c.granted))
            names << row.name;
        EXPECT_EQ(names, c.names) << c.granted;
    }
    const auto all = M::missingPermissions(0);
    // Each missing row also carries its own symbol, in the same order.
    EXPECT_EQ(all[0].symbol, "mic.fill");
    EXPECT_EQ(all[1].symbol, "accessibility");
    EXPECT_EQ(all[2].symbol, "keyboard.fill");
}

// A switch is one row: without its setting (or any part of it) the row does not compile.
template <typename Row>
concept WrittenWithoutSetting = requires {
    Row{.title = QString(), .symbol = QString()};
};
// Sets the getter and setter but leaves out the changed signal.
template <typename Row>
concept WrittenWithoutSignal = requires {
    Row{.title = QString(),
        .symbol = QString(),
        .setting = {.get = &AppSettings::playSounds, .set = &AppSettings::setPlaySounds}};
};
// Both must fail to compile: a row needs its setting, and that setting needs its changed signal as
// well as its getter and setter.
static_assert(!WrittenWithoutSetting<M::SwitchRow>);
static_assert(!WrittenWithoutSignal<M::SwitchRow>);

TEST(MenuBarCards, EachSwitchReadsWritesAndHearsItsOwnSetting) {
    AppSettings& settings = AppSettings::shared();
    const auto& rows = M::switches();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Turning every setting off first gives each write of true a known starting state, so the
        // signal and the read-backs come from this row alone.
        for (const M::SwitchRow& row : rows)
            row.setting.write(settings, false);
        QSignalSpy changed(&settings, *rows[i].setting.changed);
        rows[i].setting.write(settings, true);
        // Exactly one change signal comes from the row that was written.
        EXPECT_EQ(changed.count(), 1) << rows[i].title->toStdString();
        // Only the written row reads back true, which shows that no two rows share a setting.
        for (size_t j = 0; j < rows.size(); ++j)
            EXPECT_EQ(rows[j].setting.read(settings), i == j)
                << rows[j].title->toStdString() << " after " << rows[i].title->toStdString();
    }
}

TEST(MenuBarCards, ModelLineTogglesAndRecentRows) {
    // An empty model name shows a placeholder instead of a blank line.
    EXPECT_EQ(M::modelLine(""), "Nenhum modelo escolhido");
    EXPECT_EQ(M::modelLine("qwen3:8b"), "qwen3:8b");

    QStringList titles;
    for (const auto& t : M::switches())
        titles << *t.title;
    EXPECT_EQ(titles, (QStringList{"Refinar com IA", "Modo agente (+ Ctrl)", "Sons"}));

    QList<HistoryEntry> entries;
    EXPECT_TRUE(M::recentRows(entries).isEmpty());
    using Kind = HistoryEntry::Kind;
    const Kind kinds[] = {Kind::agent, Kind::edit, Kind::dictation};
    // Ten entries whose kinds repeat agent, edit, dictation. Entry 0 has empty output and every
    // other entry has its index as text.
    for (int i = 0; i < 10; ++i)
        entries << HistoryEntry::make(kinds[i % 3], "App", "t", i == 0 ? "" : QString::number(i));
    EXPECT_EQ(M::recentRows(entries.mid(0, 1)).size(), 1);
    // Rows follow the list's order and stop at three, so entries 0, 1 and 2 map to sparkles,
    // pencil and waveform, and the third row shows "2".
    const auto rows = M::recentRows(entries);
    ASSERT_EQ(rows.size(), 3) << "the three newest";
    EXPECT_EQ(rows[0].id, entries[0].id);
    EXPECT_EQ(rows[0].output, "") << "an empty output still gives a row";
    EXPECT_EQ(rows[0].symbol, "sparkles");
    EXPECT_EQ(rows[1].symbol, "pencil");
    EXPECT_EQ(rows[2].symbol, "waveform");
    EXPECT_EQ(rows[2].output, "2");
}

TEST(MenuBarFooter, PlacesNotBuiltYetAreDisabledAndSaySo) {
    struct Case {
        // Tells whether History, Settings and Demo can open, in footer order.
        M::Reachable reachable;
        bool history, settings, demo;
    };
    const Case cases[] = {
        {{false, true, false}, false, true, false},
        {{true, true, true}, true, true, true},
        {{false, false, false}, false, false, false},
    };
    for (const Case& c : cases) {
        // There are four buttons: the three places in Reachable's order, then Sair.
        const auto buttons = M::footer(c.reachable);
        ASSERT_EQ(buttons.size(), 4);
        EXPECT_EQ(buttons[0].action, M::Action::history);
        EXPECT_EQ(buttons[0].enabled, c.history);
        EXPECT_EQ(buttons[1].enabled, c.settings);
        EXPECT_EQ(buttons[2].enabled, c.demo);
        EXPECT_TRUE(buttons[3].enabled) << "quitting is always possible";
        for (const auto& b : buttons) {
            EXPECT_FALSE(b.title.isEmpty());
            // A disabled button's tooltip must say that the place is not available yet.
            if (!b.enabled)
                EXPECT_TRUE(b.tooltip.contains("ainda não disponível")) << b.title.toStdString();
        }
    }
    const auto buttons = M::footer({true, true, true});
    EXPECT_EQ(buttons[2].tooltip, "Ver demonstração das animações");
    // Demo shows only its icon, so its tooltip carries its description.
    EXPECT_TRUE(buttons[2].iconOnly);
    EXPECT_EQ(buttons[3].title, "Sair");
    EXPECT_EQ(buttons[3].tooltip, "Sair da Nolvea");
    EXPECT_FALSE(buttons[0].iconOnly || buttons[1].iconOnly);
}

TEST(MenuBarPlacement, UnderTheIconInsideTheScreen) {
    const QRect screen(0, 24, 1920, 1056); // a 24 px top panel
    const QSize window(340, 420);
    struct Case {
        const char* what;
        QRect icon;
        QRect expected;
    };
    // The numbers fit a window centred on the icon's QRect centre (x + 11 for a width of 24) and
    // kept inside the screen. At 1000: 1011 − 170 = 841. At 1890 the result 1731 is pulled back to
    // 1920 − 340 = 1580. At 0 it would be −159, so it is held at 0. Under a top panel the top is
    // 30. Over a bottom panel at 1056 the window sits above the icon, ending at 631 + 420 = 1051.
    // With no icon it sits 6 pixels from the right edge.
    const Case cases[] = {
        {"centred under an icon of the top panel", {1000, 0, 24, 24}, {841, 30, 340, 420}},
        {"kept off the right edge", {1890, 0, 24, 24}, {1580, 30, 340, 420}},
        {"kept off the left edge", {0, 0, 24, 24}, {0, 30, 340, 420}},
        {"over an icon of a bottom panel", {600, 1056, 24, 24}, {441, 631, 340, 420}},
        {"top right without an icon", {}, {1574, 30, 340, 420}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuBarPlacement::place(c.icon, window, screen), c.expected) << c.what;
    // A window taller than the screen keeps its top on screen.
    EXPECT_EQ(MenuBarPlacement::place({1000, 0, 24, 24}, {340, 2000}, screen).top(), 24);
}

} // namespace

// The switch's knob slides across on the injected clock, or jumps under reduced motion.
class SwitchToggleFrames : public test::FrameSteps {};

// The FrameSteps fixture supplies clock, the manual time the frame clock runs on, so the knob
// moves only when the test advances it.
TEST_F(SwitchToggleFrames, KnobSlidesAcrossWhenFlipped) {
    SwitchToggle toggle(QStringLiteral("Sons"));
    toggle.show();
    EXPECT_EQ(toggle.knob(), 0);
    toggle.setChecked(true);
    EXPECT_EQ(toggle.knob(), 0) << "it starts where it was";
    // After 68 ms the knob is more than 0.2 of the way across but not yet at 1.
    clock.advance(std::chrono::milliseconds(68));
    EXPECT_GT(toggle.knob(), 0.2);
    EXPECT_LT(toggle.knob(), 1);
    // Well past the animation's end, the knob rests at 1.
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(toggle.knob(), 1);
    // Under reduced motion the next flip does not animate: the knob reads 0 without the clock
    // moving.
    FrameClock::shared().setReduceMotion(true);
    toggle.setChecked(false);
    EXPECT_EQ(toggle.knob(), 0);
}

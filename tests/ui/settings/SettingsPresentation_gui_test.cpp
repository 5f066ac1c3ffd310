/*
 * Checks the pure presentation and rule helpers behind the settings window. These cover section
 * order and titles, overlay choices, pane and chip motion poses, flow layout arithmetic,
 * vocabulary edits, AI provider rows, update row states, About lines, transcription and download
 * text, voice lists, Google setup validation and parsing, agent tool grouping and integration
 * status text. Each test builds plain values, calls a static function and compares the result with
 * literal strings, numbers or structs. Table-driven tests declare a local Case struct and loop
 * over a list, streaming a value or using SCOPED_TRACE so a failure names its row. The tests share
 * no state, so their order does not matter.
 */
#include "core/AIProvider.h"
#include "ui/kit/widgets/FlowLayout.h"
#include "ui/settings/AboutPresentation.h"
#include "ui/settings/AgentToolsPresentation.h"
#include "ui/settings/GeneralSettingsPresentation.h"
#include "ui/settings/GoogleSetupRules.h"
#include "ui/settings/IntegrationsPresentation.h"
#include "ui/settings/PaneTransitionMotion.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TranscriptionPresentation.h"
#include "ui/settings/UpdateRowPresentation.h"
#include "ui/settings/VocabularyMotion.h"
#include "ui/settings/VocabularyRules.h"
#include "ui/settings/VoiceCardPresentation.h"
#include "ui/shared/AIPanePresentation.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Checks four things about allCases: its order equals the enum values, the titles follow the
// sidebar order, every symbol is distinct and non-empty, and every raw value maps back to its
// section.
TEST(SettingsSections, RawValuesMatchExactlyAndKeepTheSidebarOrder) {
    QStringList titles;
    QSet<QString> symbols;
    const auto& sections = SettingsSections::allCases();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SettingsSection s = sections[i];
        // Each section's row stands at its own place: another's would give it its words.
        EXPECT_EQ(s, SettingsSection(i));
        titles << SettingsSections::title(s);
        symbols << SettingsSections::symbol(s);
        EXPECT_EQ(SettingsSections::fromRawValue(SettingsSections::rawValue(s)), s);
    }
    EXPECT_EQ(titles,
              QStringList({"Geral", "IA", "Vocabulário", "Agente", "Integrações", "Sobre"}));
    // The symbols go into a set, so a size equal to the section count proves no two sections share
    // a symbol.
    EXPECT_EQ(symbols.size(), qsizetype(sections.size()));
    EXPECT_FALSE(symbols.contains(QString()));
    // Near misses must fail. Other casing, a leading space and empty text all give nullopt, so
    // fromRawValue neither folds case nor trims.
    for (const char* text : {"General", "", "ABOUT", " about"})
        EXPECT_EQ(SettingsSections::fromRawValue(QString::fromUtf8(text)), std::nullopt) << text;
}

// Each place of the overlay finds its own row, and the picker offers each once.
TEST(GeneralSettingsPresentation, EachOverlayPlaceHasItsRowInOrder) {
    // The picker list must hold one choice per style, and the loop indexes it by the style's
    // integer value.
    const auto styles = allCases<OverlayStyle>();
    const auto& choices = GeneralSettingsPresentation::overlayChoices();
    ASSERT_EQ(choices.size(), styles.size());
    QSet<QString> labels;
    for (OverlayStyle style : styles) {
        SCOPED_TRACE(rawValue(style).toStdString());
        // The choice found at the style's index must carry that same style, which ties each row to
        // its place in the enum order.
        EXPECT_EQ(*choices.at(std::size_t(style)).style, style);
        labels << GeneralSettingsPresentation::overlayLabel(style);
    }
    // The collected labels must be exactly these two, so each style gets its own label.
    EXPECT_EQ(labels, (QSet<QString>{"Ilha", "Pílula inferior"}));
}

TEST(PaneTransition, ThePaneBlursFadesAndShrinksAwayFromRest) {
    struct Case {
        double presence;
        Pose pose;
    };
    // The expected poses fit a simple rule: opacity is presence clamped to 0..1, scale is 0.96 +
    // 0.04 × presence and blur is 12 × (1 − presence) floored at 0. For example, 0.25 gives scale
    // 0.97 and blur 9, and 1.01 gives scale 1.0004 while blur stays at 0.
    const QList<Case> cases{
        {1, {.opacity = 1, .scale = 1, .blur = 0}},
        {0, {.opacity = 0, .scale = 0.96, .blur = 12}},
        {0.5, {.opacity = 0.5, .scale = 0.98, .blur = 6}},
        {0.25, {.opacity = 0.25, .scale = 0.97, .blur = 9}},
        // The spring's small overshoot: opacity and blur stay in range, the size follows.
        {1.01, {.opacity = 1, .scale = 1.0004, .blur = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presence);
        const Pose pose = PaneTransitionMotion::pose(c.presence);
        // Scale and blur come from floating arithmetic, so they are compared within a tolerance
        // rather than exactly.
        EXPECT_NEAR(pose.opacity, c.pose.opacity, 1e-9);
        EXPECT_NEAR(pose.blur, c.pose.blur, 1e-9);
        EXPECT_NEAR(pose.scale, c.pose.scale, 1e-9);
    }
    // Only presence exactly 1 counts as at rest. 0.999 does not, even though its pose is nearly
    // identical.
    EXPECT_TRUE(PaneTransitionMotion::pose(1).isAtRest());
    EXPECT_FALSE(PaneTransitionMotion::pose(0.999).isAtRest());
}

TEST(PaneTransition, TheGentleSpringCarriesTheSwitchUnlessMotionIsReduced) {
    // The pane switch must reuse the theme's gentle spring instead of tuning its own.
    EXPECT_EQ(PaneTransitionMotion::spring(), Theme::gentle());
    struct Case {
        double seconds;
        double low, high;
    };
    // Each row bounds the spring's presence at a moment. It starts at exactly 0 and rises through
    // the middle rows. The 0.55 s row allows a slight overshoot up to 1.01, and by 2 s it has
    // settled within 0.0001 of 1.
    const QList<Case> cases{
        {0, 0, 0}, {0.1, 0.15, 0.45}, {0.3, 0.7, 0.95}, {0.55, 0.95, 1.01}, {2, 0.9999, 1.0001},
    };
    for (const Case& c : cases) {
        const double p = PaneTransitionMotion::presenceAt(c.seconds);
        EXPECT_GE(p, c.low) << c.seconds;
        EXPECT_LE(p, c.high) << c.seconds;
    }
    struct Rule {
        bool reduceMotion, onScreen, animates;
    };
    // The four rows cover every combination: the switch animates only when the pane is on screen
    // and motion is not reduced.
    for (const Rule& r : QList<Rule>{
             {false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}})
        EXPECT_EQ(PaneTransitionMotion::animates(r.reduceMotion, r.onScreen), r.animates)
            << r.reduceMotion << r.onScreen;
}

TEST(FlowLayout, WrapsLikeWordsInAParagraph) {
    struct Case {
        const char* name;
        QList<QSize> sizes;
        int width;
        QList<QRect> frames;
        QSize size;
    };
    // Every row uses a spacing of 8 (the third argument below). With unlimited width the items sit
    // at x = 0, 10+8 = 18 and 18+20+8 = 46, giving size 76 by the tallest height 8. With zero
    // width each item after the first wraps, at y = 5+8 = 13 and 13+8+8 = 29, and the height is
    // 29+6 = 35.
    const QList<Case> cases{
        {"nothing", {}, 100, {}, {0, 0}},
        {"unlimited width keeps one row",
         {{10, 5}, {20, 8}, {30, 6}},
         FlowLayout::kUnlimited,
         {{0, 0, 10, 5}, {18, 0, 20, 8}, {46, 0, 30, 6}},
         {76, 8}},
        {"zero width gives each a row after the first",
         {{10, 5}, {20, 8}, {30, 6}},
         0,
         {{0, 0, 10, 5}, {0, 13, 20, 8}, {0, 29, 30, 6}},
         {30, 35}},
        {"an item ending on the limit stays",
         {{40, 10}, {52, 10}},
         100,
         {{0, 0, 40, 10}, {48, 0, 52, 10}},
         {100, 10}},
        {"one point more wraps, below the tallest",
         {{40, 14}, {53, 10}},
         100,
         {{0, 0, 40, 14}, {0, 22, 53, 10}},
         {53, 32}},
        {"a wide item overflows on a row of its own",
         {{30, 10}, {150, 10}, {20, 10}},
         100,
         {{0, 0, 30, 10}, {0, 18, 150, 10}, {0, 36, 20, 10}},
         {150, 46}},
    };
    // The limit rows show the fit test is inclusive: 48+52 ends exactly at 100 and stays on the
    // row, while 48+53 = 101 wraps. The new row then starts at y = 14+8 = 22, below the taller
    // first item. A 150-wide item goes alone on its row, and the next row starts at 18+18 = 36.
    for (const Case& c : cases) {
        const auto a = FlowLayout::arrange(c.sizes, c.width, 8);
        EXPECT_EQ(a.frames, c.frames) << c.name;
        EXPECT_EQ(a.size, c.size) << c.name;
    }
    // Placed inside bounds, frames start at the bounds' corner.
    const auto placed = FlowLayout::arrange({{10, 5}, {10, 5}}, 15, 8, {100, 50});
    EXPECT_EQ(placed.frames, (QList<QRect>{{100, 50, 10, 5}, {100, 63, 10, 5}}));
}

TEST(Vocabulary, AddsTrimmedNewTermsAndRemovesEveryCopy) {
    const QStringList list{"Kubernetes", "LM Studio"};
    struct Case {
        const char* typed;
        std::optional<QStringList> result;
    };
    // adding gives nullopt for empty or blank text and for a term already listed. It trims
    // surrounding spaces and tabs before appending. The duplicate check is case-sensitive, so
    // "kubernetes" is appended next to "Kubernetes".
    const QList<Case> cases{
        {"  \t ", std::nullopt},
        {"", std::nullopt},
        {"Kubernetes", std::nullopt},
        {" \tTesmiro Lab\t ", QStringList{"Kubernetes", "LM Studio", "Tesmiro Lab"}},
        {"kubernetes", QStringList{"Kubernetes", "LM Studio", "kubernetes"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VocabularyRules::adding(list, QString::fromUtf8(c.typed)), c.result) << c.typed;
    // removing drops every copy of the term, not only the first. Removing the sole entry leaves an
    // empty list.
    EXPECT_EQ(VocabularyRules::removing({"a", "b", "a", "c"}, "a"), QStringList({"b", "c"}));
    EXPECT_EQ(VocabularyRules::removing({"a"}, "a"), QStringList());
}

TEST(Vocabulary, AChipGrowsFromNothingAsItFadesIn) {
    struct Case {
        double progress;
        Pose pose;
    };
    // Opacity is the progress clamped to 0..1. Scale follows the progress above 1 during the
    // overshoot but is floored at 0 below it. The progress-1 row compares against a default Pose,
    // so the finished chip pose equals Pose's defaults.
    const QList<Case> cases{
        {0, {.opacity = 0, .scale = 0}},       {0.5, {.opacity = 0.5, .scale = 0.5}}, {1, {}},
        {1.05, {.opacity = 1, .scale = 1.05}}, // the spring's overshoot
        {-0.02, {.opacity = 0, .scale = 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VocabularyMotion::chipPose(c.progress), c.pose) << c.progress;
}

TEST(AIPane, ProvidersAreGroupedAndShowTheirRows) {
    // There must be exactly three provider groups. The first two are checked in full. For the
    // third, only the final provider and the header are fixed.
    const auto& groups = AIPanePresentation::providerGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].providers,
              (std::vector<AIProvider>{AIProvider::lmStudio, AIProvider::ollama}));
    EXPECT_EQ(groups[1].providers,
              (std::vector<AIProvider>{AIProvider::claudeAccount, AIProvider::chatgptAccount}));
    EXPECT_EQ(groups[2].providers.back(), AIProvider::custom);
    EXPECT_EQ(groups[2].header, "Na nuvem, com chave de API");

    struct Case {
        AIProvider provider;
        bool account, key, link, address;
        const char* keyDetail;
        const char* addressDetail;
    };
    // Each row lists which parts of the form a provider shows. An account provider shows only the
    // account row. custom shows an optional key and an address. anthropic adds a key link.
    // lmStudio shows only an address.
    const QList<Case> cases{
        {AIProvider::claudeAccount, true, false, false, false, "", ""},
        {AIProvider::custom, false, true, false, true, "Opcional · guardada só no seu computador",
         "API compatível com OpenAI"},
        {AIProvider::anthropic, false, true, true, true, "Guardada só no seu computador",
         "API da Anthropic"},
        {AIProvider::lmStudio, false, false, false, true, "", "API compatível com OpenAI"},
    };
    for (const Case& c : cases) {
        const auto rows = AIPanePresentation::rows(c.provider);
        const std::string name = c.provider.rawValue().toStdString();
        EXPECT_EQ(rows.account, c.account) << name;
        EXPECT_EQ(rows.key, c.key) << name;
        EXPECT_EQ(rows.keyLink, c.link) << name;
        EXPECT_EQ(rows.address, c.address) << name;
        if (c.key) EXPECT_EQ(rows.keyDetail, QString::fromUtf8(c.keyDetail)) << name;
        if (c.address) {
            EXPECT_EQ(rows.addressDetail, QString::fromUtf8(c.addressDetail)) << name;
            // An empty address field shows the provider's own default server URL as its hint.
            EXPECT_EQ(rows.addressPlaceholder, c.provider.defaultServerURL()) << name;
        }
    }
    // Another server runs where its address points.
    const struct {
        const char* address;
        const char* where;
    } servers[] = {
        {"", "Roda no seu computador"}, // its default, on this computer
        {"http://127.0.0.1:8080/v1", "Roda no seu computador"},
        {"http://localhost:1234/v1", "Roda no seu computador"},
        {"http://[::1]:8000/v1", "Roda no seu computador"},
        {"https://ia.empresa.com.br/v1", "Roda no servidor ia.empresa.com.br"},
        {"http://192.168.0.20:8080/v1", "Roda no servidor 192.168.0.20"},
        {"sem endereço", "Roda no servidor deste endereço"},
    };
    for (const auto& s : servers)
        EXPECT_EQ(AIPanePresentation::rows(AIProvider::custom, QString::fromUtf8(s.address))
                      .localityDetail,
                  QString::fromUtf8(s.where))
            << s.address;
    // For openAI the locality line is the cloud text even when given a loopback address, so the
    // address does not decide it.
    EXPECT_EQ(
        AIPanePresentation::rows(AIProvider::openAI, "http://127.0.0.1:8080/v1").localityDetail,
        "Roda na nuvem do provedor");
    // The dictation footer flag differs between the two local providers: it is shown for lmStudio
    // and not for ollama.
    EXPECT_TRUE(AIPanePresentation::dictationFooter(AIProvider::lmStudio));
    EXPECT_FALSE(AIPanePresentation::dictationFooter(AIProvider::ollama));
}

TEST(AIPane, ModelPickerEntries) {
    using E = AIPanePresentation::ModelEntry;
    const QStringList listed{"a", "b"};
    // With no current model, a placeholder entry with an empty value comes first. A current model
    // not in the list is put first as its own entry. One already in the list adds nothing.
    EXPECT_EQ(AIPanePresentation::modelEntries(listed, ""),
              (std::vector<E>{{"Escolha um modelo…", ""}, {"a", "a"}, {"b", "b"}}));
    EXPECT_EQ(AIPanePresentation::modelEntries(listed, "typed"),
              (std::vector<E>{{"typed", "typed"}, {"a", "a"}, {"b", "b"}}));
    EXPECT_EQ(AIPanePresentation::modelEntries(listed, "b"),
              (std::vector<E>{{"a", "a"}, {"b", "b"}}));
    // Latency shows one decimal followed by " s", so 1.26 becomes 1.3. quoted wraps text in curly
    // double quotes.
    EXPECT_EQ(AIPanePresentation::latencyText(1.26), "1.3 s");
    EXPECT_EQ(AIPanePresentation::quoted("Oi."), "\u201COi.\u201D");
}

TEST(UpdateRow, EveryPhaseHasItsStatusAndAtMostOneButton) {
    using A = UpdateRowPresentation::Action;
    // Only the version is set, because the available phase reads it into its status line.
    UpdateRelease release;
    release.version = "2.4";
    struct Case {
        UpdatePhase phase;
        bool canCheck;
        const char* status;
        const char* button;
        A action;
        bool enabled;
        bool progress;
    };
    // canCheck only greys out the idle check button. upToDate with canCheck false stays enabled.
    // The busy phases (checking, downloading and installing) show no button, have action none and
    // show progress. A failure shows its message as given, markup included, with a retry button.
    const QList<Case> cases{
        {UpdatePhase::idle(), true, "", "Procurar atualizações", A::check, true, false},
        {UpdatePhase::idle(), false, "", "Procurar atualizações", A::check, false, false},
        {UpdatePhase::checking(), true, "Procurando…", "", A::none, true, true},
        {UpdatePhase::upToDate(), false, "Você está na versão mais nova", "Procurar de novo",
         A::check, true, false},
        {UpdatePhase::available(release), true, "Versão 2.4 disponível", "Atualizar agora",
         A::install, true, false},
        {UpdatePhase::downloading(), true, "Baixando a atualização…", "", A::none, true, true},
        {UpdatePhase::installing(), true, "Instalando…", "", A::none, true, true},
        {UpdatePhase::failed("<b>sem rede</b>"), true, "<b>sem rede</b>", "Tentar de novo",
         A::check, true, false},
    };
    for (const Case& c : cases) {
        const auto look = UpdateRowPresentation::of(c.phase, c.canCheck);
        EXPECT_EQ(look.status, QString::fromUtf8(c.status)) << c.status << c.button;
        EXPECT_EQ(look.button, QString::fromUtf8(c.button)) << c.status;
        EXPECT_EQ(look.action, c.action) << c.status;
        EXPECT_EQ(look.enabled, c.enabled) << c.status << c.button;
        EXPECT_EQ(look.progress, c.progress) << c.status;
    }
    // A failure message may wrap onto a second line.
    EXPECT_EQ(UpdateRowPresentation::of(UpdatePhase::failed("x"), true).maxLines, 2);

    // A build that cannot verify releases: said in place of the check, in the idle phase.
    const auto off = UpdateRowPresentation::of(UpdatePhase::idle(), true, true);
    EXPECT_EQ(off.status, "Atualizações desligadas nesta versão");
    EXPECT_EQ(off.button, "");
    EXPECT_EQ(off.action, A::none);
    // With canCheck false, the idle check button stays even in such a build, as the streamed
    // message says.
    EXPECT_EQ(UpdateRowPresentation::of(UpdatePhase::idle(), false, true).button,
              "Procurar atualizações")
        << "without a site the check stays, greyed";
}

TEST(About, VersionLineAndDataFolder) {
    using E = TranscriptionPresentation::Engine;
    // The version line puts the build number in parentheses after the version.
    EXPECT_EQ(AboutPresentation::versionLine("1.2", 12345),
              "Versão 1.2 (12345) · feito para o seu computador");
    // An empty model still leaves the " · " separator after the provider name. A data folder
    // inside the home folder is shortened to start with "~".
    const auto lines = AboutPresentation::infoLines(E::whisper, AIProvider::ollama, "",
                                                    "/home/ana/.local/share/F", "/home/ana");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Transcrição: whisper.cpp (no aparelho)");
    EXPECT_EQ(lines[1].text, "IA: Ollama · ");
    EXPECT_EQ(lines[3].text, "Dados: ~/.local/share/F");
    // A home path that is only a text prefix of the folder does not count as its parent, so the
    // full path is kept.
    EXPECT_EQ(AboutPresentation::infoLines(E::pocketsphinx, AIProvider::ollama, "m",
                                           "/home/anabela/x", "/home/ana")[3]
                  .text,
              "Dados: /home/anabela/x");
}

// The speech engine names a language after the engine that has a model for it.
TEST(Transcription, TheEngineInUseIsNamed) {
    using E = TranscriptionPresentation::Engine;
    struct Case {
        std::optional<QString> engineLocale;
        E engine;
        const char* detail;
        const char* about;
    };
    // The engine comes from the text before a colon, so "whisper:pt-BR" gives whisper. A locale
    // with no prefix gives other, and no locale at all gives none, which has its own no-model
    // wording in both texts.
    const QList<Case> cases{
        {"whisper:pt-BR", E::whisper, "Transcrição local (whisper.cpp)",
         "Transcrição: whisper.cpp (no aparelho)"},
        {"pocketsphinx:en-us", E::pocketsphinx, "Transcrição local (pocketsphinx)",
         "Transcrição: pocketsphinx (no aparelho)"},
        {"en-US", E::other, "Transcrição local", "Transcrição: no aparelho"},
        {std::nullopt, E::none, "Transcrição local: sem modelo de voz para este idioma",
         "Transcrição: sem modelo de voz para o idioma da fala"},
    };
    for (const Case& c : cases) {
        const E engine = TranscriptionPresentation::engine(c.engineLocale);
        EXPECT_EQ(engine, c.engine) << c.detail;
        EXPECT_EQ(TranscriptionPresentation::languageDetail(engine), QString::fromUtf8(c.detail));
        EXPECT_EQ(TranscriptionPresentation::aboutLine(engine), QString::fromUtf8(c.about));
    }
}

TEST(Transcription, AModelOnItsWayIsNamedWithWhatHasCome) {
    using D = TranscriptionPresentation::Download;
    struct Case {
        D download;
        const char* text;
    };
    // Sizes are shown in MB of 1,000,000 bytes, rounded half up. 75 × 1024 × 1024 = 78,643,200
    // bytes shows as 79, while 499,999 shows as 0 and 500,000 as 1. Received bytes are capped at
    // the total, and a total of 0 drops the numbers altogether.
    const QList<Case> cases{
        {{"tiny", 0, 75 * 1024 * 1024}, "baixando o modelo tiny, 0 de 79 MB"},
        {{"tiny", 499'999, 75 * 1024 * 1024}, "baixando o modelo tiny, 0 de 79 MB"},
        {{"tiny", 500'000, 75 * 1024 * 1024}, "baixando o modelo tiny, 1 de 79 MB"},
        {{"small", 488'636'416, 488'636'416}, "baixando o modelo small, 489 de 489 MB"},
        // A server that sends more than it announced never shows more than the whole.
        {{"base", 200'000'000, 148'897'792}, "baixando o modelo base, 149 de 149 MB"},
        {{"base", 5'000'000, 0}, "baixando o modelo base"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptionPresentation::downloadText(c.download), QString::fromUtf8(c.text));
    // With no download object there is nothing to name, so the result is nullopt.
    EXPECT_EQ(TranscriptionPresentation::download(nullptr), std::nullopt);
}

TEST(VoiceCard, SystemVoicesWithTheirQualityAndTheCompactHint) {
    using Q = SystemVoice::Quality;
    using Item = VoiceCardPresentation::VoiceItem;
    const std::vector<SystemVoice::Voice> voices{
        {"com.v.luciana.premium", "Luciana", Q::premium},
        {"felipe", "Felipe", Q::enhanced},
        {"Portuguese (Brazil)", "Portuguese (Brazil)", Q::compact},
    };
    // The automatic entry with an empty id always comes first. Then each voice appears in input
    // order as "name · quality" with its id as the value.
    EXPECT_EQ(VoiceCardPresentation::systemVoiceItems(voices),
              (std::vector<Item>{{"Automática (melhor disponível)", ""},
                                 {"Luciana · Premium", "com.v.luciana.premium"},
                                 {"Felipe · Aprimorada", "felipe"},
                                 {"Portuguese (Brazil) · Compacta", "Portuguese (Brazil)"}}));
    EXPECT_EQ(VoiceCardPresentation::systemVoiceItems({}),
              (std::vector<Item>{{"Automática (melhor disponível)", ""}}));

    const QString hint = "Só vozes compactas instaladas — as vozes brasileiras do MBROLA "
                         "(pacotes mbrola-br1 a mbrola-br4) dão uma fala bem mais natural";
    struct Case {
        std::vector<SystemVoice::Voice> voices;
        std::optional<QString> detail;
    };
    // The MBROLA hint appears when there are no voices or only compact ones. Any enhanced or
    // premium voice hides it.
    const QList<Case> cases{
        {{}, hint},
        {{voices[2]}, hint},
        {{voices[2], voices[1]}, std::nullopt},
        {{voices[0]}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceCardPresentation::systemVoiceDetail(c.voices), c.detail) << c.voices.size();
}

TEST(GoogleSetup, TheFirstMissingRequirementIsReported) {
    // The client ID is built from the required suffix, so these rows pass that check unless they
    // change it.
    const QString id = "123" + GoogleSetupRules::clientIDSuffix();
    const QSet<QString> some{"drive"};
    struct Case {
        GoogleSetupRules::Form form;
        std::optional<QString> missing;
    };
    // missing reports only the first failing check, in the order email, client ID, secret,
    // services. An email without "@" fails even when every other field is valid. Spaces around the
    // email and a newline after the ID are accepted. A nine-digit secret padded with spaces fails
    // where ten digits pass.
    const QList<Case> cases{
        {{"   ", "", "", {}}, "Preencha sua conta Google"},
        {{"ana.gmail.com", id, "GOCSPX-1234", some}, "Preencha sua conta Google"},
        {{" ana@gmail.com ", "123.apps.example.com", "", {}},
         "O ID do cliente termina em .apps.googleusercontent.com"},
        {{"ana@gmail.com", id + "\n", " 123456789 ", some}, "Cole a chave secreta do cliente"},
        {{"ana@gmail.com", id, "1234567890", {}}, "Escolha ao menos um serviço"},
        {{"ana@gmail.com", id, "1234567890", some}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoogleSetupRules::missing(c.form), c.missing) << c.form.email.toStdString();
}

TEST(GoogleSetup, TokenEstimateAndSpeed) {
    // The default selection totals 6900 tokens. The estimate shows thousands with one decimal and
    // a comma, so 6900 becomes "6,9 mil" and 0 becomes "0,0 mil".
    EXPECT_EQ(GoogleSetupRules::totalTokens(GoogleSetupRules::defaultSelection()), 6900);
    EXPECT_EQ(GoogleSetupRules::estimate(6900), "≈ 6,9 mil tokens a mais no prompt do agente");
    EXPECT_EQ(GoogleSetupRules::estimate(0), "≈ 0,0 mil tokens a mais no prompt do agente");
    QSet<QString> all;
    for (const auto& s : GoogleSetupRules::services())
        all.insert(s.id);
    // Selecting every listed service totals 15800 tokens.
    EXPECT_EQ(GoogleSetupRules::totalTokens(all), 15800);
    // The badge shows 3550 as 3500, so the part below a hundred is not rounded up. selectedIDs
    // returns the ids sorted.
    EXPECT_EQ(GoogleSetupRules::badge(3550), "3500 tk");
    EXPECT_EQ(GoogleSetupRules::selectedIDs({"gmail", "drive"}), QStringList({"drive", "gmail"}));
}

TEST(GoogleSetup, ASavedEntryIsReadBack) {
    const QSet<QString> defaults = GoogleSetupRules::defaultSelection();
    MCPServerConfig entry;
    entry.command = "uvx";
    // The tools are read from the words after "--tools" up to the next "--" flag, so
    // "--single-user" is not taken as a service.
    entry.args = QStringList{"workspace-mcp", "--tools", "gmail", "calendar", "--single-user"};
    entry.env = QMap<QString, QString>{{"GOOGLE_OAUTH_CLIENT_ID", "id"},
                                       {"GOOGLE_OAUTH_CLIENT_SECRET", "segredo"},
                                       {"USER_GOOGLE_EMAIL", "ana@gmail.com"}};
    auto form = GoogleSetupRules::loaded(entry, defaults);
    EXPECT_EQ(form.selected, (QSet<QString>{"gmail", "calendar"}));
    EXPECT_EQ(form.email, "ana@gmail.com");
    EXPECT_EQ(form.clientSecret, "segredo");

    // Resetting the optional env leaves the email and client ID empty. Args without "--tools" keep
    // the defaults passed in.
    entry.env.reset();
    entry.args = QStringList{"workspace-mcp"};
    form = GoogleSetupRules::loaded(entry, defaults);
    EXPECT_EQ(form.selected, defaults) << "no --tools keeps the selection";
    EXPECT_TRUE(form.email.isEmpty() && form.clientID.isEmpty());

    // A bare "--tools" with nothing after it gives an empty selection rather than the defaults.
    entry.args = QStringList{"workspace-mcp", "--tools"};
    EXPECT_TRUE(GoogleSetupRules::loaded(entry, defaults).selected.isEmpty());
}

TEST(AgentTools, GroupsKeepTheOrderOfTheirFirstTool) {
    auto tool = [](const char* name, const char* group, AgentTool::Kind kind) {
        AgentTool t;
        t.name = name;
        t.group = group;
        t.kind = kind;
        return t;
    };
    // Tools are grouped by group name in the order each group first appears, so c joins Agenda
    // even though b came between them.
    const auto groups = AgentToolsPresentation::groups(
        {tool("a", "Agenda", AgentTool::Kind::read), tool("b", "E-mail", AgentTool::Kind::action),
         tool("c", "Agenda", AgentTool::Kind::light)});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "Agenda");
    ASSERT_EQ(groups[0].tools.size(), 2u);
    EXPECT_EQ(groups[0].tools[1].name, "c");
    EXPECT_EQ(groups[1].tools.size(), 1u);
    // An action tool is labelled as asking for confirmation, while a light tool gets no badge.
    EXPECT_EQ(AgentToolsPresentation::badge(groups[1].tools[0]), "pede confirmação");
    EXPECT_TRUE(AgentToolsPresentation::badge(groups[0].tools[1]).isEmpty());
}

TEST(Integrations, ServerStatesReadAsTheyCame) {
    // A failed state shows "Falhou: " followed by its message unchanged, markup included. Running
    // shows the tool count.
    MCPManager::Server server;
    server.name = "memory";
    server.state = MCPManager::ServerState::failed("<i>npx</i> não encontrado");
    EXPECT_EQ(IntegrationsPresentation::stateText(server), "Falhou: <i>npx</i> não encontrado");
    server.state = MCPManager::ServerState::running();
    server.tools.resize(1);
    EXPECT_EQ(IntegrationsPresentation::stateText(server), "Rodando · 1 ferramenta");
    // The Google header counts tools while the server runs and just says configured while it is
    // starting.
    EXPECT_EQ(IntegrationsPresentation::googleHeader(server), "Google conectado · 1 ferramentas");
    server.state = MCPManager::ServerState::starting();
    EXPECT_EQ(IntegrationsPresentation::googleHeader(server), "Google configurado");
}

} // namespace

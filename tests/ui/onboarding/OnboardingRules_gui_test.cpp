/*
 * Checks the pure rules behind the onboarding screens without building any widget: footer gating
 * and labels, step order, the hotkey test's press/release state, AI provider tiles and status
 * lines, page texts, confetti pieces, motion poses, the welcome timeline and the progress mark
 * layout. Most tests are tables of cases run in a loop. Each loop streams or traces the case index
 * or step so that a failure names its row. Every function under test is a static call on its
 * inputs alone, except HotkeyTest, whose state carries from one scripted event to the next, so
 * those rows must stay in order.
 */
#include "ui/onboarding/AIStepRules.h"
#include "ui/onboarding/Confetti.h"
#include "ui/onboarding/HotkeyTest.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/PageTexts.h"
#include "ui/onboarding/ProgressMarksPresentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nolvea;
using Step = OnboardingStep;

namespace {

// toStdString yields UTF-8, so expected texts with accents or non-Latin words compare byte for
// byte with the UTF-8 source literals and print readably on failure.
std::string s(const QString& text) {
    return text.toStdString();
}

} // namespace

// Only spaces and tabs count as blanks. "\nAna\n" comes back unchanged, an all-space name becomes
// empty, and the inner space in "Ana Luz" is kept.
TEST(OnboardingFlowRules, NamesAreTrimmedOfSpacesAndTabsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Ana  ", "Ana"}, {"\tAna\t ", "Ana"},    {"\nAna\n", "\nAna\n"},
        {"   ", ""},        {"Ana Luz", "Ana Luz"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(s(OnboardingFlow::trimmedName(QString::fromUtf8(in))), out) << in;
}

// canContinue blocks only Step::name, and only when trimming leaves nothing. Because a newline is
// not trimmed, "\n" passes. Every other step in the table continues even with an empty name.
TEST(OnboardingFlowRules, OnlyTheNamePageIsGatedAndOnlyByATrimmedName) {
    const std::tuple<Step, const char*, bool> cases[] = {
        {Step::name, "", false},     {Step::name, " \t ", false},   {Step::name, "\n", true},
        {Step::name, " Ana ", true}, {Step::permissions, "", true}, {Step::google, "", true},
        {Step::welcome, "", true},   {Step::done, "", true}};
    for (const auto& [step, name, can] : cases) {
        // A default FooterFacts is used, so only userName differs between rows and every other
        // fact keeps its default.
        OnboardingFlow::FooterFacts f;
        f.userName = QString::fromUtf8(name);
        EXPECT_EQ(OnboardingFlow::canContinue(step, f), can) << int(step) << " '" << name << "'";
    }
}

// Each row pairs footer facts with the expected primary label and optional hint. On permissions,
// fewer than 3 grants shows "Fazer depois" with an "N de 3 permitidas" hint, and 3 grants switch
// to "Continuar" with no hint. On ai, "Continuar" needs both online and a non-empty model. On
// google, the linked flag turns "Pular" into "Continuar".
TEST(OnboardingFlowRules, FooterLabelAndHintFollowWhatThePagesSetUp) {
    struct Case {
        Step step;
        int granted;
        bool online;
        const char* model;
        bool google;
        const char* label;
        const char* hint;
    } cases[] = {
        {Step::permissions, 0, false, "", false, "Fazer depois", "0 de 3 permitidas"},
        {Step::permissions, 1, false, "", false, "Fazer depois", "1 de 3 permitidas"},
        {Step::permissions, 2, false, "", false, "Fazer depois", "2 de 3 permitidas"},
        {Step::permissions, 3, false, "", false, "Continuar", nullptr},
        {Step::ai, 0, true, "qwen", false, "Continuar", nullptr},
        {Step::ai, 0, true, "", false, "Configurar depois", nullptr},
        {Step::ai, 0, false, "qwen", false, "Configurar depois", nullptr},
        {Step::google, 0, false, "", false, "Pular", nullptr},
        {Step::google, 0, false, "", true, "Continuar", nullptr},
        {Step::name, 0, false, "", false, "Continuar", nullptr},
        {Step::hotkey, 0, false, "", false, "Continuar", nullptr},
    };
    for (const Case& c : cases) {
        // The positional initializer follows FooterFacts's field order: name, granted count,
        // online, model, google. Reordering those fields would silently shift these values.
        const OnboardingFlow::FooterFacts f{QString(), c.granted, c.online,
                                            QString::fromUtf8(c.model), c.google};
        EXPECT_EQ(s(OnboardingFlow::primaryLabel(c.step, f)), c.label) << int(c.step);
        const auto hint = OnboardingFlow::footerHint(c.step, f);
        // A null hint in the table means footerHint must return an empty optional. value_or("—")
        // only turns an unexpectedly missing hint into a readable mismatch.
        if (c.hint)
            EXPECT_EQ(s(hint.value_or("—")), c.hint);
        else
            EXPECT_FALSE(hint) << int(c.step);
    }
}

// Each step has its row, at its own place: a missing or misplaced row would give another step's
// mark, and a tracked step without a label an empty one.
TEST(OnboardingFlowRules, EachStepHasItsRowInOrder) {
    // rows() is indexed by raw step value, so it must hold exactly one row per value from 0
    // through done.
    const auto& rows = OnboardingSteps::rows();
    ASSERT_EQ(rows.size(), std::size_t(Step::done) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Step step = rows[i].step;
        SCOPED_TRACE(i);
        // Row i must hold step i, and fromRaw(i) must map back to that same step, so raw ints and
        // the row table agree.
        EXPECT_EQ(step, Step(i));
        EXPECT_EQ(OnboardingSteps::fromRaw(int(i)), step);
        // Welcome and done are the only untracked steps. A label is empty exactly when the step is
        // untracked.
        EXPECT_EQ(OnboardingSteps::isTracked(step), step != Step::welcome && step != Step::done);
        EXPECT_EQ(OnboardingSteps::label(step).isEmpty(), !OnboardingSteps::isTracked(step));
    }
}

// fromRaw rejects values outside the step range (7 and -1) and maps 4 to ai. next returns nullopt
// after done, while previous clamps at welcome instead of failing. With previous(hotkey) being
// permissions and next(google) being done, this fixes the tracked order name, permissions, hotkey,
// ai, google.
TEST(OnboardingFlowRules, StepsMoveOneAtATimeWithinTheirBounds) {
    EXPECT_EQ(OnboardingSteps::fromRaw(7), std::nullopt);
    EXPECT_EQ(OnboardingSteps::fromRaw(-1), std::nullopt);
    EXPECT_EQ(OnboardingSteps::fromRaw(4), Step::ai);
    EXPECT_EQ(OnboardingFlow::next(Step::google), Step::done);
    EXPECT_EQ(OnboardingFlow::next(Step::done), std::nullopt);
    EXPECT_EQ(OnboardingFlow::previous(Step::welcome), Step::welcome);
    EXPECT_EQ(OnboardingFlow::previous(Step::hotkey), Step::permissions);
    EXPECT_EQ(
        OnboardingSteps::tracked(),
        (std::vector<Step>{Step::name, Step::permissions, Step::hotkey, Step::ai, Step::google}));
    EXPECT_EQ(s(OnboardingSteps::label(Step::google)), "Google");
    EXPECT_TRUE(OnboardingSteps::label(Step::done).isEmpty());
}

// Each script row gives a key and its down flag, the selection and cue handle must return, and the
// pressed and worked states expected right after. HotkeyTest keeps state across rows, so their
// order is part of the test.
TEST(HotkeyTestRules, PressesAndReleasesDriveTheTestAndItsCues) {
    using K = KeyEvent::Key;
    using Cue = Sounds::Cue;
    struct Event {
        K key;
        bool down;
        std::optional<HotkeyChoice> select;
        std::optional<Cue> cue;
        bool pressed;
        bool worked;
    };
    HotkeyTest test;
    HotkeyChoice chosen = HotkeyChoice::fn;
    // Traced: a repeated down replays start. The first release after a press plays success and
    // sets worked. A second full press keeps worked and releases silently. Releasing rightAlt
    // changes nothing. A leftControl down neither presses nor cues. A rightSuper down selects
    // rightCommand, which clears worked and plays start, and its release plays success again.
    const Event script[] = {
        {K::menu, true, {}, Cue::start, true, false},
        {K::menu, true, {}, Cue::start, true, false}, // a new down plays the cue again
        {K::menu, false, {}, Cue::success, false, true},
        {K::menu, true, {}, Cue::start, true, true},
        {K::menu, false, {}, {}, false, true},     // only the first pass plays success
        {K::rightAlt, false, {}, {}, false, true}, // releasing another key changes nothing
        {K::leftControl, true, {}, {}, false, true},
        {K::rightSuper, true, HotkeyChoice::rightCommand, Cue::start, true, false},
        {K::rightSuper, false, {}, Cue::success, false, true},
    };
    int i = 0;
    for (const Event& e : script) {
        const auto r = test.handle(e.key, e.down, chosen);
        // Feeding the returned selection back into chosen makes the later events be judged against
        // rightCommand, as the page would after adopting the key.
        if (r.select) chosen = *r.select;
        EXPECT_EQ(r.select, e.select) << i;
        EXPECT_EQ(r.cue, e.cue) << i;
        EXPECT_EQ(test.pressed(), e.pressed) << i;
        EXPECT_EQ(test.worked(), e.worked) << i;
        ++i;
    }
    // chose() clears worked, so picking a key by clicking never counts as a passed test by itself.
    test.chose();
    EXPECT_FALSE(test.worked()) << "a clicked key must be tried again";
}

// title and detail take a flag. When it is true and nothing is pressed yet, title names the key to
// hold; rightOption shows as Alt Gr. When it is false, both texts tell the user to bind the key in
// the desktop shortcuts instead.
TEST(HotkeyTestRules, PanelTextsByState) {
    HotkeyTest test;
    EXPECT_EQ(s(test.title(HotkeyChoice::rightOption, true)), "Teste: segure Alt Gr");
    EXPECT_EQ(s(test.detail(true)), "O símbolo acende enquanto a tecla estiver pressionada.");
    // Where the desktop bound no key, holding one does nothing: the test says to bind it.
    EXPECT_EQ(s(test.title(HotkeyChoice::rightOption, false)),
              "Teste: associe a tecla nos atalhos do ambiente");
    EXPECT_EQ(s(test.detail(false)),
              "Nenhuma tecla chega à Nolvea ainda: veja acima como associá-la.");
    // The handle result is ignored here; only the state the call leaves behind matters for the
    // texts.
    test.handle(KeyEvent::Key::rightAlt, true, HotkeyChoice::rightOption);
    EXPECT_EQ(s(test.title(HotkeyChoice::rightOption, true)), "Isso! Agora é só falar.");
    test.handle(KeyEvent::Key::rightAlt, false, HotkeyChoice::rightOption);
    // Once the key has been released after a press, title settles on "Tecla funcionando" and
    // detail switches to the hands-free and Esc hint.
    EXPECT_EQ(s(test.title(HotkeyChoice::rightOption, true)), "Tecla funcionando");
    EXPECT_EQ(s(test.detail(true)), "Toque duas vezes para o modo mãos livres. Esc cancela.");
}

// fnWarning returns text only for fn with a usage value that is present and non-zero; rightOption
// gives none even with a value. The value picks the action named in bold: 2 gives the emoji action
// and 7 a generic system-shortcut phrase, each checked as a **…** run.
TEST(HotkeyTestRules, TheFnWarningNeverShowsWithoutASystemSetting) {
    const std::tuple<HotkeyChoice, std::optional<int>, const char*> cases[] = {
        {HotkeyChoice::fn, std::nullopt, nullptr},
        {HotkeyChoice::fn, 0, nullptr},
        {HotkeyChoice::rightOption, 2, nullptr},
        {HotkeyChoice::fn, 2, "mostrar emojis e símbolos"},
        {HotkeyChoice::fn, 7, "um atalho do sistema"}};
    for (const auto& [key, usage, action] : cases) {
        const auto w = PageTexts::fnWarning(key, usage);
        if (!action)
            EXPECT_FALSE(w);
        else
            EXPECT_TRUE(w && w->contains(QStringLiteral("**") + QString::fromUtf8(action) + "**"));
    }
}

// choose returns the provider a family tile switches to, or nullopt when current already belongs
// to that family. Cloud from lmStudio gives groq, and account gives claudeAccount. Local picks a
// detected ollama, otherwise lmStudio. anthropic is already cloud and custom already local, so
// both stay.
TEST(AIStepRulesTable, FamiliesAndTheProviderEachTileSelects) {
    using F = AIStepRules::Family;
    using AIStepRules::Detected;
    const Detected none;
    // A Detected value is a list of provider and model-list pairs; here a single ollama entry with
    // no models.
    const Detected ollama{{AIProvider::ollama, {}}};
    const std::tuple<F, AIProvider, Detected, std::optional<AIProvider>> cases[] = {
        {F::cloud, AIProvider::lmStudio, none, AIProvider::groq},
        {F::account, AIProvider::groq, none, AIProvider::claudeAccount},
        {F::local, AIProvider::groq, none, AIProvider::lmStudio},
        {F::local, AIProvider::groq, ollama, AIProvider::ollama},
        {F::cloud, AIProvider::anthropic, none, std::nullopt}, // already chosen: stays
        {F::local, AIProvider::custom, ollama, std::nullopt}};
    for (const auto& [family, current, detected, expected] : cases)
        EXPECT_EQ(AIStepRules::choose(family, current, detected), expected)
            << int(family) << " from " << s(current.rawValue());
}

// families() must list the three tile titles in this order. For each family, inFamily must yield
// the table's chips in order, and each provider's own family() must agree with the tile that lists
// it.
TEST(AIStepRulesTable, EachTileShowsItsProvidersChipsAndEveryProviderHasOneTile) {
    using F = AIStepRules::Family;
    struct Case {
        F family;
        QStringList chips;
    };
    const Case cases[] = {
        {.family = F::local, .chips = {"LM Studio", "Ollama", "Outro servidor"}},
        {.family = F::account, .chips = {"Claude", "ChatGPT"}},
        {.family = F::cloud, .chips = {"Groq", "Gemini", "OpenRouter", "OpenAI", "Anthropic"}},
    };
    QStringList tiles;
    size_t providers = 0;
    for (const auto& tile : AIStepRules::families())
        tiles << *tile.title;
    EXPECT_EQ(tiles, (QStringList{"No seu computador", "Sua assinatura", "Na nuvem"}));
    for (const Case& c : cases) {
        QStringList chips;
        for (AIProvider p : AIProvider::inFamily(c.family)) {
            EXPECT_EQ(p.family(), c.family) << s(p.rawValue());
            chips << p.chipName();
        }
        EXPECT_EQ(chips, c.chips) << s(AIStepRules::row(c.family).title);
        providers += size_t(chips.size());
    }
    // The chip counts must add up to allCases, so a provider that no tile lists lowers the sum and
    // fails here.
    EXPECT_EQ(providers, AIProvider::allCases().size()) << "every provider on one tile";
}

// groq, gemini and openRouter advertise a free key, while openAI and anthropic show a plain "Criar
// chave". The local providers (ollama, custom) and the account provider get no key link.
TEST(AIStepRulesTable, TheKeyLinkSaysWhenTheKeyIsFree) {
    struct Case {
        AIProvider provider;
        std::optional<QString> link;
    };
    const Case cases[] = {
        {.provider = AIProvider::groq, .link = "Criar chave grátis"},
        {.provider = AIProvider::gemini, .link = "Criar chave grátis"},
        {.provider = AIProvider::openRouter, .link = "Criar chave grátis"},
        {.provider = AIProvider::openAI, .link = "Criar chave"},
        {.provider = AIProvider::anthropic, .link = "Criar chave"},
        {.provider = AIProvider::ollama, .link = std::nullopt},
        {.provider = AIProvider::custom, .link = std::nullopt},
        {.provider = AIProvider::claudeAccount, .link = std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIStepRules::keyLinkText(c.provider), c.link) << s(c.provider.rawValue());
}

// foundBadge counts Detected entries, not models. An empty list gives nullopt, one entry the
// singular text, and two the plural, whatever their model lists hold.
TEST(AIStepRulesTable, FoundBadgeCountsServers) {
    using AIStepRules::Detected;
    EXPECT_FALSE(AIStepRules::foundBadge({}));
    EXPECT_EQ(s(*AIStepRules::foundBadge(Detected{{AIProvider::ollama, {}}})),
              "1 encontrado neste computador");
    EXPECT_EQ(s(*AIStepRules::foundBadge(
                  Detected{{AIProvider::ollama, {}}, {AIProvider::custom, {"a"}}})),
              "2 encontrados neste computador");
}

// automaticSwitch proposes a provider only when onboarding is not completed, the connection is
// offline and servers were detected; checking or online gives nothing. With current groq it picks
// ollama, the first detected entry. With current custom, itself among the detected entries, it
// stays.
TEST(AIStepRulesTable, TheAutomaticSwitchActsOnlyOnAFirstRunWithTheProviderOffline) {
    using AIStepRules::Detected;
    // ollama comes first with a model and custom second without one; the expected switch to ollama
    // depends on this order.
    const Detected found{{AIProvider::ollama, {"llama"}}, {AIProvider::custom, {}}};
    const std::tuple<bool, AIConnection, AIProvider, Detected, std::optional<AIProvider>> cases[] =
        {{false, AIConnection::offline, AIProvider::groq, found, AIProvider::ollama},
         {true, AIConnection::offline, AIProvider::groq, found, std::nullopt},
         {false, AIConnection::checking, AIProvider::groq, found, std::nullopt},
         {false, AIConnection::online, AIProvider::groq, found, std::nullopt},
         {false, AIConnection::offline, AIProvider::custom, found, std::nullopt},
         {false, AIConnection::offline, AIProvider::groq, Detected{}, std::nullopt}};
    int i = 0;
    for (const auto& [completed, connection, current, detected, expected] : cases)
        EXPECT_EQ(AIStepRules::automaticSwitch(completed, connection, current, detected), expected)
            << i++;
}

// pickModel returns a replacement model or nullopt to keep the current one. For lmStudio, a model
// missing from the list ("gone") is replaced by the first listed, and a listed one stays. For
// groq, a typed name is kept even when unlisted, and only an empty name takes the first listed. An
// empty list leaves nothing to pick.
TEST(AIStepRulesTable, ModelPickingLineAndDetail) {
    const QStringList listed{"qwen", "llama"};
    EXPECT_EQ(AIStepRules::pickModel(AIProvider::lmStudio, "gone", listed), "qwen");
    EXPECT_EQ(AIStepRules::pickModel(AIProvider::lmStudio, "llama", listed), std::nullopt);
    EXPECT_EQ(AIStepRules::pickModel(AIProvider::groq, "typed", listed), std::nullopt);
    EXPECT_EQ(AIStepRules::pickModel(AIProvider::groq, "", listed), "qwen");
    EXPECT_EQ(AIStepRules::pickModel(AIProvider::ollama, "", {}), std::nullopt);

    // statusTitle says "Verificando…" while checking or unknown, whatever the model. When online,
    // an empty model asks for a choice, and a model absent from a non-empty list is reported
    // missing. The other rows return the passed title unchanged: a typed model with no list, a
    // listed model, and offline.
    const std::tuple<AIConnection, const char*, QStringList, const char*> lines[] = {
        {AIConnection::checking, "x", listed, "Verificando…"},
        {AIConnection::unknown, "x", listed, "Verificando…"},
        {AIConnection::online, "", listed, "Conectado · escolha um modelo"},
        {AIConnection::online, "typed", listed, "Conectado, mas o modelo não foi encontrado"},
        {AIConnection::online, "typed", {}, "TITLE"},
        {AIConnection::online, "qwen", listed, "TITLE"},
        {AIConnection::offline, "qwen", listed, "TITLE"}};
    for (const auto& [connection, model, models, line] : lines)
        EXPECT_EQ(
            s(AIStepRules::statusTitle(connection, "TITLE", QString::fromUtf8(model), models)),
            line);

    // modelDetail counts listed models in singular or plural. With an empty list, ollama asks to
    // download a model and gemini asks to type its name.
    EXPECT_EQ(s(AIStepRules::modelDetail(AIProvider::groq, {"a"})), "1 disponível");
    EXPECT_EQ(s(AIStepRules::modelDetail(AIProvider::groq, listed)), "2 disponíveis");
    EXPECT_EQ(s(AIStepRules::modelDetail(AIProvider::ollama, {})), "Baixe um modelo no Ollama");
    EXPECT_EQ(s(AIStepRules::modelDetail(AIProvider::gemini, {})), "Digite o nome do modelo");
    // testResult wraps the reply in curly quotes. It appends " · 1.4 s" only when a duration is
    // given; nullopt leaves just the quoted reply.
    EXPECT_EQ(s(AIStepRules::testResult("Bom dia.", 1.4)), "“Bom dia.” · 1.4 s");
    EXPECT_EQ(s(AIStepRules::testResult("Bom dia.", std::nullopt)), "“Bom dia.”");
}

// finalGreeting uses its first name whenever it is non-empty and does not trim it, so "  " wins
// over "Rui". It falls back to the second name, and with both empty it gives "Olá!".
TEST(PageTextsTable, GreetingsByName) {
    EXPECT_EQ(s(PageTexts::finalGreeting("", "")), "Olá!");
    EXPECT_EQ(s(PageTexts::finalGreeting("", "Rui")), "Olá, Rui.");
    EXPECT_EQ(s(PageTexts::finalGreeting("  ", "Rui")), "Olá,   .") << "blanks are a name here";
    EXPECT_EQ(PageTexts::greetings().size(), 7);
    // nameGreeting trims its input, so blanks give the nameless form and " Ana\t" becomes Ana.
    // doneTitle instead inserts the name with its spaces.
    EXPECT_EQ(s(PageTexts::nameGreeting("  ")), "Oi! Você tem 2 e-mails novos.");
    EXPECT_EQ(s(PageTexts::nameGreeting(" Ana\t")), "Oi, Ana! Você tem 2 e-mails novos.");
    EXPECT_EQ(s(PageTexts::doneTitle("")), "Tudo pronto.");
    EXPECT_EQ(s(PageTexts::doneTitle(" Ana ")), "Tudo pronto,  Ana .") << "shown as stored";
}

// The file name carries bold markers, an HTML tag and a markdown link. credentialsStep must place
// it whole as the middle of three runs, bold and without a link, so none of it is parsed as
// markup.
TEST(PageTextsTable, ADownloadedFileNameIsNeverMarkup) {
    const QString name = QStringLiteral("client_secret_**x**<b>y</b>_[a](http://e).json");
    const QList<MarkdownRun> runs = PageTexts::credentialsStep(name);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].text, name);
    EXPECT_TRUE(runs[1].strong);
    EXPECT_TRUE(runs[1].link.isEmpty());
    // In the HTML the raw <b>y</b> must not appear, and the ** characters must survive as literal
    // text.
    const QString html = InlineMarkdown::toHtml(runs);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>y</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("**x**")));
    EXPECT_EQ(s(PageTexts::credentialsButton(true)), "Usar este");
    EXPECT_EQ(s(PageTexts::credentialsButton(false)), "Importar .json");
    // canImport must reject the plain text "ana.gmail.com".
    EXPECT_FALSE(PageTexts::canImport("ana.gmail.com"));
}

// Default DoneFacts give four tiles: key, AI, permissions and Google. Each tile has a title, a
// value and an ok flag; only the key tile, showing the menu key, is ok by default.
TEST(PageTextsTable, SummaryTilesSayWhatIsMissing) {
    PageTexts::DoneFacts f;
    auto tiles = PageTexts::summary(f);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], (PageTexts::Tile{"Tecla", "Menu ☰", true}));
    EXPECT_EQ(tiles[1], (PageTexts::Tile{"IA", "Configure em Ajustes › IA", false}));
    EXPECT_EQ(tiles[2], (PageTexts::Tile{"Permissões", "0 de 3 · veja na bandeja", false}));
    EXPECT_EQ(tiles[3], (PageTexts::Tile{"Google", "Não conectado", false}));

    f.connection = AIConnection::online;
    f.provider = AIProvider::ollama;
    f.grantedCount = 3;
    f.workspaceServer = true;
    tiles = PageTexts::summary(f);
    // For an online ollama the AI value is the provider's label, a " · " separator and the model,
    // which is empty in these facts.
    EXPECT_EQ(tiles[1],
              (PageTexts::Tile{"IA", AIProvider(AIProvider::ollama).label() + " · ", true}));
    EXPECT_EQ(tiles[2], (PageTexts::Tile{"Permissões", "Todas permitidas", true}));
    EXPECT_EQ(tiles[3], (PageTexts::Tile{"Google", "Drive e Docs", true}));
    // The Google value follows a precedence. The first listed account address beats the unnamed
    // flag, the unnamed flag gives "Conectado" over the workspace text, and workspaceServer alone
    // gives "Drive e Docs".
    f.unnamedAccount = true;
    EXPECT_EQ(PageTexts::summary(f)[3].value, "Conectado");
    f.googleAccounts = {"ana@gmail.com", "rui@gmail.com"};
    EXPECT_EQ(PageTexts::summary(f)[3].value, "ana@gmail.com");
}

// piece(index, time, canvas) depends only on its arguments, so equal calls give equal pieces and
// any frame can be drawn from the time alone. On this 600x500 canvas piece 0 starts at (300, 100)
// with size 5x3, rotation 0 and color 0.
TEST(ConfettiRules, PiecesFollowFromTheirIndexAlone) {
    const QSizeF canvas(600, 500);
    const auto p0 = Confetti::piece(0, 0, canvas);
    EXPECT_EQ(p0.center, QPointF(300, 100));
    EXPECT_EQ(p0.size, QSizeF(5, 3));
    EXPECT_EQ(p0.rotation, 0);
    EXPECT_EQ(p0.color, 0);
    // Particle 0 leaves at 260 per second towards -pi/2 - 1.3, then falls back.
    const auto p1 = Confetti::piece(0, 1, canvas);
    // After one second the piece has moved 260 along theta on each axis, and y gains a further 260
    // from the fall.
    const double theta = -std::numbers::pi / 2 - 1.3;
    EXPECT_NEAR(p1.center.x(), 300 + 260 * std::cos(theta), 1e-6);
    EXPECT_NEAR(p1.center.y(), 100 + 260 * std::sin(theta) + 260, 1e-6);
    EXPECT_EQ(Confetti::piece(5, 2, canvas).center, Confetti::piece(5, 2, canvas).center);
    // Piece 6 takes color 2. Opacity starts at 1, reaches 0 by 3.6 s and stays there, as 3.9
    // shows.
    EXPECT_EQ(Confetti::piece(6, 0, canvas).color, 2);
    EXPECT_DOUBLE_EQ(Confetti::opacity(0), 1);
    EXPECT_DOUBLE_EQ(Confetti::opacity(3.6), 0);
    EXPECT_DOUBLE_EQ(Confetti::opacity(3.9), 0);
}

TEST(OnboardingMotionTable, PagesSlideTheWayTheFlowMoves) {
    // Forward the new page comes from the right and the old one leaves to the left; back,
    // the reverse. Only the page coming in grows from 0.97.
    struct Case {
        bool forward;
        double p;
        double inDx, inScale, inOpacity, outDx, outOpacity;
    };
    // At p = 0.5 forward, the incoming page sits at dx 35, with scale 0.985 (halfway from 0.97 to
    // 1) and opacity 0.5. The outgoing page is at -35 with opacity 0.5. Both move only along x,
    // and the outgoing page keeps scale 1 throughout.
    const Case cases[] = {
        {true, 0, 70, 0.97, 0, 0, 1},
        {true, 0.5, 35, 0.985, 0.5, -35, 0.5},
        {true, 1, 0, 1, 1, -70, 0},
        {false, 0, -70, 0.97, 0, 0, 1},
        {false, 0.5, -35, 0.985, 0.5, 35, 0.5},
        {false, 1, 0, 1, 1, 70, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " at " << c.p);
        const Pose in = OnboardingMotion::pageIn(c.forward, c.p);
        const Pose out = OnboardingMotion::pageOut(c.forward, c.p);
        EXPECT_DOUBLE_EQ(in.offset.x(), c.inDx);
        EXPECT_DOUBLE_EQ(in.scale, c.inScale);
        EXPECT_DOUBLE_EQ(in.opacity, c.inOpacity);
        EXPECT_EQ(in.offset.y(), 0);
        EXPECT_DOUBLE_EQ(out.offset.x(), c.outDx);
        EXPECT_DOUBLE_EQ(out.opacity, c.outOpacity);
        EXPECT_EQ(out.scale, 1);
    }
    // A spring's overshoot never makes anything more than opaque.
    EXPECT_EQ(OnboardingMotion::pageIn(true, 1.04).opacity, 1);
    EXPECT_EQ(OnboardingMotion::pageOut(true, 1.04).opacity, 0);
}

// Each part's pose at p = 0 must match its listed start, and at p = 1 it must be at rest.
// Designated initializers leave unlisted Pose fields at Pose's defaults, and the loop checks those
// default fields too.
TEST(OnboardingMotionTable, EveryPartStartsWhereThePartsSayAndRestsInPlace) {
    using F = Pose (*)(double);
    struct Case {
        const char* part;
        F look;
        Pose start;
    };
    const Case cases[] = {
        {"marks",
         [](double p) { return OnboardingMotion::fromTop(40, p); },
         {.opacity = 0, .offset = {0, -40}}},
        {"footer",
         [](double p) { return OnboardingMotion::fromBottom(70, p); },
         {.opacity = 0, .offset = {0, 70}}},
        {"hint", &OnboardingMotion::fade, {.opacity = 0}},
        {"welcome mark", &OnboardingMotion::welcomeMark, {.opacity = 0, .scale = 0.4, .blur = 24}},
        {"welcome text", &OnboardingMotion::welcomeText, {.opacity = 0, .offset = {0, 12}}},
        {"welcome button", &OnboardingMotion::welcomeButtons, {.opacity = 0, .scale = 0.9}},
        {"new word", &OnboardingMotion::wordIn, {.opacity = 0, .offset = {0, 14}, .scale = 0.92}},
        {"done mark", &OnboardingMotion::doneMark, {.opacity = 0, .scale = 0.5}},
        {"done title", &OnboardingMotion::doneTitle, {.opacity = 0, .offset = {0, 16}}},
        {"done grid", &OnboardingMotion::doneGrid, {.opacity = 0, .offset = {0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // Only the vertical offset is compared; the start poses are not checked along x.
        const Pose start = c.look(0);
        EXPECT_DOUBLE_EQ(start.opacity, c.start.opacity);
        EXPECT_DOUBLE_EQ(start.offset.y(), c.start.offset.y());
        EXPECT_DOUBLE_EQ(start.scale, c.start.scale);
        EXPECT_DOUBLE_EQ(start.blur, c.start.blur);
        EXPECT_TRUE(c.look(1).isAtRest());
    }
    // The old word rises 14 pt while it fades; the ring ripples out from 0.6 to 2.6, fading
    // from 0.8 to nothing.
    EXPECT_EQ(OnboardingMotion::wordOut(1), (Pose{.opacity = 0, .offset = {0, -14}}));
    // wordOut runs the other way from the other parts: at rest at 0, and faded and 14 up at 1.
    EXPECT_TRUE(OnboardingMotion::wordOut(0).isAtRest());
    EXPECT_EQ(OnboardingMotion::welcomeRing(0), (Pose{.opacity = 0.8, .scale = 0.6}));
    EXPECT_EQ(OnboardingMotion::welcomeRing(1), (Pose{.opacity = 0, .scale = 2.6}));
}

TEST(OnboardingMotionTable, TheWelcomeTimeline) {
    using K = OnboardingMotion::Beat::Kind;
    // The timeline is built from the same greetings() list the welcome page uses.
    const auto beats = OnboardingMotion::welcomeTimeline(PageTexts::greetings());
    struct Expected {
        double at;
        K kind;
        int phase;
        const char* word;
        OnboardingMotion::Curve curve;
    };
    const auto spring = &OnboardingMotion::spring;
    // Phase 1 and the ripple both start at 0.35, and phase 2 at 1.15. Six word beats follow 0.43 s
    // apart, from 1.58 to 3.73. Phase 3 comes 0.5 s after the last word at 4.23, and phase 4 at
    // 5.13.
    const Expected expected[] = {
        {0.35, K::phase, 1, "", spring(1.1, 0.72)},
        {0.35, K::ripple, 0, "", OnboardingMotion::easeOut(1.6)},
        {1.15, K::phase, 2, "", OnboardingMotion::easeOut(0.5)},
        {1.58, K::word, 0, "Hello", spring(0.45, 0.85)},
        {2.01, K::word, 0, "Hola", spring(0.45, 0.85)},
        {2.44, K::word, 0, "Bonjour", spring(0.45, 0.85)},
        {2.87, K::word, 0, "Ciao", spring(0.45, 0.85)},
        {3.30, K::word, 0, "Hallo", spring(0.45, 0.85)},
        {3.73, K::word, 0, "こんにちは", spring(0.45, 0.85)},
        {4.23, K::phase, 3, "", spring(0.7, 0.8)},
        {5.13, K::phase, 4, "", {OnboardingMotion::Curve::Kind::spring, Theme::morph(), 0}},
    };
    ASSERT_EQ(beats.size(), std::size(expected));
    for (std::size_t i = 0; i < beats.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(beats[i].at, expected[i].at, 1e-9);
        EXPECT_EQ(beats[i].kind, expected[i].kind);
        EXPECT_EQ(beats[i].phase, expected[i].phase);
        EXPECT_EQ(s(beats[i].word), expected[i].word);
        EXPECT_EQ(beats[i].curve, expected[i].curve);
    }
}

// of(from, to, p, width) lays out the five tracked marks at progress p of a move, asking width for
// each step's label width; here every label is 40. At rest on name, only mark 0 is current and
// nothing is done. At rest on google, the first four marks and connectors are done, and the last
// mark has a negative connectorX meaning no connector.
TEST(ProgressMarksTable, AtRestAndMidwayBetweenTwoSteps) {
    auto width = [](Step) { return 40.0; };
    using M = ProgressMarksPresentation;
    // At rest on the first and the last tracked step, as the Parts draw them.
    const auto first = M::of(Step::name, Step::name, 1, width);
    ASSERT_EQ(first.marks.size(), 5u);
    EXPECT_EQ(first.marks[0].current, 1);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(first.marks[i].done, 0);
        if (i > 0) EXPECT_EQ(first.marks[i].current, 0);
    }
    const auto last = M::of(Step::google, Step::google, 1, width);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(last.marks[i].done, 1);
        EXPECT_EQ(last.marks[i].connectorDone, 1);
    }
    EXPECT_EQ(last.marks[4].current, 1);
    EXPECT_LT(last.marks[4].connectorX, 0) << "no connector after the last mark";

    // (p, x of each mark, current of name and permissions, done of name)
    struct Case {
        double p;
        double x[5];
        double nameCurrent, permissionsCurrent, nameDone;
    };
    // Along this row the gap after the current mark is 98 and every other gap is 52. Going from
    // name to permissions, the extra 46 moves from after mark 0 to after mark 1, so mark 1 slides
    // from 112 to 66 while marks 2 to 4 stay put. The total stays 300 because both labels are 40
    // wide.
    const Case cases[] = {
        {0, {14, 112, 164, 216, 268}, 1, 0, 0},
        {0.5, {14, 89, 164, 216, 268}, 0.5, 0.5, 0.5},
        {1, {14, 66, 164, 216, 268}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        const auto row = M::of(Step::name, Step::permissions, c.p, width);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(row.marks[i].x, c.x[i]) << i;
        EXPECT_DOUBLE_EQ(row.marks[0].current, c.nameCurrent);
        EXPECT_DOUBLE_EQ(row.marks[1].current, c.permissionsCurrent);
        EXPECT_DOUBLE_EQ(row.marks[0].done, c.nameDone);
        EXPECT_DOUBLE_EQ(row.marks[0].connectorDone, c.nameDone);
        EXPECT_DOUBLE_EQ(row.width, 300);
    }
    // The ends of a change are the two rows at rest; a longer label widens the row.
    const auto start = M::of(Step::hotkey, Step::ai, 0, width);
    const auto rest = M::of(Step::hotkey, Step::hotkey, 1, width);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(start.marks[i].x, rest.marks[i].x);
        EXPECT_DOUBLE_EQ(start.marks[i].done, rest.marks[i].done);
    }
    // With ai's label 100 wide, the row at p = 1 is 360, 60 more than 300. At p = 0.5 it is 330,
    // halfway between the two widths.
    auto wide = [](Step s) { return s == Step::ai ? 100.0 : 40.0; };
    EXPECT_DOUBLE_EQ(M::of(Step::hotkey, Step::ai, 1, wide).width, 360);
    EXPECT_DOUBLE_EQ(M::of(Step::hotkey, Step::ai, 0.5, wide).width, 330);
}

TEST(OnboardingMotionTable, KeysOfTheDrawnKeyboardAtRestAndOnTheWay) {
    struct Case {
        const char* state;
        bool selectable;
        double chosen, lit;
        OnboardingMotion::KeyLook look;
    };
    // Half chosen lies midway between selectable and chosen: fill 0.53 between 0.06 and 1.0, edge
    // 0.25 between 0.1 and 0.4. Half pressed lies midway between chosen and held: scale 0.97, dy
    // 1. Decorative keys differ from selectable ones only in their fainter fill, 0.03 against
    // 0.06.
    const Case cases[] = {
        {"decorative", false, 0, 0, {0.03, 0.1, 0, 1, 0}},
        {"selectable", true, 0, 0, {0.06, 0.1, 0, 1, 0}},
        {"chosen", true, 1, 0, {1.0, 0.4, 1, 1, 0}},
        {"chosen and held", true, 1, 1, {0.82, 0, 1, 0.94, 2}},
        {"half chosen", true, 0.5, 0, {0.53, 0.25, 0.5, 1, 0}},
        {"half pressed", true, 1, 0.5, {0.91, 0.2, 1, 0.97, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const auto look = OnboardingMotion::key(c.selectable, c.chosen, c.lit);
        EXPECT_NEAR(look.fill, c.look.fill, 1e-9);
        EXPECT_NEAR(look.edge, c.look.edge, 1e-9);
        EXPECT_NEAR(look.white, c.look.white, 1e-9);
        EXPECT_NEAR(look.scale, c.look.scale, 1e-9);
        EXPECT_NEAR(look.dy, c.look.dy, 1e-9);
    }
    // The check mark starts from almost nothing, never from a degenerate zero scale.
    EXPECT_GT(OnboardingMotion::checkIn(0).scale, 0);
    EXPECT_EQ(OnboardingMotion::checkIn(0).opacity, 0);
    EXPECT_TRUE(OnboardingMotion::checkIn(1).isAtRest());
}

// What a person reads on the screens and what the model is told speak of this computer: no
// other platform's name, keys, programs or installer in the texts of the models, of the screens
// as they are built, of the agent's instructions and of its tools.
#include "agent/Agent.h"
#include "agent/NativeTools.h"
#include "core/AppState.h"
#include "core/VoiceMode.h"
#include "input/HotkeyKeys.h"
#include "support/json/JSONValue.h"
#include "ui/composer/EmailComposerRules.h"
#include "ui/menubar/MenuBarRules.h"
#include "ui/notch/NotchTexts.h"
#include "ui/onboarding/AIStepRules.h"
#include "ui/onboarding/HotkeyTest.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PageTexts.h"
#include "ui/preview/DMGBackground.h"
#include "ui/settings/AboutPresentation.h"
#include "ui/settings/GeneralSettingsPresentation.h"
#include "ui/settings/GoogleSetupRules.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/VoiceCardPresentation.h"
#include "ui/shared/AIPanePresentation.h"
#include "ui/shared/AnswerCardRules.h"
#include "ui/shared/HistoryList.h"
#include "ui/shared/PermissionRows.h"
#include "ui/shell/AppServices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

using namespace nolvea;

namespace {

// Words of the other platform: its name, its modifier glyphs, its programs, its menu bar, its
// screens' notch (here the island) and its installer.
const QRegularExpression
    kForeign(QStringLiteral(R"(\bMac\b|macOS|Finder|Spotlight|\bbrew\b|⌘|⌥|⌃|barra de menus|)"
                            R"(\b[Nn]otch\b|)"
                            R"(Ajustes do Sistema|iCloud|AppleScript|iMessage|Luciana|)"
                            R"(Conteúdo falado|Gerenciar vozes)"),
             QRegularExpression::UseUnicodePropertiesOption);

// The few tools that speak of the other platform on purpose: the messages tool, which this
// computer cannot serve, and the contact search that feeds it.
const QStringList kAllowedTools{QStringLiteral("send_imessage"), QStringLiteral("find_contact")};

// Each string is paired with where it was found, so a failing check names the screen, tool or
// source that holds the word.
struct Text {
    QString place;
    QString text;
};

// Empty strings are dropped, so only readable text is checked; a widget with no tooltip or
// accessible name adds nothing.
void add(std::vector<Text>& texts, const QString& place, const QString& text) {
    if (!text.isEmpty()) texts.push_back({place, text});
}

// Every word a widget tree shows or tells a screen reader.
void addWidgets(std::vector<Text>& texts, const QString& place, const QWidget& root) {
    // The root is listed first because findChildren returns only descendants (recursively).
    // Without it, the top widget's own tooltip and accessible texts would go unchecked.
    QList<const QWidget*> widgets{&root};
    for (const QWidget* w : root.findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        add(texts, place, w->toolTip());
        add(texts, place, w->accessibleName());
        add(texts, place, w->accessibleDescription());
        // Tooltip and accessible texts are read from every widget. Each cast then adds the visible
        // text that its kind of widget carries.
        if (auto* label = qobject_cast<const QLabel*>(w)) add(texts, place, label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            add(texts, place, button->text());
        if (auto* field = qobject_cast<const QLineEdit*>(w))
            add(texts, place, field->placeholderText());
        // Every item of a combo box is read, not only the current one, since opening the list
        // shows them all.
        if (auto* box = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                add(texts, place, box->itemText(i));
    }
}

std::vector<Text> agentTexts() {
    std::vector<Text> texts;
    // The system message goes in first. TheModelIsToldWhereItRuns relies on this when it reads
    // texts.front().
    add(texts, "prompt", Agent::systemMessage().text());
    for (const AgentTool& tool : NativeTools::all(ScreenContext::empty())) {
        const QString place = "tool " + tool.name;
        add(texts, place, tool.description);
        add(texts, place, tool.parameters.compactString());
        add(texts, place, tool.progress);
        add(texts, place, tool.group);
        // The preview card is built from an empty JSON object, so the check sees the card's own
        // wording rather than anything filled in from arguments.
        const ActionPreview card = tool.preview(JSONValue::object({}));
        add(texts, place, card.title);
        // A missing app name or alternate label becomes an empty string, which add then drops.
        add(texts, place, card.appName.value_or(QString()));
        add(texts, place, card.alternateLabel.value_or(QString()));
    }
    return texts;
}

std::vector<Text> modelTexts() {
    std::vector<Text> texts;
    // Each hotkey choice is run through every text that names a key, so a foreign glyph is caught
    // for whichever choice produces it.
    for (HotkeyChoice key : allCases<HotkeyChoice>()) {
        for (const QString& t :
             {HotkeyKeys::full(key), HotkeyKeys::cap(key), HotkeyKeys::symbol(key),
              HotkeyKeys::keyName(key), HotkeyKeys::word(key),
              MenuBarRules::statusLine(AppState::Stage::idle, VoiceMode::dictation, key, true, {}),
              MenuBarRules::keyCapLabel(key), NotchTexts::keyCap(key),
              NotchTexts::requestPlaceholder(true, key), NotchTexts::replyPlaceholder(key),
              AnswerCardRules::hint(key), GeneralSettingsPresentation::hotkeyLabel(key),
              HistoryList::emptyState({}, key).hint, HotkeyTest().title(key, true),
              PageTexts::tryItDetail(key)})
            add(texts, "hotkey", t);
    }
    // The title is reached through a pointer, so each switch row is expected to carry one.
    for (const auto& row : MenuBarRules::switches())
        add(texts, "tray", *row.title);
    for (const auto& button : MenuBarRules::footer({}))
        add(texts, "tray", button.title + " " + button.tooltip);
    // Both values of the notch flag are tried, because the detail text is chosen from it.
    for (bool notch : {false, true})
        add(texts, "general", GeneralSettingsPresentation::notchDetail(notch));
    for (const PermissionRow& row : PermissionRows::all())
        add(texts, "permissions", row.purpose);
    for (const auto& group : AIPanePresentation::providerGroups())
        add(texts, "ai", group.header);
    for (const AIProvider& p : AIProvider::allCases()) {
        const AIPanePresentation::ProviderRows rows = AIPanePresentation::rows(p);
        for (const QString& t : {rows.localityDetail, rows.keyDetail, rows.addressDetail})
            add(texts, "ai", t);
    }
    for (const AIStepRules::FamilyRow& tile : AIStepRules::families()) {
        add(texts, "onboarding ai", tile.title);
        add(texts, "onboarding ai", tile.subtitle);
    }
    // Two detected lists are tried, one with a single provider and one with two, since the badge
    // is built from what was detected. When there is no badge, value_or gives an empty string and
    // add drops it.
    for (const auto& found :
         {AIStepRules::Detected{{AIProvider::ollama, {}}},
          AIStepRules::Detected{{AIProvider::ollama, {}}, {AIProvider::lmStudio, {}}}})
        add(texts, "onboarding ai", AIStepRules::foundBadge(found).value_or(QString()));
    for (VoiceEngine e : VoiceCardPresentation::engines()) {
        add(texts, "voice", VoiceCardPresentation::engineLabel(e));
        add(texts, "voice", VoiceCardPresentation::engineDetail(e));
        add(texts, "voice", VoiceCardPresentation::systemVoiceTitle(e));
    }
    for (NeuralVoice v : VoiceCardPresentation::neuralVoices())
        add(texts, "voice", VoiceCardPresentation::neuralVoiceDetail(v));
    add(texts, "voice", VoiceCardPresentation::compactVoicesHint());
    // Both values of the installer flag are tried, as the tooltip is chosen from it.
    for (bool installer : {false, true})
        add(texts, "voice", VoiceCardPresentation::betterVoicesTooltip(installer));
    for (const auto& service : GoogleSetupRules::services())
        add(texts, "google", service.note.value_or(QString()));
    // A fixed version string and number, so the line's surrounding wording is what gets checked.
    add(texts, "about", AboutPresentation::versionLine(QStringLiteral("1.2"), 12));
    add(texts, "composer", EmailComposerRules::sender({}).text);
    for (const DMGBackground::Step& step : DMGBackground::steps()) {
        add(texts, "installer", step.title);
        add(texts, "installer", step.detail);
    }
    return texts;
}

// The screens as they are built: every onboarding page and every settings section.
std::vector<Text> screenTexts() {
    std::vector<Text> texts;
    // Steps 0 through 6 each build a page inside a fresh window. The window owns the view and
    // deletes it at the end of each pass. The view is resized before reading so that every page is
    // read at the same size.
    for (int step = 0; step <= 6; ++step) {
        QWidget window;
        auto* view = new OnboardingView(
            AppServices::onboarding(), step, [] {}, &window);
        view->resize(780, 660);
        addWidgets(texts, QStringLiteral("onboarding %1").arg(step), window);
    }
    for (SettingsSection section : SettingsSections::allCases()) {
        // The section widget comes back without a parent. The unique_ptr owns it and deletes it
        // once its texts are read.
        const std::unique_ptr<QWidget> pane(
            SettingsView::previewSection(section, AppServices::settings()));
        addWidgets(texts, "settings " + SettingsSections::rawValue(section), *pane);
    }
    return texts;
}

// The texts of those tools, wherever they show (the agent's settings list them too).
QSet<QString> allowedTexts() {
    // Only the descriptions of the listed tools are let through, and only by whole-text equality.
    // Their other texts, and any reworded copy of a description, still go through the pattern.
    QSet<QString> allowed;
    for (const AgentTool& tool : NativeTools::all(ScreenContext::empty()))
        if (kAllowedTools.contains(tool.name)) allowed << tool.description;
    return allowed;
}

void expectNoForeignWords(const std::vector<Text>& texts) {
    // An empty list would pass without checking anything, so a source that stops producing texts
    // fails here instead.
    ASSERT_FALSE(texts.empty());
    const QSet<QString> allowed = allowedTexts();
    for (const Text& t : texts) {
        // The skip needs the exact same string. For example, a label that quotes an allowed
        // description inside a longer sentence is still matched against the pattern.
        if (allowed.contains(t.text)) continue;
        const QRegularExpressionMatch m = kForeign.match(t.text);
        // captured() gives just the matched part, such as "⌥" in "Pronto · segure ⌥ Option
        // direito", next to the whole text and its place.
        EXPECT_FALSE(m.hasMatch()) << t.place.toStdString() << ": \"" << m.captured().toStdString()
                                   << "\" in: " << t.text.toStdString();
    }
}

} // namespace

TEST(PlatformWords, TheRulesFindTheOtherPlatformsWords) {
    // The false cases check the pattern's edges. "Macarrão" starts with "Mac", but \bMac\b needs a
    // word boundary after the "c", and "a" follows, so there is no match. "Alt Gr" and "Ctrl" show
    // that the same sentences with this computer's keys pass.
    const struct Case {
        const char* text;
        bool foreign;
    } cases[] = {
        {"Roda no seu Mac, de graça", true},
        {"O macOS pede sua autorização", true},
        {"revela no Finder", true},
        {"no Terminal, brew install uv", true},
        {"Pronto · segure ⌥ Option direito", true},
        {"Modo agente (+ ⌃)", true},
        {"A Nolvea fica na barra de menus", true},
        {"A Nolvea fica na bandeja do sistema e no notch", true},
        {"Notas e notícias ficam na ilha", false},
        {"Só vozes compactas instaladas — baixe a Luciana Aprimorada", true},
        {"Acessibilidade › Conteúdo falado › Voz do sistema › Gerenciar vozes", true},
        {"Roda no seu computador, de graça", false},
        {"Macarrão, Machado e macarrões", false},
        {"Pronto · segure Alt Gr", false},
        {"Modo agente (+ Ctrl)", false},
    };
    // Each text is converted from UTF-8 so the modifier glyphs and accented words match as
    // characters.
    for (const Case& c : cases)
        EXPECT_EQ(kForeign.match(QString::fromUtf8(c.text)).hasMatch(), c.foreign) << c.text;
}

// Besides having no foreign words, the system message must open by naming this computer's
// platform.
TEST(PlatformWords, TheModelIsToldWhereItRuns) {
    const std::vector<Text> texts = agentTexts();
    expectNoForeignWords(texts);
    EXPECT_TRUE(texts.front().text.startsWith(
        "Você é a Nolvea, uma assistente de voz no computador Linux da pessoa."));
}

// This covers the fixed texts of keys, the tray, settings presentations, onboarding and the
// installer, each built from every choice it takes.
TEST(PlatformWords, TheModelsTextsSpeakOfThisComputer) {
    expectNoForeignWords(modelTexts());
}

// This checks the widgets as actually built, catching words that the presentation rules alone
// would not reach.
TEST(PlatformWords, EveryOnboardingPageAndSettingsSectionSpeaksOfThisComputer) {
    expectNoForeignWords(screenTexts());
}

/*
 * Builds the "Geral" pane from five cards stacked 22 apart: name and onboarding, activation key
 * and speech language, overlay appearance, behaviour, and permissions. Most rows are bound through
 * Bindings to an AppSettings getter, setter and change signal. A few are wired by hand: the hotkey
 * footer and the permission rows follow Permissions::grantedChanged, the language detail follows
 * locale and download changes, and the launch switch talks to the session's login item directly.
 * Permission polling runs only while the pane reaches the screen. m_polling keeps each start
 * paired with one stop across show, hide and destruction.
 */
#include "ui/settings/panes/GeneralSettings.h"

#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "input/HotkeyKeys.h"
#include "platform/SpeechModelDownload.h"
#include "system/LoginItem.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/ReachesScreen.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/GeneralSettingsPresentation.h"
#include "ui/settings/TranscriptionPresentation.h"
#include "ui/shared/Bindings.h"
#include "ui/shared/HotkeyRouteTexts.h"
#include "ui/shared/PermissionRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

GeneralSettings::GeneralSettings(AppSettings& settings, Permissions& permissions,
                                 const SpeechModelDownload& download, SettingsActions actions,
                                 QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_permissions(permissions)
    , m_download(download)
    , m_actions(std::move(actions)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    stack->addWidget(youCard());
    stack->addWidget(activationCard());
    stack->addWidget(appearanceCard());
    stack->addWidget(behaviourCard());
    stack->addWidget(permissionsCard());
}

GeneralSettings::~GeneralSettings() {
    // Without this, a pane destroyed while on screen would leave the permissions polling.
    setPolling(false);
}

// The permissions are re-read only while the pane is on screen: each read asks the desktop.
void GeneralSettings::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A show event does not always mean the pane reaches the screen, so polling starts only when
    // reachesScreen says it does.
    setPolling(reachesScreen(this));
}

void GeneralSettings::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    setPolling(false);
}

void GeneralSettings::setPolling(bool on) {
    // Repeated events with the same state do nothing. Show, show, hide gives one startPolling and
    // then one stopPolling.
    if (on == m_polling) return;
    m_polling = on;
    if (on)
        m_permissions.startPolling();
    else
        m_permissions.stopPolling();
}

SettingsCard* GeneralSettings::youCard() {
    AppSettings& s = m_settings;
    auto* card = new SettingsCard(QStringLiteral("Você"));
    card->add(new SettingRow(
        QStringLiteral("Seu nome"), QStringLiteral("Como a Nolvea te chama nas respostas"),
        Bindings::field(s, &AppSettings::userName, &AppSettings::setUserName,
                        &AppSettings::userNameChanged, AppSettings::suggestedName(), 180)));
    card->addDivider();
    auto* open = SiteButton::small(QStringLiteral("Abrir"));
    connect(open, &QAbstractButton::clicked, this, [this] {
        // When no onboarding action was given, the button stays enabled but its click does
        // nothing.
        if (m_actions.openOnboarding) m_actions.openOnboarding();
    });
    card->add(new SettingRow(QStringLiteral("Configuração inicial"),
                             QStringLiteral("Refaça as boas-vindas: nome, permissões, tecla, IA e "
                                            "Google"),
                             open));
    return card;
}

SettingsCard* GeneralSettings::activationCard() {
    AppSettings& s = m_settings;
    auto* card = new SettingsCard(QStringLiteral("Ativação"));
    // Labels and spoken names are built in the same order as keys, so index i in each list
    // describes keys[i].
    const std::vector<HotkeyChoice> keys{HotkeyChoice::fn, HotkeyChoice::rightOption,
                                         HotkeyChoice::rightCommand};
    QStringList keyLabels;
    QStringList keysSpoken;
    for (HotkeyChoice k : keys) {
        keyLabels << GeneralSettingsPresentation::hotkeyLabel(k);
        keysSpoken << HotkeyKeys::spoken(k);
    }
    // The running monitor follows the setting (the application listens to its change).
    card->add(new SettingRow(
        QStringLiteral("Tecla para falar"),
        QStringLiteral("Segure para ditar · com Ctrl para o agente · toque duplo para mãos livres"),
        Bindings::picker(s, keys, keyLabels, 180, &AppSettings::hotkey, &AppSettings::setHotkey,
                         &AppSettings::hotkeyChanged, keysSpoken)));
    // Where the desktop hands the key over, how to bind it there.
    const auto showRoute = [card, &permissions = m_permissions] {
        const QString how = HotkeyRouteTexts::howToBind(permissions.hotkeyBinding());
        // An empty text removes the footer instead of leaving a blank one.
        if (how.isEmpty())
            card->setFooter(std::nullopt);
        else
            card->setSelectableFooter(HotkeyRouteTexts::keepingCommandsWhole(how));
    };
    showRoute();
    // Granting permissions can change the desktop's hotkey binding, so the footer is recomputed on
    // each grant change. The card is the connection's context, so the connection ends with the
    // card.
    connect(&m_permissions, &Permissions::grantedChanged, card, showRoute);
    card->addDivider();
    auto* language = new QComboBox;
    language->setFixedWidth(180);
    const auto& languages = GeneralSettingsPresentation::languages();
    for (const auto& l : languages)
        language->addItem(l.label, l.identifier);
    auto showLanguage = [language, &s] {
        const QSignalBlocker block(language);
        // The blocker silences the combo while the stored locale is shown. If the identifier is
        // not in the list, findData gives -1 and nothing is selected.
        language->setCurrentIndex(language->findData(s.localeID()));
    };
    showLanguage();
    // activated fires only on a person's pick, so showLanguage setting the index never writes the
    // locale back.
    connect(language, &QComboBox::activated, &s,
            [language, &s](int i) { s.setLocaleID(language->itemData(i).toString()); });
    auto* languageRow = new SettingRow(QStringLiteral("Idioma da fala"), QString(), language);
    // The engine that will transcribe the language chosen (whisper where it has a model), and
    // the model it is fetching.
    auto showEngine = [languageRow, &s, &download = m_download] {
        languageRow->setDetail(TranscriptionPresentation::languageDetail(
            TranscriptionPresentation::engineFor(s.localeID()),
            TranscriptionPresentation::download(&download)));
    };
    showEngine();
    // A locale changed elsewhere updates both the selection and the engine detail. Each connection
    // ends with the widget its lambda touches.
    connect(&s, &AppSettings::localeIDChanged, language, showLanguage);
    connect(&s, &AppSettings::localeIDChanged, languageRow, showEngine);
    connect(&m_download, &SpeechModelDownload::changed, languageRow, showEngine);
    card->add(languageRow);
    return card;
}

SettingsCard* GeneralSettings::appearanceCard() {
    AppSettings& s = m_settings;
    auto* card = new SettingsCard(QStringLiteral("Aparência"),
                                  QStringLiteral("Passe o mouse sobre a ilha para digitar um "
                                                 "pedido ou ver as tarefas recentes."));
    std::vector<OverlayStyle> styles;
    QStringList labels;
    for (const auto& choice : GeneralSettingsPresentation::overlayChoices()) {
        // Styles and labels are pushed in parallel, so the segment at index i shows labels[i] and
        // stores styles[i].
        styles.push_back(choice.style);
        labels << choice.label;
    }
    // Screens here never have a camera notch.
    card->add(new SettingRow(
        QStringLiteral("Onde mostrar"), GeneralSettingsPresentation::notchDetail(false),
        Bindings::segmented(s, styles, labels, 220, &AppSettings::overlayStyle,
                            &AppSettings::setOverlayStyle, &AppSettings::overlayStyleChanged)));
    card->addDivider();
    card->add(new SettingRow(
        QStringLiteral("Histórico na borda esquerda"),
        QStringLiteral("Encoste o mouse na borda esquerda da tela e espere um instante"),
        Bindings::toggle(s, {.get = &AppSettings::historyDrawerEnabled,
                             .set = &AppSettings::setHistoryDrawerEnabled,
                             .changed = &AppSettings::historyDrawerEnabledChanged})));
    return card;
}

SettingsCard* GeneralSettings::behaviourCard() {
    AppSettings& s = m_settings;
    auto* card = new SettingsCard(QStringLiteral("Comportamento"));
    card->add(new SettingRow(QStringLiteral("Sons de feedback"),
                             QStringLiteral("Toques discretos ao começar e terminar"),
                             Bindings::toggle(s, {.get = &AppSettings::playSounds,
                                                  .set = &AppSettings::setPlaySounds,
                                                  .changed = &AppSettings::playSoundsChanged})));
    card->addDivider();
    m_launch = new SettingsSwitch;
    // The switch starts checked only when the login item's status is enabled; any other status
    // leaves it off.
    m_launch->setChecked(LoginItem::current().status() == LoginItem::Status::enabled);
    connect(m_launch, &SettingsSwitch::toggled, this, &GeneralSettings::launchAtLoginToggled);
    card->add(new SettingRow(QStringLiteral("Abrir ao iniciar sessão"), std::nullopt, m_launch));
    card->addDivider();
    auto* demo = SiteButton::small(QStringLiteral("Reproduzir"));
    if (m_actions.runDemo) {
        connect(demo, &QAbstractButton::clicked, this, [this] { m_actions.runDemo(); });
    } else {
        // Opened without the running application (previews): nothing to play on.
        demo->setEnabled(false);
        demo->setToolTip(QStringLiteral("Disponível com a Nolvea em execução"));
        // The accessible description repeats the tooltip, so the reason for the disabled button is
        // read aloud too.
        demo->setAccessibleDescription(demo->toolTip());
    }
    card->add(new SettingRow(QStringLiteral("Demonstração"),
                             QStringLiteral("Veja todas as animações da pílula sem gravar nada"),
                             demo));
    return card;
}

void GeneralSettings::launchAtLoginToggled(bool on) {
    const LoginItem item = LoginItem::current();
    // A successful register or unregister leaves the switch where the person put it; only a
    // failure goes on below.
    if (on ? item.registerItem() : item.unregisterItem()) return;
    // Back to what the session really has, without coming here again.
    const QSignalBlocker block(m_launch);
    // The status is read again after the failed call, so whatever the session reports then decides
    // the switch.
    m_launch->setChecked(item.status() == LoginItem::Status::enabled);
}

SettingsCard* GeneralSettings::permissionsCard() {
    m_permissionsCard = new SettingsCard(QStringLiteral("Permissões"));
    fillPermissions();
    // Each grant change rebuilds the whole card from scratch through fillPermissions.
    connect(&m_permissions, &Permissions::grantedChanged, this, &GeneralSettings::fillPermissions);
    return m_permissionsCard;
}

void GeneralSettings::fillPermissions() {
    QLayout* content = m_permissionsCard->contentLayout();
    // Taking index 0 until the layout is empty removes every row and every divider before the
    // rebuild.
    while (QLayoutItem* item = content->takeAt(0)) {
        // A button of the row may be the one whose click brought us here.
        if (QWidget* w = item->widget()) {
            // Hiding first makes the old row vanish at once, while deleting waits for the event
            // loop.
            w->hide();
            w->deleteLater();
        }
        // Only the layout item is freed here; its widget goes through deleteLater.
        delete item;
    }
    const auto& rows = PermissionRows::all();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        QWidget* trailing;
        // A granted permission shows a green check with "Permitido"; any other gets a primary
        // "Permitir" button.
        if (m_permissions.isGranted(row.kind)) {
            auto* granted = new QWidget;
            auto* h = new QHBoxLayout(granted);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(4);
            auto* icon = new QLabel;
            icon->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 13,
                                            Brand::verde(), devicePixelRatioF()));
            h->addWidget(icon);
            h->addWidget(SettingsText::label(QStringLiteral("Permitido"),
                                             SettingsText::systemFont(12, QFont::Medium),
                                             Brand::verde()));
            granted->setAccessibleName(QStringLiteral("Permitido"));
            trailing = granted;
        } else {
            auto* ask = SiteButton::small(QStringLiteral("Permitir"), SiteKit::Kind::primary);
            // Every button says "Permitir", so the description names which permission it asks for.
            ask->setAccessibleDescription(row.name);
            // The kind is copied into the lambda, so a click does not reach back into the rows
            // list.
            const PermissionKind kind = row.kind;
            connect(ask, &QAbstractButton::clicked, this,
                    [this, kind] { m_permissions.request(kind); });
            trailing = ask;
        }
        // Input monitoring's detail depends on how the desktop binds the hotkey. Every other row
        // must carry a purpose, since that optional is dereferenced without a check.
        const QString detail =
            row.kind == PermissionKind::inputMonitoring
                ? HotkeyRouteTexts::inputMonitoringDetail(m_permissions.hotkeyBinding())
                : *row.purpose;
        m_permissionsCard->add(new SettingRow(row.name, detail, trailing));
        // Dividers go only between rows: with four rows the card gets three, and none after the
        // last.
        if (i + 1 < rows.size()) m_permissionsCard->addDivider();
    }
}

} // namespace nolvea

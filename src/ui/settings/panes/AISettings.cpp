/*
 * Builds the AI pane from two cards: the provider card, whose rows are shown, hidden or created
 * according to AIPanePresentation::rows for the chosen provider, and the dictation card, which
 * holds the cleanup toggle and the connection test. Settings and AIStatus signals drive the show*
 * methods that bring the widgets into line. The model control is replaced by a text field or a
 * picker depending on whether the status lists any models. The test runs as a coroutine;
 * m_settingsRun is bumped by every change of provider, address, key or model, and a result from a
 * test begun under older settings is dropped. The test result line fades in and out through a
 * replace transition and a frame driver.
 */
#include "ui/settings/panes/AISettings.h"

#include "ai/AIStatus.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "support/Detached.h"
#include "support/Error.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ReachesScreen.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/ShimmerText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/shared/AIPanePresentation.h"
#include "ui/shared/AccountRow.h"
#include "ui/shared/Bindings.h"
#include "ui/shared/StatusDot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace nolvea {

// Both cards must be built before the show* calls below, because showProvider writes to both of
// them.
AISettings::AISettings(AppSettings& settings, AIStatus& status, Warmup& warmup, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_status(status)
    , m_warmup(warmup) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    stack->addWidget(providerCard());
    stack->addWidget(dictationCard());

    connect(&settings, &AppSettings::aiProviderChanged, this, &AISettings::providerChanged);
    connect(&settings, &AppSettings::serverURLChanged, this, &AISettings::settingsMoved);
    connect(&settings, &AppSettings::apiKeyChanged, this, &AISettings::settingsMoved);
    // A model change invalidates any running test and refreshes the model control before the new
    // model is warmed.
    connect(&settings, &AppSettings::modelChanged, this, [this] {
        settingsMoved();
        showModelControl();
        // The new model is warmed at once, even if a warm-up ran a moment ago.
        m_warmup.resetLastRun();
        m_warmup.cleanup();
        m_warmup.agent();
    });
    connect(&status, &AIStatus::connectionChanged, this, &AISettings::showStatus);
    connect(&status, &AIStatus::titleChanged, this, &AISettings::showStatus);
    connect(&status, &AIStatus::modelsChanged, this, &AISettings::showModelControl);
    connect(&status, &AIStatus::lastLatencyChanged, this, &AISettings::showTest);
    showProvider();
    showStatus();
    showModelControl();
    showTest();
}

AISettings::~AISettings() = default;

void AISettings::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A pane drawn for a picture shows the status as it stands.
    if (!e->spontaneous() && reachesScreen(this)) m_status.refresh();
}

SettingsCard* AISettings::providerCard() {
    m_providerCard = new SettingsCard(QStringLiteral("Provedor"), m_settings.aiProvider().note());
    buildProviderPicker();
    m_providerCard->addDivider();
    buildConnection();
    m_accountDivider = SettingsText::divider();
    m_providerCard->add(m_accountDivider);
    // The account row is made for the account providers only (it reads the tool at once).
    m_keyDivider = SettingsText::divider();
    m_providerCard->add(m_keyDivider);
    buildKeyRow();
    m_addressDivider = SettingsText::divider();
    m_providerCard->add(m_addressDivider);
    buildAddressRow();
    m_providerCard->addDivider();
    buildModelRow();
    return m_providerCard;
}

// The providers under their group headers, which cannot be chosen.
void AISettings::buildProviderPicker() {
    m_provider = new QComboBox;
    m_provider->setFixedWidth(240);
    m_provider->setAccessibleName(QStringLiteral("Provedor"));
    // The cast relies on QComboBox's default model being a QStandardItemModel, which lets each
    // header's flags and font be set.
    auto* items = qobject_cast<QStandardItemModel*>(m_provider->model());
    for (const auto& group : AIPanePresentation::providerGroups()) {
        m_provider->addItem(group.header);
        QStandardItem* header = items->item(items->rowCount() - 1);
        // With no flags the header can be neither selected nor enabled, so only providers can be
        // picked.
        header->setFlags(Qt::NoItemFlags);
        QFont f = header->font();
        f.setBold(true);
        header->setFont(f);
        for (AIProvider p : group.providers)
            m_provider->addItem(p.label(), int(AIProvider::Value(p)));
    }
    connect(m_provider, &QComboBox::activated, this, [this](int i) {
        const QVariant v = m_provider->itemData(i);
        // A row without data, that is a header, leaves the setting unchanged.
        if (v.isValid()) m_settings.setAiProvider(AIProvider::Value(v.toInt()));
    });
    m_localityRow = new SettingRow(QStringLiteral("IA"), QString(), m_provider);
    m_providerCard->add(m_localityRow);
}

// The connection's dot and title, and a button to check it again.
void AISettings::buildConnection() {
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    m_dot = new StatusDot(AIConnection::unknown);
    m_dot->setAccessibleName(QStringLiteral("Conexão"));
    h->addWidget(m_dot);
    m_title =
        SettingsText::label({}, SettingsText::systemFont(13, QFont::DemiBold), Brand::tinta());
    // The title is capped at two lines plus 2 px, so a long title cannot push the row's height
    // further.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
    h->addWidget(m_title, 1);
    auto* refresh = SiteButton::small(QStringLiteral("Atualizar"), SiteKit::Kind::secondary);
    connect(refresh, &QAbstractButton::clicked, this, [this] { m_status.refresh(); });
    h->addWidget(refresh);
    m_providerCard->add(line);
}

// The key with the link to get one, checked once the typing pauses, and why it was not saved.
void AISettings::buildKeyRow() {
    AppSettings& s = m_settings;
    auto* keyControls = new QWidget;
    auto* kv = new QVBoxLayout(keyControls);
    kv->setContentsMargins(0, 0, 0, 0);
    kv->setSpacing(4);
    auto* kh = new QHBoxLayout;
    kh->setContentsMargins(0, 0, 0, 0);
    kh->setSpacing(8);
    kv->addLayout(kh);
    m_keyLink = SettingsText::link(QStringLiteral("Obter chave"), QUrl(), 12);
    kh->addWidget(m_keyLink);
    m_key = Bindings::field(s, &AppSettings::apiKey, &AppSettings::setApiKey,
                            &AppSettings::apiKeyChanged, QStringLiteral("Cole a chave aqui"), 240);
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setAccessibleName(QStringLiteral("Chave de API"));
    kh->addWidget(m_key);
    // Return drops the pending pause timer and checks at once, so the key is not checked twice.
    connect(m_key, &QLineEdit::returnPressed, this, [this] {
        m_keyPause.reset();
        m_status.refresh();
    });
    connect(m_key, &QLineEdit::textEdited, this, [this] {
        QPointer<AISettings> self(this);
        // Each edit stores a new timer handle in m_keyPause, replacing the previous one; the
        // QPointer keeps the timer from reaching a destroyed pane.
        m_keyPause = Clock::shared().schedule(kKeyPause, false, [self] {
            if (self) self->m_status.refresh();
        });
    });
    m_keyError = SettingsText::label({}, SettingsText::systemFont(11), Brand::erro());
    m_keyError->setAccessibleName(QStringLiteral("Erro da chave de API"));
    m_keyError->setWordWrap(true);
    m_keyError->setMaximumWidth(320);
    m_keyError->setAlignment(Qt::AlignRight);
    kv->addWidget(m_keyError, 0, Qt::AlignRight);
    connect(&s, &AppSettings::apiKeyErrorChanged, this, &AISettings::showKeyError);
    showKeyError();
    m_keyRow = new SettingRow(QStringLiteral("Chave de API"), QString(), keyControls);
    m_providerCard->add(m_keyRow);
}

// The server's address, checked on Return.
void AISettings::buildAddressRow() {
    m_address = Bindings::field(m_settings, &AppSettings::serverURL, &AppSettings::setServerURL,
                                &AppSettings::serverURLChanged, QString(), 240);
    m_address->setAccessibleName(QStringLiteral("Endereço"));
    connect(m_address, &QLineEdit::returnPressed, this, [this] { m_status.refresh(); });
    // Another server runs where its address points.
    connect(&m_settings, &AppSettings::serverURLChanged, this, [this] {
        const AIProvider p = m_settings.aiProvider();
        m_localityRow->setDetail(
            AIPanePresentation::rows(p, m_settings.serverURL()).localityDetail);
    });
    m_addressRow = new SettingRow(QStringLiteral("Endereço"), QString(), m_address);
    m_providerCard->add(m_addressRow);
}

// The row that holds the model's field or picker, whichever the server allows.
void AISettings::buildModelRow() {
    auto* modelHolder = new QWidget;
    modelHolder->setAccessibleName(QStringLiteral("Modelo"));
    m_modelHolder = new QHBoxLayout(modelHolder);
    m_modelHolder->setContentsMargins(0, 0, 0, 0);
    m_providerCard->add(new SettingRow(QStringLiteral("Modelo"),
                                       QStringLiteral("Usado na limpeza, na edição e no agente"),
                                       modelHolder));
}

SettingsCard* AISettings::dictationCard() {
    AppSettings& s = m_settings;
    m_dictationCard = new SettingsCard(QStringLiteral("Ditado"));
    m_dictationCard->add(
        new SettingRow(QStringLiteral("Refinar o ditado com IA"),
                       QStringLiteral("Tira vícios de fala, aplica autocorreções e pontua"),
                       Bindings::toggle(s, {.get = &AppSettings::aiCleanupEnabled,
                                            .set = &AppSettings::setAiCleanupEnabled,
                                            .changed = &AppSettings::aiCleanupEnabledChanged})));
    m_dictationCard->addDivider();
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    m_test = SiteButton::small(QStringLiteral("Testar agora"), SiteKit::Kind::primary);
    connect(m_test, &QAbstractButton::clicked, this, &AISettings::runTest);
    h->addWidget(m_test);
    m_latency =
        SettingsText::label({}, SettingsText::systemFont(12, QFont::Normal, true), Brand::suave());
    m_latency->setAccessibleName(QStringLiteral("Tempo do último teste"));
    h->addWidget(m_latency);
    h->addStretch(1);
    m_dictationCard->add(line);
    m_shimmer = new ShimmerText(QStringLiteral("Pedindo ao modelo para limpar uma frase de teste…"),
                                SettingsText::systemFont(13, QFont::Medium), Brand::roxo());
    m_shimmer->setAccessibleName(
        QStringLiteral("Pedindo ao modelo para limpar uma frase de teste…"));
    m_dictationCard->add(m_shimmer);
    m_output = SettingsText::label({}, SettingsText::systemFont(13), Brand::tinta());
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Read by what it says, once.
    m_output->setAccessibleDescription(QStringLiteral("Resultado do teste"));
    m_output->hide();
    m_dictationCard->add(m_output);
    m_outputChange = new ReplaceTransition(m_output, Theme::gentle(), &Transitions::blurReplace);
    // While the transition runs the driver returns true to keep receiving frames; once it ends, a
    // line left empty is hidden and the driver stops.
    m_outputLeave = new FrameDriver(m_output, [this](double) {
        if (m_outputChange->isRunning()) return true;
        if (m_output->text().isEmpty()) m_output->hide();
        return false;
    });
    return m_dictationCard;
}

// A new provider invalidates the running test and its stored output, cancels a pending key check
// and resets the warm-up before the rows are rebuilt.
void AISettings::providerChanged() {
    settingsMoved();
    m_testOutput.reset();
    m_keyPause.reset();
    m_warmup.resetLastRun();
    showProvider();
    showTest();
    // The provider's own address, model and key are loaded right after this signal.
    QPointer<AISettings> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->m_status.refresh();
        },
        Qt::QueuedConnection);
}

void AISettings::settingsMoved() {
    // Read by test() when it starts and again when it ends; a difference means the settings
    // changed in between.
    ++m_settingsRun;
}

void AISettings::showProvider() {
    const AIProvider p = m_settings.aiProvider();
    const auto rows = AIPanePresentation::rows(p, m_settings.serverURL());
    {
        const QSignalBlocker block(m_provider);
        // Selects the current provider without letting this programmatic change signal back.
        m_provider->setCurrentIndex(m_provider->findData(int(AIProvider::Value(p))));
    }
    m_providerCard->setFooter(p.note());
    m_localityRow->setDetail(rows.localityDetail);
    m_accountDivider->setVisible(rows.account);
    // The account row exists only while the provider needs it: it is created the first time,
    // retargeted on later changes and deleted when an account-less provider is chosen.
    if (rows.account) {
        if (!m_account) {
            m_account = new AccountRow(p, [&status = m_status] { status.refresh(); });
            auto* layout = m_providerCard->contentLayout();
            layout->insertWidget(layout->indexOf(m_accountDivider) + 1, m_account);
        } else {
            m_account->setProvider(p);
        }
    } else if (m_account) {
        delete m_account;
        m_account = nullptr;
    }
    m_keyDivider->setVisible(rows.key);
    m_keyRow->setVisible(rows.key);
    m_keyRow->setDetail(rows.keyDetail);
    m_keyLink->setVisible(rows.keyLink);
    if (rows.keyLink) SettingsText::setLink(m_keyLink, QStringLiteral("Obter chave"), p.keyPage());
    m_addressDivider->setVisible(rows.address);
    m_addressRow->setVisible(rows.address);
    m_addressRow->setDetail(rows.addressDetail);
    m_address->setPlaceholderText(rows.addressPlaceholder);
    m_dictationCard->setFooter(AIPanePresentation::dictationFooter(p));
}

void AISettings::showKeyError() {
    const auto& error = m_settings.apiKeyError();
    m_keyError->setText(error ? AIPanePresentation::unsavedKeyText(*error) : QString());
    m_keyError->setVisible(error.has_value());
}

void AISettings::showStatus() {
    const AIStatus& status = m_status;
    m_dot->setConnection(status.connection());
    m_title->setText(status.title());
    m_title->setAccessibleName(status.title());
}

void AISettings::showModelControl() {
    AppSettings& s = m_settings;
    const QStringList models = m_status.models();
    // With no models and a field already in place, the same field is kept and only its text is
    // synced, so typing in it is not interrupted.
    if (models.isEmpty()) {
        if (auto* field = qobject_cast<QLineEdit*>(m_modelControl)) {
            if (field->text() != s.model()) field->setText(s.model());
            return;
        }
    }
    if (m_modelControl) {
        m_modelControl->hide();
        // deleteLater is needed because this can run inside the control's own signal: the picker's
        // activated calls setModel, which emits modelChanged, which calls this method.
        m_modelControl->deleteLater();
        m_modelControl = nullptr;
    }
    if (models.isEmpty()) {
        auto* field = new QLineEdit;
        field->setFixedWidth(240);
        field->setPlaceholderText(QStringLiteral("Nome do modelo"));
        field->setText(s.model());
        field->setAccessibleName(QStringLiteral("Modelo"));
        // textEdited fires only for typing, so the setText calls above do not write back to the
        // settings.
        connect(field, &QLineEdit::textEdited, &s, &AppSettings::setModel);
        m_modelControl = field;
    } else {
        auto* box = new QComboBox;
        box->setFixedWidth(240);
        box->setAccessibleName(QStringLiteral("Modelo"));
        for (const auto& entry : AIPanePresentation::modelEntries(models, s.model()))
            box->addItem(entry.label, entry.value);
        // A stored model that is not among the entries leaves the picker with no current item.
        box->setCurrentIndex(box->findData(s.model()));
        connect(box, &QComboBox::activated, this,
                [&s, box](int i) { s.setModel(box->itemData(i).toString()); });
        m_modelControl = box;
    }
    m_modelHolder->addWidget(m_modelControl);
}

void AISettings::showTest() {
    m_test->setText(m_testing ? QStringLiteral("Testando…") : QStringLiteral("Testar agora"));
    m_test->setAccessibleName(m_test->text());
    m_test->setWorking(m_testing);
    const auto latency = m_status.lastLatency();
    // The latency of the last test is hidden while a new test runs.
    m_latency->setVisible(latency.has_value() && !m_testing);
    if (latency) m_latency->setText(AIPanePresentation::latencyText(*latency));
    m_shimmer->setVisible(m_testing);
    // During a test nullopt becomes an empty text, which sends the previous result out.
    showOutput(m_testing ? std::nullopt : m_testOutput);
}

void AISettings::showOutput(const std::optional<QString>& output) {
    const QString text = output.value_or(QString());
    // An empty line is a result on its way out.
    const bool shown = !m_output->isHidden() && !m_output->text().isEmpty();
    // Nothing changes if both visibility and text already match; for example, a hidden empty line
    // asked to show nothing returns here.
    if (shown == !text.isEmpty() && m_output->text() == text) return;
    // Coming in, it replaces an empty line: there is nothing to see leave.
    if (m_output->isHidden()) {
        m_output->clear();
        m_output->show();
    }
    m_outputChange->aboutToChange();
    m_output->setText(text);
    // New text is now showing; the rest handles only removal.
    if (!text.isEmpty()) return;
    // The line stays, empty, while the old text leaves from it: frames come only to what
    // is shown.
    if (m_outputChange->isRunning())
        m_outputLeave->kick();
    else
        m_output->hide();
}

void AISettings::runTest() {
    // Only one test runs at a time; the flag is cleared when test() finishes.
    if (m_testing) return;
    m_testing = true;
    showTest();
    detach(test(), QStringLiteral("Teste da conexão"));
}

QCoro::Task<> AISettings::test() {
    QPointer<AISettings> self(this);
    // Records the run counter at the start so the result can be checked against later settings
    // changes.
    const quint64 run = m_settingsRun;
    AIStatus& status = m_status;
    std::optional<QString> output;
    try {
        // A failure is turned into text and shown in the same output line as a successful result.
        output = AIPanePresentation::quoted(co_await status.testCleanup());
    } catch (const std::exception& e) {
        output = describe(e);
    }
    // The pane may have been destroyed during the await, so after it members are reached only
    // through `self`.
    if (!self) co_return;
    self->m_testing = false;
    // A test of settings the person has since left says nothing about the current ones.
    if (run == self->m_settingsRun) self->m_testOutput = output;
    self->showTest();
}

} // namespace nolvea

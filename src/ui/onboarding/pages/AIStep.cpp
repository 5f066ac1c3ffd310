/*
 * Builds and drives the AI choice page: a row of family tiles, then a card holding the chosen
 * family's provider chips, the search or count of local servers, the provider's fields, the
 * connection line and a clean-up test. The constructor lays these sections out once. Chips, fields
 * and the model control are torn down and built again when the settings or status service report a
 * change, and render then sets labels, visibility, focus and tab order from the current settings,
 * status and page state. The local server scan and the test run as coroutines, and each carries a
 * run number so that only the newest one still relevant writes its result.
 */
#include "ui/onboarding/pages/AIStep.h"

#include "ai/AIStatus.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "support/Detached.h"
#include "support/Error.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/SpringValue.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/paint/Folha.h"
#include "ui/kit/paint/Regua.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/onboarding/Badge.h"
#include "ui/onboarding/FamilyTile.h"
#include "ui/onboarding/LocalServerScan.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingSymbolLabel.h"
#include "ui/shared/AIPanePresentation.h"
#include "ui/shared/AccountRow.h"
#include "ui/shared/StatusDot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace nolvea {

using AIStepRules::Family;

namespace {

// A provider chip: ink when chosen, a faint wash otherwise, a green dot when found. A server
// found while the chip is on screen widens it and fades its dot in.
class Chip : public QAbstractButton {
public:
    static constexpr double kDot = 12; // the dot and the space before it

    // The found value starts at its end state with no animation, so a chip built after a scan
    // shows its dot at once; only a later setFound springs it.
    Chip(AIProvider provider, bool selected, bool found, QWidget* parent)
        : QAbstractButton(parent)
        , m_provider(provider)
        , m_selected(selected)
        , m_found(found ? 1 : 0) {
        setText(provider.chipName());
        setAccessibleName(text());
        // One provider of the family: read as radio buttons, the chosen one checked. A chip
        // is built again when the choice changes, so the click never checks it by itself.
        setCheckable(true);
        setAutoExclusive(true);
        setChecked(selected);
        setFont(OnboardingFonts::brand(13, OnboardingFonts::Weight::semibold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // On each frame the spring is stepped and the layout is asked for the new width; the
        // callback returns whether the spring still moves.
        m_driver = new FrameDriver(this, [this](double dt) {
            const bool moving = m_found.advance(dt);
            updateGeometry();
            return moving;
        });
    }

    AIProvider provider() const { return m_provider; }
    // Used while the chosen provider stays in the same family, so the chip and its keyboard focus
    // are kept instead of being built again.
    void setSelected(bool selected) {
        m_selected = selected;
        setChecked(selected);
        update();
    }
    double foundShown() const { return m_found.value(); }
    // Springs the dot's weight toward 1 or 0; updateGeometry here and on each frame lets the row
    // give the chip its growing or shrinking width.
    void setFound(bool found) {
        m_driver->animate(m_found, found ? 1 : 0, Theme::snappy());
        updateGeometry();
        update();
    }

    // The label's width, 12 on each side, and up to 12 more for the dot scaled by how far it has
    // faded in: a 40 px label with the dot half in gives 40 + 24 + 6 = 70. The height is the
    // font's line plus 14.
    QSize sizeHint() const override {
        const QFontMetricsF m(font());
        const double w = m.horizontalAdvance(text()) + 24 + kDot * dot();
        return {int(std::ceil(w)), int(std::ceil(m.height() + 14))};
    }

protected:
    // Empty, so a click leaves the check state to setSelected; the clicked signal still reaches
    // select.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), 7, 7);
        // A selected chip is solid ink with white text; the others get a faint ink wash with
        // secondary ink text.
        p.fillPath(shape, m_selected ? Brand::tinta() : Brand::withOpacity(Brand::tinta(), 0.055));
        p.setPen(m_selected ? QColor(Qt::white) : Brand::tinta2());
        p.setFont(font());
        // The dot is placed from this box's right edge, so it sits 6 px after the text whatever
        // the label's length.
        const QRectF text(12, 0, QFontMetricsF(font()).horizontalAdvance(this->text()), height());
        p.drawText(text.adjusted(0, 0, 1, 0), Qt::AlignVCenter | Qt::AlignLeft, this->text());
        if (const double dot = this->dot(); dot > 0) {
            p.setOpacity(dot);
            p.setPen(Qt::NoPen);
            p.setBrush(Brand::verde());
            // A 6 px circle centred on the chip's middle, drawn at the dot's own opacity.
            p.drawEllipse(QRectF(text.right() + 6, height() / 2.0 - 3, 6, 6));
        }
    }

private:
    // Held within 0 to 1 whatever the spring reports, since both the chip's width and the dot's
    // opacity use it.
    double dot() const { return std::clamp(m_found.value(), 0.0, 1.0); }

    AIProvider m_provider;
    bool m_selected;
    SpringValue m_found;
    FrameDriver* m_driver;
};

QFont brand13() {
    return OnboardingFonts::brand(13, OnboardingFonts::Weight::regular);
}

} // namespace

// The order matters: buildCard makes the chip row and the fields layout that buildChips and
// buildFields fill, and render reads all of them, including the chips and fields that orderTabs
// walks.
AIStep::AIStep(AppSettings& settings, AIStatus& status, Warmup& warmup, UserDefaults& defaults,
               QWidget* parent)
    : OnboardingPage(parent)
    , m_settings(settings)
    , m_status(status)
    , m_warmup(warmup)
    , m_defaults(defaults) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildTitle(QStringLiteral("Escolha a IA"),
                                 QStringLiteral("Ela limpa o seu ditado e executa as tarefas. "
                                                "Dá para trocar quando quiser em Ajustes › IA.")));
    layout->addWidget(buildTiles());
    QWidget* card = buildCard();
    layout->addWidget(card);
    layout->addStretch(1);
    // Another provider: the card's old look fades as the new one comes.
    m_providerChange = new ReplaceTransition(
        card, Theme::gentle(), [](double p) { return Pose{.opacity = std::clamp(p, 0.0, 1.0)}; });
    // Connected before the first render, so from here on a settings or status change rebuilds what
    // depends on it.
    watchServices();
    buildChips();
    buildFields();
    render();
}

// The tiles have a row of their own: the radio buttons under one parent are one group, and the
// chips below are another.
QWidget* AIStep::buildTiles() {
    auto* row = new QWidget(this);
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    // Each tile's click goes through choose, which can come back with no provider, and then the
    // click changes nothing.
    for (const AIStepRules::FamilyRow& family : AIStepRules::families()) {
        const Family f = family.family;
        auto* tile = new FamilyTile(f, row);
        connect(tile, &QAbstractButton::clicked, this, [this, f] { choose(f); });
        m_tiles.push_back(tile);
        tiles->addWidget(tile);
    }
    return row;
}

// The chosen provider's card: its chips and what the scan found, its fields, the connection
// line and the test's line.
QWidget* AIStep::buildCard() {
    auto* card = new Folha(16, 14, false, this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addLayout(buildScanRow(card));
    m_note = OnboardingFonts::label({}, brand13(), Brand::suave(), card);
    column->addWidget(m_note);
    column->addWidget(new Regua(false, card));
    // Left empty here: buildFields adds a new fields widget to it each time the provider changes.
    m_fieldsLayout = new QVBoxLayout;
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_fieldsLayout);
    column->addLayout(buildStatusRow(card));
    column->addWidget(buildTestLine(card));
    return card;
}

// The provider chips, and at the row's end the search, then the count of servers found.
QHBoxLayout* AIStep::buildScanRow(QWidget* card) {
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    // Stretch first, then the indicator: the chips, later inserted at index 0, stay on the left
    // and the indicator stays pinned right.
    m_chipRow->addStretch(1);
    m_indicator = new QWidget(card);
    // Its picture, fading out over the card, is taken on the card's own ground.
    QPalette ground = m_indicator->palette();
    ground.setColor(QPalette::Window, Brand::folha());
    m_indicator->setPalette(ground);
    auto* indicator = new QHBoxLayout(m_indicator);
    indicator->setContentsMargins(0, 0, 0, 0);
    indicator->setSpacing(0);
    m_searching = OnboardingFonts::label(
        QStringLiteral("Procurando neste computador…"),
        OnboardingFonts::brand(12, OnboardingFonts::Weight::regular), Brand::suave(), m_indicator);
    m_searching->setWordWrap(false);
    indicator->addWidget(m_searching);
    // The count badge shares the indicator with the search label; render's conditions show at most
    // one of the two.
    m_found = new Badge(QString(), Brand::verde(), m_indicator, QStringLiteral("checkmark"));
    indicator->addWidget(m_found);
    m_chipRow->addWidget(m_indicator);
    // What a scan found comes in on the snappy spring: the search fades into the count.
    m_serversChange = new ReplaceTransition(m_indicator, Theme::snappy(), [](double p) {
        return Pose{.opacity = std::clamp(p, 0.0, 1.0)};
    });
    return m_chipRow;
}

// The connection's dot and words, with "Tentar de novo" and "Testar".
QHBoxLayout* AIStep::buildStatusRow(QWidget* card) {
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(12);
    m_dot = new StatusDot(m_status.connection(), card);
    statusRow->addWidget(m_dot);
    m_statusTitle = new MorphingLabel(card);
    m_statusTitle->setWordWrap(true);
    m_statusTitle->setFont(OnboardingFonts::brand(14, OnboardingFonts::Weight::semibold));
    QPalette titleInk = m_statusTitle->palette();
    titleInk.setColor(QPalette::WindowText, Brand::tinta());
    m_statusTitle->setPalette(titleInk);
    statusRow->addWidget(m_statusTitle, 1);
    m_retry = SiteButton::small(QStringLiteral("Tentar de novo"));
    m_retry->setParent(card);
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_status.refresh(); });
    statusRow->addWidget(m_retry);
    m_testButton = SiteButton::small(QStringLiteral("Testar"));
    m_testButton->setParent(card);
    connect(m_testButton, &QAbstractButton::clicked, this, &AIStep::test);
    statusRow->addWidget(m_testButton);
    return statusRow;
}

// The test's line: the request under way or its result, one blurring into the other.
QWidget* AIStep::buildTestLine(QWidget* card) {
    auto* outcome = new QWidget(card);
    auto* outcomeColumn = new QVBoxLayout(outcome);
    outcomeColumn->setContentsMargins(0, 0, 0, 0);
    m_progress =
        OnboardingFonts::label(QStringLiteral("Pedindo ao modelo para limpar uma frase…"),
                               OnboardingFonts::system(13, QFont::Medium), Brand::roxo(), outcome);
    outcomeColumn->addWidget(m_progress);
    // Starts with the success seal and no text; render swaps in the error triangle and colour when
    // the test failed.
    m_result = new OnboardingSymbolLabel(QStringLiteral("checkmark.seal.fill"), Brand::verde(), {},
                                         {.font = brand13(),
                                          .color = Brand::tinta2(),
                                          .symbolSide = 14,
                                          .spacing = 8,
                                          .alignTop = true},
                                         outcome);
    m_result->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcomeColumn->addWidget(m_result);
    m_outcomeChange = new ReplaceTransition(outcome, Theme::gentle(), Transitions::blurReplace);
    return outcome;
}

void AIStep::watchServices() {
    // aboutToChange runs before the rebuild, while the card still shows the old provider.
    connect(&m_settings, &AppSettings::aiProviderChanged, this, [this] {
        m_providerChange->aboutToChange();
        showChosenChip();
        buildFields();
        render();
    });
    connect(&m_settings, &AppSettings::modelChanged, this, [this] {
        // A new model is warmed for dictation and the agent at once.
        m_warmup.resetLastRun();
        m_warmup.cleanup();
        m_warmup.agent();
        render();
    });
    connect(&m_settings, &AppSettings::apiKeyChanged, this, [this] {
        if (m_settings.aiProvider().needsKey()) m_status.refresh();
    });
    // A new model list may leave out the saved model, so pickModelIfNeeded may set another before
    // the control is built again from the list.
    connect(&m_status, &AIStatus::modelsChanged, this, [this] {
        pickModelIfNeeded();
        buildModelControl();
        render();
    });
    connect(&m_status, &AIStatus::connectionChanged, this, &AIStep::render);
    connect(&m_status, &AIStatus::titleChanged, this, &AIStep::render);
}

AIStep::~AIStep() {
    leaveScreen();
}

// Zero for a provider with no chip, as for any provider outside the chosen family.
double AIStep::chipFoundShown(AIProvider provider) const {
    for (const Chip* chip : m_chips->findChildren<Chip*>())
        if (chip->provider() == provider) return chip->foundShown();
    return 0;
}

QString AIStep::statusTitle() const {
    return AIStepRules::statusTitle(m_status.connection(), m_status.title(), m_settings.model(),
                                    m_status.models());
}

// The rules weigh the family against the current provider and what the scan detected; an empty
// answer leaves the provider as it is.
void AIStep::choose(Family family) {
    if (auto p = AIStepRules::choose(family, m_settings.aiProvider(), m_detected)) select(*p);
}

// Counted so that a scan finishing later sees the person chose and makes no automatic switch.
void AIStep::select(AIProvider provider) {
    ++m_choices;
    setProvider(provider);
}

void AIStep::setProvider(AIProvider provider) {
    // Choosing the current provider again keeps the test result, the warmup and the status as they
    // are.
    if (provider == m_settings.aiProvider()) return;
    // A result from the old provider no longer applies to the new one.
    m_testResult.reset();
    m_settings.setAiProvider(provider);
    m_warmup.resetLastRun();
    m_status.refresh();
    render();
}

// With no model from the rules the saved model stays untouched.
void AIStep::pickModelIfNeeded() {
    if (auto m =
            AIStepRules::pickModel(m_settings.aiProvider(), m_settings.model(), m_status.models()))
        m_settings.setModel(*m);
}

// Each time the page comes on screen a new scan starts; its run number makes any earlier scan
// still waiting drop its result.
void AIStep::appear() {
    detach(scan(), QStringLiteral("Busca de servidores locais"));
}

void AIStep::disappear() {
    // A scan or test still running finds the page gone and writes nothing.
    ++m_scanRun;
}

QCoro::Task<> AIStep::scan() {
    // Taken before the await and checked again once the servers answer: the run number, the
    // person's count of choices and the provider.
    const quint64 run = ++m_scanRun;
    const quint64 choices = m_choices;
    const AIProvider before = m_settings.aiProvider();
    m_scanning = true;
    render();
    m_status.refresh();
    // The page may be destroyed while the scan waits; the guard is tested before any member is
    // touched after the await.
    QPointer<AIStep> self(this);
    AIStepRules::Detected found = co_await scanLocalServers(m_defaults);
    // Dropped without scanFinished if the page went away, left the screen, or a newer scan or
    // disappear moved the run number on.
    if (!self || !self->isOnScreen() || self->m_scanRun != run) co_return;
    // Only the local family shows what the scan found.
    if (m_settings.aiProvider().family() == Family::local) m_serversChange->aboutToChange();
    m_detected = std::move(found);
    m_scanning = false;
    // Chips already on screen spring their dot in or out instead of being built again.
    for (Chip* chip : m_chips->findChildren<Chip*>())
        chip->setFound(m_detected.contains(chip->provider()));
    render();
    // Never over a provider the person picked meanwhile.
    if (m_choices == choices && m_settings.aiProvider() == before)
        if (auto p = AIStepRules::automaticSwitch(m_settings.hasCompletedOnboarding(),
                                                  m_status.connection(), before, m_detected))
            setProvider(*p);
    Q_EMIT scanFinished();
}

void AIStep::test() {
    // No test without a model name, and a click while a test runs is ignored.
    if (m_testing || m_settings.model().isEmpty()) return;
    m_testing = true;
    m_testResult.reset();
    render();
    // The number, raised before the call, marks this test as the newest; an older test that
    // finishes later sees a different number and drops its result.
    detach(runTest(++m_testRun), QStringLiteral("Teste de limpeza"));
}

QCoro::Task<> AIStep::runTest(quint64 run) {
    QPointer<AIStep> self(this);
    std::optional<QString> cleaned, error;
    try {
        cleaned = co_await m_status.testCleanup();
    } catch (const std::exception& e) {
        // An Error gives its own message; any other exception falls back to what().
        const auto* described = dynamic_cast<const Error*>(&e);
        error = described ? described->message() : QString::fromUtf8(e.what());
    }
    // Only the newest test of a page still there writes its result.
    if (!self || run != m_testRun) co_return;
    m_testing = false;
    m_testFailed = !cleaned;
    // The failure flag follows whether a cleaned phrase came back; on success the phrase and the
    // last latency make the line, otherwise the error text is shown.
    m_testResult = cleaned ? AIStepRules::testResult(*cleaned, m_status.lastLatency()) : *error;
    render();
    Q_EMIT testFinished();
}

void AIStep::buildChips() {
    if (m_chips) {
        // Out of the layout at once, not when it is deleted: the new rows take its place.
        m_chips->hide();
        m_chips->deleteLater();
    }
    m_chips = new QWidget(this);
    auto* row = new QHBoxLayout(m_chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const AIProvider current = m_settings.aiProvider();
    for (AIProvider p : AIProvider::inFamily(current.family())) {
        // A chip's dot starts from what the last scan found, with no fade.
        auto* chip = new Chip(p, p == current, m_detected.contains(p), m_chips);
        connect(chip, &QAbstractButton::clicked, this, [this, p] { select(p); });
        row->addWidget(chip);
    }
    m_chipRow->insertWidget(0, m_chips);
}

// Within one family the chips stay, the chosen one marked: one chosen by an arrow keeps the
// keyboard. Another family brings its own chips.
void AIStep::showChosenChip() {
    const AIProvider current = m_settings.aiProvider();
    const QList<Chip*> chips = m_chips->findChildren<Chip*>(Qt::FindDirectChildrenOnly);
    const bool sameFamily = std::ranges::any_of(
        chips, [current](const Chip* chip) { return chip->provider() == current; });
    if (!sameFamily) {
        buildChips();
        return;
    }
    for (Chip* chip : chips)
        chip->setSelected(chip->provider() == current);
}

void AIStep::buildFields() {
    if (m_fields) {
        m_fields->hide();
        m_fields->deleteLater();
    }
    m_fields = new QWidget(this);
    auto* column = new QVBoxLayout(m_fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    const AIProvider provider = m_settings.aiProvider();
    // The two account providers get a sign-in row, whose callback asks the status service again.
    if (provider == AIProvider::claudeAccount || provider == AIProvider::chatgptAccount)
        column->addWidget(new AccountRow(
            provider, [this] { m_status.refresh(); }, m_fields));
    if (provider.needsKey()) {
        auto* trailing = new QWidget(m_fields);
        auto* h = new QHBoxLayout(trailing);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // The link to get a key appears only when the rules give its words and the provider has a
        // page to open.
        if (auto text = AIStepRules::keyLinkText(provider); text && !provider.keyPage().isEmpty()) {
            auto* link = SiteButton::small(*text, SiteKit::Kind::quiet);
            link->setSymbol(QStringLiteral("arrow.up.forward"));
            link->setParent(trailing);
            connect(link, &QAbstractButton::clicked, this,
                    [url = provider.keyPage()] { QDesktopServices::openUrl(url); });
            h->addWidget(link);
        }
        auto* key = new QLineEdit(m_settings.apiKey(), trailing);
        key->setEchoMode(QLineEdit::Password);
        key->setPlaceholderText(QStringLiteral("Cole a chave aqui"));
        key->setAccessibleName(QStringLiteral("Chave de API"));
        key->setFixedWidth(220);
        // Saved on each edit; the apiKeyChanged handler then refreshes the status, and only for
        // providers that need a key.
        connect(key, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_settings.setApiKey(text); });
        h->addWidget(key);
        column->addWidget(new SettingRow(QStringLiteral("Chave de API"),
                                         QStringLiteral("Guardada só no seu computador"), trailing,
                                         m_fields));
    }
    if (provider == AIProvider::custom) {
        // Starts from the saved address, with the provider's default shown as placeholder while it
        // is empty.
        auto* address = new QLineEdit(m_settings.serverURL(), m_fields);
        address->setPlaceholderText(provider.defaultServerURL());
        address->setAccessibleName(QStringLiteral("Endereço"));
        address->setFixedWidth(240);
        connect(address, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_settings.setServerURL(text); });
        connect(address, &QLineEdit::returnPressed, this, [this] { m_status.refresh(); });
        // A changed address is checked on Return (or "Tentar de novo"), not as it is typed.
        column->addWidget(new SettingRow(QStringLiteral("Endereço"),
                                         QStringLiteral("API compatível com OpenAI · ⏎ verifica"),
                                         address, m_fields));
    }
    auto* slot = new QWidget(m_fields);
    m_modelSlot = new QHBoxLayout(slot);
    m_modelSlot->setContentsMargins(0, 0, 0, 0);
    // The old control lives inside the old fields widget and goes with it, so it is forgotten here
    // rather than deleted twice, and its focus is not carried over.
    m_modelControl = nullptr;
    auto* row = new SettingRow(QStringLiteral("Modelo"), QString(), slot, m_fields);
    // Kept so render can set the model row's detail on each pass.
    m_modelDetail = row->detailLabel();
    column->addWidget(row);
    m_fieldsLayout->addWidget(m_fields);
    buildModelControl();
}

void AIStep::buildModelControl() {
    // Nothing to fill until the first buildFields has made the slot.
    if (!m_modelSlot) return;
    // The keyboard in the old control goes on in the new one, not to whatever follows it.
    const bool hadKeyboard = m_modelControl && m_modelControl->hasFocus();
    if (m_modelControl) {
        m_modelControl->hide();
        m_modelControl->deleteLater();
    }
    const QStringList models = m_status.models();
    QWidget* parent = m_modelSlot->parentWidget();
    // A known list of models gives a picker; with no list the model name is typed freely.
    if (!models.isEmpty()) {
        auto* picker = new QComboBox(parent);
        for (const auto& entry : AIPanePresentation::modelEntries(models, m_settings.model()))
            picker->addItem(entry.label, entry.value);
        // A saved model missing from the entries gives -1, leaving the picker with nothing shown
        // as chosen.
        picker->setCurrentIndex(picker->findData(m_settings.model()));
        // activated fires only on the person's pick, so filling the list and setting the index
        // above never write the setting.
        connect(picker, &QComboBox::activated, this,
                [this, picker](int i) { m_settings.setModel(picker->itemData(i).toString()); });
        m_modelControl = picker;
    } else {
        auto* field = new QLineEdit(m_settings.model(), parent);
        field->setPlaceholderText(QStringLiteral("Nome do modelo"));
        connect(field, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_settings.setModel(text); });
        m_modelControl = field;
    }
    m_modelControl->setAccessibleName(QStringLiteral("Modelo"));
    m_modelControl->setFixedWidth(240);
    m_modelSlot->addWidget(m_modelControl);
    if (hadKeyboard) m_modelControl->setFocus(Qt::OtherFocusReason);
}

void AIStep::orderTabs() {
    // Tiles, then chips, then each tab stop inside the fields, then retry and test; neighbours are
    // chained, so with stops a, b, c Tab goes from a to b and from b to c.
    QList<QWidget*> stops(m_tiles.begin(), m_tiles.end());
    for (Chip* chip : m_chips->findChildren<Chip*>())
        stops.append(chip);
    for (QWidget* w : m_fields->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) stops.append(w);
    stops.append(m_retry);
    stops.append(m_testButton);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void AIStep::render() {
    orderTabs();
    const AIProvider provider = m_settings.aiProvider();
    const Family family = provider.family();
    // The local tile is flagged whenever the scan found anything, whichever family is chosen.
    for (FamilyTile* tile : m_tiles)
        tile->setState(tile->family() == family,
                       tile->family() == Family::local && !m_detected.empty());
    const bool local = family == Family::local;
    // The search and the count show only for the local family, and never both at once.
    m_searching->setVisible(local && m_scanning);
    const auto badge = AIStepRules::foundBadge(m_detected);
    m_found->setVisible(local && !m_scanning && badge);
    if (badge) m_found->setText(*badge);
    m_note->setText(provider.note());
    // Null until buildFields has run; once it exists the detail is set and shown on each pass.
    if (m_modelDetail) {
        m_modelDetail->setText(AIStepRules::modelDetail(provider, m_status.models()));
        m_modelDetail->setVisible(true);
    }
    m_dot->setConnection(m_status.connection());
    m_statusTitle->morphTo(statusTitle());
    m_testButton->setText(m_testing ? QStringLiteral("Testando…") : QStringLiteral("Testar"));
    // Stays enabled while a test runs even with no model, and test returns at once for that click.
    m_testButton->setEnabled(m_testing || !m_settings.model().isEmpty());
    const bool retry = m_status.connection() == AIConnection::offline;
    // "Tentar de novo" that worked goes away: its keyboard goes on to what comes next (the
    // test, or the model still to choose), not back to "Voltar".
    if (!retry && m_retry->hasFocus()) {
        QWidget* next =
            m_testButton->isEnabled() ? static_cast<QWidget*>(m_testButton) : m_modelControl;
        if (next) next->setFocus(Qt::TabFocusReason);
    }
    m_retry->setVisible(retry);
    m_testButton->setWorking(m_testing);
    // A key for the test line's state: "…" while testing, otherwise the result behind its mark, so
    // the same words turning from success to failure still count as a change; a result "x" gives
    // "!x" failing and "✓x" succeeding.
    const QString outcome =
        m_testing      ? QStringLiteral("…")
        : m_testResult ? (m_testFailed ? QStringLiteral("!") : QStringLiteral("✓")) + *m_testResult
                       : QString();
    // Off screen the line changes without the blur.
    if (outcome != m_outcome && isOnScreen()) m_outcomeChange->aboutToChange();
    m_outcome = outcome;
    m_progress->setVisible(m_testing);
    m_result->setVisible(!m_testing && m_testResult);
    if (m_testFailed)
        m_result->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), Brand::erro());
    else
        m_result->setSymbol(QStringLiteral("checkmark.seal.fill"), Brand::verde());
    // With no result the text is cleared; the label is hidden then anyway.
    m_result->setText(m_testResult.value_or(QString()));
}

} // namespace nolvea

/*
 * Builds the onboarding's last page: a greeting with the brand mark, a two-column grid of summary
 * tiles, a row showing the hotkey to try, and a start button that calls the supplied finish
 * callback. The constructor builds the sections top to bottom, starts one shared entrance for all
 * rows, connects each watched settings and service signal to render, and renders once. render
 * rebuilds the title, the detail line and every tile from a fresh facts() snapshot. appear plays
 * the success sound and, on the full-motion path, schedules the burst that starts the confetti;
 * disappear runs that burst if it is still pending.
 */
#include "ui/onboarding/pages/DoneStep.h"

#include "ai/AIStatus.h"
#include "audio/Sounds.h"
#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "input/HotkeyKeys.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "support/Clock.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/paint/Regua.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/widgets/KeyCap.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/onboarding/Confetti.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/PageTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <bit>

namespace nolvea {

namespace {

// One summary tile: title over value on the left, a check or minus mark on the right, a ruler
// below; its accessible name joins title and value with ": ".
QWidget* tile(const PageTexts::Tile& t, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 12, 0, 0);
    v->setSpacing(12);
    auto* h = new QHBoxLayout;
    h->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(OnboardingFonts::label(
        t.title, OnboardingFonts::brand(12, OnboardingFonts::Weight::regular), Brand::suave(), w));
    QLabel* value = OnboardingFonts::label(
        t.value, OnboardingFonts::brand(14, OnboardingFonts::Weight::semibold), Brand::tinta(), w);
    value->setWordWrap(false);
    texts->addWidget(value);
    h->addLayout(texts, 1);
    QLabel* mark =
        OnboardingFonts::symbol(t.ok ? QStringLiteral("checkmark") : QStringLiteral("minus"), 14,
                                t.ok ? Brand::verde() : Brand::chuva(), w);
    // The mark's accessible name carries the state that its colour alone would show: "ok" when
    // t.ok, otherwise "pendente".
    mark->setAccessibleName(t.ok ? QStringLiteral("ok") : QStringLiteral("pendente"));
    h->addWidget(mark);
    v->addLayout(h);
    v->addWidget(new Regua(false, w));
    w->setAccessibleName(t.title + QStringLiteral(": ") + t.value);
    return w;
}

} // namespace

// The finish callback is moved into the start button's slot, so it runs on each click; the
// services are held in m_services and read on every render.
DoneStep::DoneStep(OnboardingServices services, std::function<void()> finish, QWidget* parent)
    : OnboardingPage(parent)
    , m_services(services) {
    // Behind everything, letting every click through.
    m_confetti = new Confetti(90, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 38);
    layout->setSpacing(0);
    layout->addSpacing(20);
    // This stretch and the one before the button have the same factor, so the content block sits
    // vertically centred between them.
    layout->addStretch(1);
    StepHeader* header = buildGreeting(layout);
    layout->addSpacing(28);
    m_summary = buildSummary();
    layout->addWidget(m_summary);
    QWidget* tryBlock = buildTryIt();
    layout->addWidget(tryBlock);
    layout->addSpacing(16);
    layout->addStretch(1);
    auto* start = new SiteButton(QStringLiteral("Começar a usar"), SiteKit::Kind::primary,
                                 SiteKit::Size::large, this);
    // finish is moved into the lambda, so the button's connection owns the only copy.
    connect(start, &QAbstractButton::clicked, this, [finish = std::move(finish)] { finish(); });
    layout->addWidget(start, 0, Qt::AlignHCenter);

    // Every row comes in at once, each in its own way.
    enterTogether(OnboardingMotion::doneEntrance().spring,
                  {{m_mark, &OnboardingMotion::doneMark},
                   {header->titleLabel(), &OnboardingMotion::doneTitle},
                   {header->subtitleLabel(), &OnboardingMotion::fade},
                   {m_summary, &OnboardingMotion::doneGrid},
                   {tryBlock, &OnboardingMotion::fade},
                   {start, &OnboardingMotion::fade}});
    // Signals are connected before the first render, so a change that arrives after this
    // constructor still reaches the tiles.
    watchServices();
    render();
    // The confetti is outside the layout; lowering it keeps it under every later child so it never
    // covers the page's controls.
    m_confetti->lower();
}

// The mark, the person's name and where the assistant waits; gives back the title block.
StepHeader* DoneStep::buildGreeting(QVBoxLayout* layout) {
    BrandMarkInputs inputs;
    inputs.level = 0.3;
    inputs.animated = true;
    inputs.echoes = true;
    m_mark = new BrandMark(inputs, this);
    m_mark->setFixedSize(120, 96);
    layout->addWidget(m_mark, 0, Qt::AlignHCenter);
    layout->addSpacing(26);
    // The title text starts empty; render sets it from the user's name through setTitle.
    StepHeader* header = buildTitle(
        {}, QStringLiteral("A Nolvea fica na bandeja do sistema e na ilha, esperando a sua voz."),
        {.size = 48, .centred = true});
    layout->addWidget(header);
    return header;
}

// What was set up, two tiles a row, filled in by `render`.
QWidget* DoneStep::buildSummary() {
    auto* box = new QWidget(this);
    auto* summary = new QVBoxLayout(box);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(0);
    summary->addWidget(new Regua(true, box));
    // Kept as a member so render can empty and refill it; equal stretch on columns 0 and 1 splits
    // the width evenly between the two tiles of a row.
    m_tiles = new QGridLayout;
    m_tiles->setHorizontalSpacing(28);
    m_tiles->setVerticalSpacing(0);
    m_tiles->setColumnStretch(0, 1);
    m_tiles->setColumnStretch(1, 1);
    summary->addLayout(m_tiles);
    return box;
}

// The first agent gesture to try: the keys, and what to say.
QWidget* DoneStep::buildTryIt() {
    auto* tryBlock = new QWidget(this);
    auto* tryColumn = new QVBoxLayout(tryBlock);
    tryColumn->setContentsMargins(0, 0, 0, 0);
    tryColumn->setSpacing(0);
    auto* tryIt = new QWidget(tryBlock);
    auto* row = new QHBoxLayout(tryIt);
    row->setContentsMargins(0, 14, 0, 14);
    row->setSpacing(12);
    auto* caps = new QHBoxLayout;
    caps->setSpacing(4);
    // The caps are built once here from the hotkey at construction; render updates only the detail
    // text, not these caps.
    caps->addWidget(new KeyCap(HotkeyKeys::cap(m_services.settings.hotkey()), 30, false, tryIt));
    caps->addWidget(new KeyCap(QStringLiteral("Ctrl"), 30, false, tryIt));
    row->addLayout(caps);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(OnboardingFonts::label(
        QStringLiteral("Experimente agora"),
        OnboardingFonts::brand(15, OnboardingFonts::Weight::bold), Brand::tinta(), tryIt));
    // Starts empty; render fills it from the hotkey.
    m_tryDetail = OnboardingFonts::label(
        {}, OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::suave(), tryIt);
    words->addWidget(m_tryDetail);
    row->addLayout(words, 1);
    tryColumn->addWidget(tryIt);
    tryColumn->addWidget(new Regua(false, tryBlock));
    return tryBlock;
}

// Each watched signal re-runs render in full, so a change of name, model, provider, connection,
// permissions, Google accounts or MCP servers rebuilds every tile; `this` as context ends the
// connections with the page.
void DoneStep::watchServices() {
    auto update = [this] { render(); };
    AppSettings& settings = m_services.settings;
    connect(&settings, &AppSettings::userNameChanged, this, update);
    connect(&settings, &AppSettings::modelChanged, this, update);
    connect(&settings, &AppSettings::aiProviderChanged, this, update);
    connect(&m_services.aiStatus, &AIStatus::connectionChanged, this, update);
    connect(&m_services.permissions, &Permissions::grantedChanged, this, update);
    connect(&m_services.google, &GoogleConnect::macAccountsChanged, this, update);
    connect(&m_services.google, &GoogleConnect::hasUnnamedAccountChanged, this, update);
    connect(&m_services.mcp, &MCPManager::serversChanged, this, update);
}

DoneStep::~DoneStep() {
    leaveScreen();
}

PageTexts::DoneFacts DoneStep::facts() const {
    const AppSettings& s = m_services.settings;
    const GoogleConnect& g = m_services.google;
    // The count of set bits in the granted mask, e.g. a mask of 0b101 gives 2.
    const int granted = std::popcount(unsigned(m_services.permissions.grantedMask()));
    // Values follow DoneFacts' field order; the last is true only while a Workspace server exists.
    return {s.hotkey(),
            m_services.aiStatus.connection(),
            s.aiProvider(),
            s.model(),
            granted,
            g.macAccounts(),
            g.hasUnnamedAccount(),
            g.workspaceServer() != nullptr};
}

QString DoneStep::titleText() const {
    return titleLabel()->text();
}

void DoneStep::render() {
    setTitle(PageTexts::doneTitle(m_services.settings.userName()));
    m_tryDetail->setText(PageTexts::tryItDetail(m_services.settings.hotkey()));
    // takeAt(0) until it returns null empties the grid; each layout item is deleted now, its
    // widget later.
    while (QLayoutItem* item = m_tiles->takeAt(0)) {
        // Hidden at once, or the old tile stays drawn under the new one until deleted.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Tiles fill the grid row by row, two to a row: index i goes to row i / 2, column i % 2, so
    // the fourth tile (i = 3) lands at row 1, column 1; an odd count leaves the last right cell
    // empty.
    const auto tiles = PageTexts::summary(facts());
    for (int i = 0; i < int(tiles.size()); ++i)
        m_tiles->addWidget(tile(tiles[std::size_t(i)], m_summary), i / 2, i % 2);
}

void DoneStep::resizeEvent(QResizeEvent* e) {
    OnboardingPage::resizeEvent(e);
    // Since the confetti is not in the layout, it is stretched over the whole page on each resize.
    m_confetti->setGeometry(rect());
}

void DoneStep::appear() {
    // Each showing celebrates again with its entrance; flat shows the end, and reduced motion
    // the end with the sound: no ball, no burst.
    m_burst.reset();
    // A flat arrival plays no sound and leaves m_celebrated false.
    if (arrival() == Arrival::flat) return;
    Sounds::play(Sounds::Cue::success);
    // Reduced motion stops after the sound, so the ball and burst never start.
    if (arrival() == Arrival::reducedMotion) return;
    // Set only on the full-motion path.
    m_celebrated = true;
    m_mark->setBall(true);
    m_mark->setBusy(true);
    // kBurstDelay is in seconds; multiplying by 1000 and casting to int gives whole milliseconds.
    m_burst = Clock::shared().schedule(
        std::chrono::milliseconds(int(OnboardingMotion::kBurstDelay * 1000)), false,
        [this] { burst(); });
}

void DoneStep::burst() {
    // Cleared first, so a later disappear, which tests m_burst, does not burst a second time.
    m_burst.reset();
    m_confetti->start();
    m_mark->setBall(false);
    m_mark->setBusy(false);
}

// If the scheduled burst has not fired yet, it runs now, leaving confetti started and the mark's
// ball and busy state off.
void DoneStep::disappear() {
    // Leaving during the wait still ends the celebration as it would have.
    if (m_burst) burst();
}

} // namespace nolvea

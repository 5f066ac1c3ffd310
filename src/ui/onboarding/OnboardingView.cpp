/*
 * Hosts the whole first-run flow: a progress strip on top, one page at a time in the middle, and a
 * footer with Back, a hint and the primary button. The current step decides which page buildPage
 * creates and whether the strip and footer show; go() changes the step, taking still pictures of
 * what leaves when motion is allowed, rebuilding the page and sliding old and new across on one
 * spring. The footer's label, enablement and hint are recomputed through OnboardingFlow whenever
 * the services signal a change. Permission polling runs only while the view is on screen away from
 * the welcome, and finishing stores the trimmed name and the completion flag.
 */
#include "ui/onboarding/OnboardingView.h"

#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/ReachesScreen.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/kit/widgets/TabOrder.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/ProgressSteps.h"
#include "ui/onboarding/pages/AIStep.h"
#include "ui/onboarding/pages/DoneStep.h"
#include "ui/onboarding/pages/GoogleStep.h"
#include "ui/onboarding/pages/HotkeyStep.h"
#include "ui/onboarding/pages/NameStep.h"
#include "ui/onboarding/pages/PermissionsStep.h"
#include "ui/onboarding/pages/WelcomeIntro.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

namespace nolvea {

namespace {

PoseEffect* motionOf(QWidget* w) {
    // Null for a null widget or one whose effect is missing or not a PoseEffect; this is how a
    // widget is told to be in motion.
    return w ? qobject_cast<PoseEffect*>(w->graphicsEffect()) : nullptr;
}

PoseEffect* addMotion(QWidget* w) {
    // Qt deletes any effect the widget already had; endMotion removes this one again.
    auto* effect = new PoseEffect(w);
    w->setGraphicsEffect(effect);
    return effect;
}

} // namespace

OnboardingView::OnboardingView(OnboardingServices services, int initialStep,
                               std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_step(OnboardingSteps::fromRaw(initialStep).value_or(OnboardingStep::welcome))
    , m_onFinish(std::move(onFinish)) {
    setAccessibleName(QStringLiteral("Configuração inicial"));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Brand::tinta());
    pal.setColor(QPalette::Text, Brand::tinta());
    pal.setColor(QPalette::Base, Brand::folha());
    pal.setColor(QPalette::Window, Brand::chao());
    pal.setColor(QPalette::ButtonText, Brand::tinta());
    setPalette(pal);
    setFont(SettingsText::windowFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Created at name, the first tracked step; buildPage sets the real one.
    m_progress = new ProgressSteps(OnboardingStep::name, this);
    layout->addSpacing(0);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_pageArea = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    // Only the top margin changes later, in buildPage, by step.
    pageLayout->setContentsMargins(48, 0, 48, 0);
    layout->addWidget(m_pageArea, 1);
    layout->addWidget(buildFooter());

    // It takes the keyboard for Return, but is no stop of its own for Tab.
    setFocusPolicy(Qt::ClickFocus);
    m_driver = new FrameDriver(this, [this](double dt) { return stepMotion(dt); });
    watchServices();
    // Last, because buildPage reaches the footer, the progress strip and the frame driver through
    // refreshFooter.
    buildPage();
    // A page builds parts again as it changes (the Google guide opened, another provider's
    // fields): Tab still goes down the page as drawn, then to the footer.
    TabOrder::followLayout(this);
}

// "Voltar", the hint and the primary button under the tracked pages.
QWidget* OnboardingView::buildFooter() {
    m_footer = new QWidget(this);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(32, 0, 32, 26);
    m_back = new SiteButton(QStringLiteral("Voltar"), SiteKit::Kind::quiet, SiteKit::Size::regular,
                            m_footer);
    m_back->setSymbol(QStringLiteral("arrow.left"));
    m_back->setAccessibleName(QStringLiteral("Voltar"));
    m_hint = OnboardingFonts::label(
        {}, OnboardingFonts::brand(13, OnboardingFonts::Weight::regular), Brand::suave(), m_footer);
    // Kept to one line beside the buttons.
    m_hint->setWordWrap(false);
    // Starts hidden and transparent; refreshFooter shows it and fades it in.
    m_hint->hide();
    addMotion(m_hint)->setPose(OnboardingMotion::fade(0));
    m_primary = new SiteButton(QStringLiteral("Continuar"), SiteKit::Kind::primary,
                               SiteKit::Size::large, m_footer);
    m_primary->setSymbol(QStringLiteral("arrow.right"), SiteButton::SymbolPlace::trailing);
    footer->addWidget(m_back);
    footer->addStretch(1);
    footer->addWidget(m_hint);
    footer->addSpacing(6);
    footer->addWidget(m_primary);
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingView::back);
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingView::advance);
    // One label gives way to the next by a cross-fade.
    m_primaryChange = new ReplaceTransition(m_primary, Theme::snappy(), [](double p) {
        return Pose{.opacity = std::clamp(p, 0.0, 1.0)};
    });
    return m_footer;
}

// What the footer says follows what the pages set up.
void OnboardingView::watchServices() {
    auto refresh = [this] { refreshFooter(); };
    AppSettings& settings = m_services.settings;
    connect(&settings, &AppSettings::userNameChanged, this, refresh);
    connect(&settings, &AppSettings::modelChanged, this, refresh);
    connect(&m_services.permissions, &Permissions::grantedChanged, this, refresh);
    connect(&m_services.aiStatus, &AIStatus::connectionChanged, this, refresh);
    GoogleConnect& google = m_services.google;
    connect(&google, &GoogleConnect::macAccountsChanged, this, refresh);
    connect(&google, &GoogleConnect::hasUnnamedAccountChanged, this, refresh);
    connect(&m_services.mcp, &MCPManager::serversChanged, this, refresh);
}

OnboardingView::~OnboardingView() {
    leaveScreen();
}

OnboardingFlow::FooterFacts OnboardingView::facts() const {
    const GoogleConnect& google = m_services.google;
    // Counts the set bits of the granted mask: 0b101 counts 2 permissions.
    const int granted = std::popcount(unsigned(m_services.permissions.grantedMask()));
    // Google counts as set up when there is any Mac account, an unnamed account or a workspace
    // server.
    return {m_services.settings.userName(), granted,
            m_services.aiStatus.connection() == AIConnection::online, m_services.settings.model(),
            !google.macAccounts().isEmpty() || google.hasUnnamedAccount() ||
                google.workspaceServer() != nullptr};
}

void OnboardingView::buildPage() {
    if (m_page) {
        // Hidden first so its hideEvent runs leaveScreen at once, ending what the old page
        // started, while the deletion waits for the event loop.
        m_page->hide();
        m_page->deleteLater();
    }
    AppSettings& settings = m_services.settings;
    OnboardingPage* page = nullptr;
    switch (m_step) {
    case OnboardingStep::welcome:
        page = new WelcomeIntro(settings, [this] { go(OnboardingStep::name); });
        break;
    case OnboardingStep::name:
        page = new NameStep(settings, [this] { advance(); });
        break;
    case OnboardingStep::permissions:
        page = new PermissionsStep(m_services.permissions);
        break;
    case OnboardingStep::hotkey:
        page = new HotkeyStep(settings, m_host);
        break;
    case OnboardingStep::ai:
        page = new AIStep(settings, m_services.aiStatus, m_services.warmup, m_services.defaults);
        break;
    case OnboardingStep::google:
        page = new GoogleStep(m_services.google, m_services.mcp);
        break;
    case OnboardingStep::done:
        page = new DoneStep(m_services, [this] { finish(); });
        break;
    }
    m_page = page;
    const bool tracked = OnboardingSteps::isTracked(m_step);
    // Tracked pages sit 22 px below the strip; welcome and done take the full height.
    m_pageArea->layout()->setContentsMargins(48, tracked ? 22 : 0, 48, 0);
    m_pageArea->layout()->addWidget(page);
    // The page came after the footer; Tab goes down the page and then to the footer.
    QWidget* last = nullptr;
    // Walks the focus chain over the page's own widgets to find the last one that takes focus,
    // then links it to Back and Back to the primary button.
    for (QWidget* w = page->nextInFocusChain(); page->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus) last = w;
    if (last) {
        QWidget::setTabOrder(last, m_back);
        QWidget::setTabOrder(m_back, m_primary);
    }
    m_progress->setVisible(tracked);
    // While hidden on untracked steps the strip is parked at name.
    m_progress->setCurrent(tracked ? m_step : OnboardingStep::name);
    m_footer->setVisible(tracked);
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->setContentsMargins(0, tracked ? 14 : 0, 0, 0);
    refreshFooter();
    // Polling follows the new step: leaving the welcome may start it, returning to it stops it.
    followPermissions();
    // Shown only if the view is; otherwise it shows with the view, and its entrance waits for the
    // screen.
    if (isVisible()) page->show();
    // The page that had the keyboard is gone, or the footer's button that had it went with the
    // footer: Return goes to the footer's button again, or, on a page without the footer, the
    // keyboard goes to the page's first control.
    const QWidget* had = focusWidget();
    // Focus moves only when the widget that had it is gone, outside this view, or no longer
    // visible.
    if (!had || !isAncestorOf(had) || !had->isVisibleTo(this)) {
        QWidget* first = nullptr;
        // The !tracked test skips the search on tracked pages: there the view itself takes focus,
        // so Return reaches keyPressEvent and the primary action.
        for (QWidget* w = page->nextInFocusChain(); !tracked && !first && page->isAncestorOf(w);
             w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page))
                first = w;
        if (first)
            first->setFocus();
        else
            setFocus();
    }
}

QString OnboardingView::primaryLabel() const {
    return OnboardingFlow::primaryLabel(m_step, facts());
}

bool OnboardingView::canContinue() const {
    return OnboardingFlow::canContinue(m_step, facts());
}

void OnboardingView::refreshFooter() {
    const auto f = facts();
    const QString label = OnboardingFlow::primaryLabel(m_step, f);
    // The cross-fade is armed only when the text really changes, so a refresh with the same label
    // doesn't flash.
    if (label != m_primary->text()) m_primaryChange->aboutToChange();
    m_primary->setText(label);
    m_primary->setAccessibleName(label);
    m_primary->setEnabled(OnboardingFlow::canContinue(m_step, f));
    // The hint fades in and out; going away it keeps its last words.
    const auto hint = OnboardingFlow::footerHint(m_step, f);
    // With no hint the old text stays while the fade runs out; applyMotion hides the label once it
    // has settled at 0.
    if (hint) {
        m_hint->setText(*hint);
        m_hint->show();
    }
    m_driver->animate(m_hintShown, hint ? 1 : 0, Theme::snappy());
    applyMotion();
    // On the first tracked page the back button keeps its place but does nothing.
    const bool backable = m_step != OnboardingStep::name;
    m_back->setEnabled(backable);
    // Keeping the size while hidden stops the hint and primary button from shifting on the name
    // page.
    QSizePolicy keep = m_back->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_back->setSizePolicy(keep);
    m_back->setVisible(backable);
}

void OnboardingView::advance() {
    // Checked again here because Return and the name field reach advance without the primary
    // button's enablement.
    if (!OnboardingFlow::canContinue(m_step, facts())) return;
    if (auto target = OnboardingFlow::next(m_step)) go(*target);
}

void OnboardingView::back() {
    go(OnboardingFlow::previous(m_step));
}

void OnboardingView::go(OnboardingStep target) {
    // Forward means a later step: from hotkey to ai the new page comes in from the right and the
    // old one leaves to the left.
    m_forward = int(m_step) < int(target);
    if (target == m_step) return;
    // Sliding needs a visible page and motion allowed; otherwise the change is instant.
    const bool slide =
        isVisible() && m_page && m_page->isVisible() && !FrameClock::shared().reduceMotion();
    const bool chromeBefore = OnboardingSteps::isTracked(m_step);
    // A slide still running is ended first, deleting its pictures, so two moves never overlap.
    endMotion();
    // Pictures of what leaves; the old page itself ends at once with everything it ran.
    if (slide) {
        // The pictures are taken before buildPage removes the old page and hides the chrome.
        m_oldPage = StillPicture::of(m_page, this);
        // The chrome is pictured only when it goes away, from a tracked step to an untracked one
        // such as google to done.
        if (chromeBefore && !OnboardingSteps::isTracked(target)) {
            m_oldProgress = StillPicture::of(m_progress, this);
            m_oldFooter = StillPicture::of(m_footer, this);
        }
    }
    m_step = target;
    buildPage();
    if (slide) startMove(chromeBefore);
}

bool OnboardingView::isMoving() const {
    return m_oldPage || !m_move.isSettled() || m_move.target() != 1;
}

void OnboardingView::startMove(bool chromeBefore) {
    addMotion(m_page);
    // The chrome enters only when coming from an untracked step into a tracked one, such as
    // welcome to name.
    m_chromeEntering = !chromeBefore && OnboardingSteps::isTracked(m_step);
    if (m_chromeEntering) {
        addMotion(m_progress);
        addMotion(m_footer);
    }
    for (StillPicture* layer : {m_oldPage.data(), m_oldProgress.data(), m_oldFooter.data()})
        if (layer) layer->show();
    // Starting at 0 and applying once places the new page off to the side before the first frame.
    m_move.jump(0);
    applyMotion();
    m_driver->animate(m_move, 1, Theme::gentle());
    // If the spring is already settled at 1, the move ends at once.
    if (m_move.isSettled() && m_move.value() == 1) endMotion();
}

bool OnboardingView::stepMotion(double dt) {
    const bool moving = m_move.advance(dt);
    const bool fading = m_hintShown.advance(dt);
    applyMotion();
    // When the slide stops its pictures and effects go, while the hint's fade may still keep the
    // driver running.
    if (!moving) endMotion();
    return moving || fading;
}

void OnboardingView::applyMotion() {
    const double p = m_move.value();
    if (PoseEffect* e = motionOf(m_page)) e->setPose(OnboardingMotion::pageIn(m_forward, p));
    if (m_oldPage) m_oldPage->setPose(OnboardingMotion::pageOut(m_forward, p));
    // The marks leave over the top edge and the footer under the bottom one.
    const double above = m_progress->geometry().bottom() + 1;
    const double below = height() - m_footer->y();
    // The old chrome runs its entrance in reverse (1 − p): at p = 0.25 it stands 75% in place.
    if (m_oldProgress) m_oldProgress->setPose(OnboardingMotion::fromTop(above, 1 - p));
    if (m_oldFooter) m_oldFooter->setPose(OnboardingMotion::fromBottom(below, 1 - p));
    if (m_chromeEntering) {
        if (PoseEffect* e = motionOf(m_progress)) e->setPose(OnboardingMotion::fromTop(above, p));
        if (PoseEffect* e = motionOf(m_footer)) e->setPose(OnboardingMotion::fromBottom(below, p));
    }
    const double hint = m_hintShown.value();
    if (PoseEffect* e = motionOf(m_hint)) e->setPose(OnboardingMotion::fade(hint));
    // Hidden only once the fade-out has fully settled.
    if (m_hintShown.target() == 0 && m_hintShown.isSettled()) m_hint->hide();
}

void OnboardingView::endMotion() {
    // delete on a null pointer does nothing, so pictures that were never taken are skipped.
    delete m_oldPage.data();
    delete m_oldProgress.data();
    delete m_oldFooter.data();
    // Removing the effects returns the page and chrome to plain drawing at rest.
    for (QWidget* w : std::initializer_list<QWidget*>{m_page.data(), m_progress, m_footer})
        if (w && motionOf(w)) w->setGraphicsEffect(nullptr);
    m_chromeEntering = false;
    // Parked at 1 so the spring itself no longer counts as moving.
    m_move.jump(1);
}

void OnboardingView::finish() {
    AppSettings& settings = m_services.settings;
    // The name is stored trimmed before the completion flag, and both before onFinish runs.
    settings.setUserName(OnboardingFlow::trimmedName(settings.userName()));
    settings.setHasCompletedOnboarding(true);
    if (m_onFinish) m_onFinish();
}

void OnboardingView::returnPressed() {
    switch (m_step) {
    case OnboardingStep::welcome:
        go(OnboardingStep::name);
        break;
    case OnboardingStep::done:
        finish();
        break;
    default:
        advance();
    }
}

void OnboardingView::keyPressEvent(QKeyEvent* e) {
    // A text field handles its own Return (the name field submits, the others stay).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !qobject_cast<QLineEdit*>(focusWidget())) {
        returnPressed();
        return;
    }
    QWidget::keyPressEvent(e);
}

void OnboardingView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_onScreen || !reachesScreen(this)) return;
    m_onScreen = true;
    followPermissions();
    AppSettings& settings = m_services.settings;
    // An empty name is filled with a suggestion only when the view first reaches the screen, not
    // when built offscreen.
    if (settings.userName().isEmpty()) settings.setUserName(AppSettings::suggestedName());
}

void OnboardingView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    leaveScreen();
}

void OnboardingView::leaveScreen() {
    if (!m_onScreen) return;
    m_onScreen = false;
    followPermissions();
    // Whatever page was showing, push-to-talk works again once the window is gone.
    if (m_host.setSuspended) m_host.setSuspended(false);
}

// The permissions are read again while a page that shows or counts them is on screen: any but
// the welcome, which would otherwise wake the program each second while it rests.
void OnboardingView::followPermissions() {
    const bool wanted = m_onScreen && m_step != OnboardingStep::welcome;
    // Only a change starts or stops polling, so repeated calls don't stack starts or stops.
    if (wanted == m_polling) return;
    m_polling = wanted;
    if (wanted)
        m_services.permissions.startPolling();
    else
        m_services.permissions.stopPolling();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    // Fills the whole view with the floor color behind the pages.
    QPainter(this).fillRect(rect(), Brand::chao());
}

} // namespace nolvea

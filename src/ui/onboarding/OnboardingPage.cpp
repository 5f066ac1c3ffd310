/*
 * Carries what all first-run pages share: the title block and an entrance animation. A page
 * declares its entrance once while it is built, through enterTogether (every part follows one
 * spring) or enterInTurn (scheduled beats the page plays itself); prepareEntrance wraps each part
 * in a PoseEffect and parks everything at its end. When the page first reaches the screen,
 * showEvent starts the entrance unless flat glass or reduced motion stands it at its end, then
 * calls appear; hiding, or a subclass destructor, calls leaveScreen, which calls disappear and
 * snaps the entrance to its end.
 */
#include "ui/onboarding/OnboardingPage.h"

#include "support/Clock.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/paint/FlatGlass.h"
#include "ui/kit/widgets/ReachesScreen.h"

#include <QLabel>

#include <cmath>

namespace nolvea {

OnboardingPage::OnboardingPage(QWidget* parent)
    : QWidget(parent) {}

OnboardingPage::~OnboardingPage() = default;

QLabel* OnboardingPage::titleLabel() const {
    // Null until buildTitle has run.
    return m_header ? m_header->titleLabel() : nullptr;
}

QList<QWidget*> OnboardingPage::entering() const {
    QList<QWidget*> widgets;
    // Each part's widget is found again as the parent of its effect, since the PoseEffect was
    // constructed with the widget as its parent.
    for (const auto& [effect, pose] : m_parts)
        widgets << qobject_cast<QWidget*>(effect->parent());
    return widgets;
}

StepHeader* OnboardingPage::buildTitle(const QString& title, const QString& subtitle,
                                       StepHeader::Style style) {
    Q_ASSERT(!m_header);
    m_header = new StepHeader(title, subtitle, style, this);
    return m_header;
}

void OnboardingPage::setTitle(const QString& title) {
    QLabel* label = titleLabel();
    // Requires buildTitle to have run, as the label is used without a null check.
    label->setText(title);
    label->setAccessibleName(title);
}

void OnboardingPage::enterTogether(const SpringSpec& spring,
                                   std::vector<std::pair<QWidget*, PoseAt>> parts) {
    m_spring = spring;
    std::vector<std::pair<QWidget*, std::function<Pose()>>> poses;
    for (auto& [widget, pose] : parts)
        poses.emplace_back(widget,
                           [this, pose = std::move(pose)] { return pose(m_together.value()); });
    prepareEntrance(Kind::together, std::move(poses));
}

void OnboardingPage::enterInTurn(std::vector<OnboardingMotion::Beat> timeline,
                                 std::vector<std::pair<QWidget*, std::function<Pose()>>> parts) {
    m_timeline = std::move(timeline);
    prepareEntrance(Kind::inTurn, std::move(parts));
}

void OnboardingPage::prepareEntrance(
    Kind kind, std::vector<std::pair<QWidget*, std::function<Pose()>>> parts) {
    // One entrance per page; a second declaration trips the assert.
    Q_ASSERT(m_kind == Kind::none);
    m_kind = kind;
    for (auto& [widget, pose] : parts) {
        auto* effect = new PoseEffect(widget);
        widget->setGraphicsEffect(effect);
        m_parts.emplace_back(effect, std::move(pose));
    }
    // Written so stepEntrance is always called, not skipped when the spring already moved; the
    // driver keeps running while either the spring or the page's own values move.
    m_driver = new FrameDriver(this, [this](double dt) {
        bool moving = m_together.advance(dt);
        moving = stepEntrance(dt) || moving;
        applyEntrance();
        return moving;
    });
    // Built at the end: an offscreen rendering shows the whole page; coming on screen plays
    // the entrance from its beginning.
    finishEntrance();
}

void OnboardingPage::applyEntrance() {
    for (const auto& [effect, pose] : m_parts)
        effect->setPose(pose());
}

void OnboardingPage::startEntrance() {
    // Arrival is recorded even on a page without an entrance, so arrival() reports the latest
    // showing in every case.
    m_arrival = FlatGlass::isFlat(this)               ? Arrival::flat
                : FrameClock::shared().reduceMotion() ? Arrival::reducedMotion
                                                      : Arrival::played;
    if (m_kind == Kind::none) return;
    if (m_arrival != Arrival::played) {
        finishEntrance();
        return;
    }
    // Restarts from the beginning: beat timers dropped, the spring at 0, the page's values rewound
    // and poses applied before the first frame, so no part is seen at rest first.
    m_beats.clear();
    m_together.jump(0);
    rewindEntrance();
    applyEntrance();
    // Only the together kind drives the spring; for inTurn it stays at 0 and the poses come from
    // the page's own values.
    if (m_kind == Kind::together) m_driver->animate(m_together, 1, m_spring);
    Clock& clock = Clock::shared();
    // Each beat becomes a timer at its time in milliseconds (0.35 s gives 350 ms); the timers are
    // owned by m_beats, so clearing it destroys them.
    for (const OnboardingMotion::Beat& beat : m_timeline)
        m_beats.push_back(clock.schedule(std::chrono::milliseconds(std::llround(beat.at * 1000)),
                                         false, [this, beat] {
                                             playBeat(beat);
                                             applyEntrance();
                                         }));
}

void OnboardingPage::finishEntrance() {
    if (m_kind == Kind::none) return;
    m_beats.clear();
    // The spring at 1 and endEntrance put every part where it rests; used when built, for arrivals
    // that don't play, and on leaving the screen.
    m_together.jump(1);
    endEntrance();
    applyEntrance();
}

void OnboardingPage::leaveScreen() {
    // Guarded so that appear and disappear pair up: a second leave, such as the destructor after a
    // hide, does nothing more.
    if (!m_onScreen) return;
    m_onScreen = false;
    disappear();
    finishEntrance();
}

void OnboardingPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A show that doesn't reach a visible screen (offscreen rendering, a hidden window) starts
    // nothing, and a second show while on screen doesn't restart the entrance.
    if (m_onScreen || !reachesScreen(this)) return;
    m_onScreen = true;
    startEntrance();
    appear();
}

void OnboardingPage::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    leaveScreen();
}

} // namespace nolvea

/*
 * Drives one spring value and mirrors it onto the widget. appear(), disappear() and jump() set a
 * target; start() either lands at once or switches on frame-clock ticks. frame() spends any delay,
 * then advances the spring, and apply() maps each value to a pose. apply() adds a PoseEffect to
 * the widget or removes it again depending on whether that pose is at rest.
 */
#include "ui/kit/motion/WidgetTransition.h"

#include <QWidget>

namespace nolvea {

WidgetTransition::WidgetTransition(QWidget* target, PoseAt pose, bool shown)
    : QObject(target)
    , m_target(target)
    , m_pose(std::move(pose))
    , m_progress(shown ? 1 : 0) {
    m_subscription = FrameClock::shared().subscribe([this](double now) { frame(now); });
    // Switching reduce motion on mid-flight lands the move, and runs a pending gone callback if it
    // was heading to 0.
    connect(&FrameClock::shared(), &FrameClock::reduceMotionChanged, this, [this](bool on) {
        if (on && isMoving()) {
            m_progress.jump(m_progress.target());
            settle();
        }
    });
    apply();
}

WidgetTransition::~WidgetTransition() = default;

PoseEffect* WidgetTransition::effect() const {
    // Any other kind of effect on the target reads as none, and apply() would replace it with a
    // PoseEffect.
    return m_target ? qobject_cast<PoseEffect*>(m_target->graphicsEffect()) : nullptr;
}

void WidgetTransition::setOnProgress(std::function<void(double)> onProgress) {
    m_onProgress = std::move(onProgress);
    if (m_onProgress) m_onProgress(progress());
}

void WidgetTransition::appear(const SpringSpec& spring, double delay) {
    // A new appearance drops the callback of an unfinished disappearance.
    m_gone = {};
    m_delay = delay;
    m_progress.retarget(1, spring);
    start();
}

void WidgetTransition::disappear(const SpringSpec& spring, std::function<void()> gone) {
    m_gone = std::move(gone);
    m_delay = 0;
    m_progress.retarget(0, spring);
    start();
}

void WidgetTransition::jump(bool shown) {
    m_gone = {};
    m_delay = 0;
    m_progress.jump(shown ? 1 : 0);
    m_subscription->setActive(false);
    apply();
}

void WidgetTransition::start() {
    // With nothing to animate, the target is set straight away and settle() still runs, so gone
    // callbacks fire even then.
    if (FrameClock::shared().reduceMotion() || m_progress.isSettled()) {
        m_progress.jump(m_progress.target());
        settle();
        return;
    }
    // The first tick after start has no earlier time and counts as one clock interval.
    m_last = -1;
    m_subscription->setActive(true);
    apply();
}

void WidgetTransition::frame(double now) {
    double dt = m_last < 0 ? FrameClock::kIntervalMs / 1000.0 : now - m_last;
    m_last = now;
    if (m_delay > 0) {
        // The tick that ends the delay hands its leftover time to the spring, so motion starts
        // mid-frame rather than a frame late.
        const double waited = std::min(m_delay, dt);
        m_delay -= waited;
        dt -= waited;
        if (m_delay > 0) return;
    }
    if (!m_progress.advance(dt)) {
        settle();
        return;
    }
    apply();
}

void WidgetTransition::settle() {
    m_subscription->setActive(false);
    apply();
    // exchange() empties m_gone before calling it, so it runs once per disappearance.
    if (m_progress.target() == 0 && m_gone) std::exchange(m_gone, {})();
}

void WidgetTransition::apply() {
    // The progress callback runs even when the target widget is gone.
    if (m_onProgress) m_onProgress(progress());
    if (!m_target) return;
    const Pose pose = m_pose(progress());
    PoseEffect* current = effect();
    if (pose.isAtRest()) {
        // At rest the widget draws itself: no offscreen copy, nothing between it and its own
        // children's effects.
        if (current) m_target->setGraphicsEffect(nullptr);
        return;
    }
    if (!current) {
        current = new PoseEffect;
        m_target->setGraphicsEffect(current);
    }
    current->setPose(pose);
}

} // namespace nolvea

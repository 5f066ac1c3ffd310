#include "ui/kit/motion/FrameDriver.h"

#include "ui/kit/motion/SpringValue.h"

#include <QEvent>
#include <QWidget>

namespace nolvea {

FrameDriver::FrameDriver(QWidget* widget, std::function<bool(double)> step)
    : QObject(widget)
    , m_widget(widget)
    , m_step(std::move(step))
    , m_time(FrameClock::shared().now()) {
    m_subscription = FrameClock::shared().subscribe([this](double now) { onFrame(now); });
    widget->installEventFilter(this);
    connect(&FrameClock::shared(), &FrameClock::reduceMotionChanged, this, [this](bool on) {
        if (on && m_step) {
            // Springs in flight end where they were going.
            m_step(1e6);
            m_moving = false;
        }
        m_time = FrameClock::shared().now();
        m_lastFrame = -1;
        refresh();
        m_widget->update();
    });
}

FrameDriver::~FrameDriver() = default;

void FrameDriver::setContinuous(bool on) {
    if (m_continuous == on) return;
    m_continuous = on;
    m_time = FrameClock::shared().now();
    m_subscription->setNextFrameAt(0);
    refresh();
}

void FrameDriver::setPace(std::function<double(double)> next, bool whileMoving) {
    m_pace = std::move(next);
    m_paceWhileMoving = whileMoving;
    m_subscription->setNextFrameAt(0);
}

void FrameDriver::kick() {
    m_moving = true;
    if (m_pace && m_paceWhileMoving && m_continuous && m_widget->isVisible()) {
        // Its pace foresees the springs: their motion starts now, and the first frame comes
        // when the picture first changes, not at once.
        const double now = FrameClock::shared().now();
        m_lastFrame = now;
        m_subscription->setNextFrameAt(m_pace(now));
        refresh();
        return;
    }
    m_lastFrame = -1;
    m_subscription->setNextFrameAt(0);
    refresh();
    m_widget->update();
}

bool FrameDriver::isActive() const {
    return m_subscription->isActive();
}

void FrameDriver::animate(SpringValue& spring, double target, const SpringSpec& spec) {
    if (FrameClock::shared().reduceMotion() || !m_widget->isVisible()) {
        spring.jump(target);
        m_widget->update();
        return;
    }
    spring.retarget(target, spec);
    kick();
}

bool FrameDriver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        if (event->type() == QEvent::Show) m_time = FrameClock::shared().now();
        m_lastFrame = -1;
        m_subscription->setNextFrameAt(0);
        refresh();
    }
    return false;
}

void FrameDriver::refresh() {
    const bool visible = m_widget->isVisible();
    m_subscription->setActive(visible && (m_continuous || m_moving));
}

void FrameDriver::onFrame(double now) {
    // Half a tick of slack, so a late tick does not push the frame a whole tick further.
    const double slack = FrameClock::kIntervalMs / 2000.0;
    if (m_lastFrame >= 0 && now - m_lastFrame < m_minimumInterval - slack) return;
    ++m_frames;
    const double dt = m_lastFrame < 0 ? FrameClock::kIntervalMs / 1000.0 : now - m_lastFrame;
    m_lastFrame = now;
    m_time = now;
    if (m_moving) m_moving = m_step ? m_step(dt) : false;
    // Paced motion: the clock wakes it when its picture next changes.
    const bool paced = m_pace && m_continuous && (!m_moving || m_paceWhileMoving);
    m_subscription->setNextFrameAt(paced ? m_pace(now) : 0);
    refresh();
    if (m_changed && !m_changed()) return;
    // A paced frame comes alone, a few times a second: painted at once, it spares the event
    // loop a posted request and the turn that would deliver it.
    if (paced)
        m_widget->repaint();
    else
        m_widget->update();
}

} // namespace nolvea

/*
 * Animates a widget's width by pinning it. change() reads the drawn width, applies the new content
 * and reads the size hint as the goal. It then pins the width to a fixed value that FrameDriver's
 * ticks move through step() until the spring rests. release() restores the saved minimum and
 * maximum so layout takes over again. An event filter keeps the companion centred and lands the
 * motion on hide.
 */
#include "ui/kit/motion/WidthMotion.h"

#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace nolvea {

WidthMotion::WidthMotion(QWidget* target, SpringSpec spring)
    : QObject(target)
    , m_target(target)
    , m_spring(spring) {
    m_driver = new FrameDriver(target, [this](double dt) { return step(dt); });
    target->installEventFilter(this);
}

WidthMotion::~WidthMotion() {
    // The driver belongs to the target, which may outlive this.
    delete m_driver;
}

double WidthMotion::width() const {
    return m_holding ? m_width.value() : m_target->width();
}

void WidthMotion::change(const std::function<void()>& apply) {
    // Decided before apply() runs, since apply() may change the target's visibility.
    const bool moving = m_target->isVisible() && !FrameClock::shared().reduceMotion();
    // From where it is drawn now, mid-flight included.
    const double from = m_holding ? m_width.value() : m_target->width();
    apply();
    // The size hint is the target's new content width; a pinned width does not change it.
    const int to = m_target->sizeHint().width();
    if (!moving || !m_target->isVisible()) {
        release();
        return;
    }
    // From rest, a change under half a pixel does not start a move.
    if (!m_holding && std::abs(from - to) < 0.5) return;
    if (!m_holding) {
        m_width.jump(from);
        hold(from);
    }
    // Mid-flight the spring is only retargeted, from wherever it is drawn now.
    m_width.retarget(to, m_spring);
    m_driver->kick();
}

bool WidthMotion::step(double dt) {
    if (!m_holding) return false;
    const bool moving = m_width.advance(dt);
    if (moving)
        hold(m_width.value());
    else
        release();
    return moving;
}

void WidthMotion::hold(double width) {
    if (!m_holding) {
        // The widget's own limits are saved only on the first hold, so release() restores them and
        // not a pinned width.
        m_minimum = m_target->minimumWidth();
        m_maximum = m_target->maximumWidth();
        m_holding = true;
    }
    // Rounded to whole pixels and never below 0, since a fixed width is an int.
    m_target->setFixedWidth(std::max(0, int(std::lround(width))));
}

void WidthMotion::release() {
    if (!m_holding) return;
    m_holding = false;
    m_target->setMinimumWidth(m_minimum);
    m_target->setMaximumWidth(m_maximum);
}

void WidthMotion::centreCompanion() {
    QWidget* companion = m_companion ? m_companion() : nullptr;
    if (!companion || companion->parentWidget() != m_target->parentWidget()) return;
    // Only a sibling shares the target's coordinate system. With the target at x 100 and 80 wide,
    // a 60-wide companion goes to x 110.
    companion->move(m_target->x() + (m_target->width() - companion->width()) / 2, companion->y());
}

bool WidthMotion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            centreCompanion();
            break;
        case QEvent::Hide:
            // A hidden widget gets no frames: it lands, and sizes itself when it comes back.
            m_width.jump(m_width.target());
            release();
            break;
        default:
            break;
        }
    }
    // Only watches; the target still gets every event.
    return false;
}

} // namespace nolvea

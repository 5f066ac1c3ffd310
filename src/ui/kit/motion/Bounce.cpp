/*
 * Plays a scale pulse on a widget through a pose effect, stepped by a frame driver; an elapsed
 * time of -1 marks it idle and reads as scale 1.
 */
#include "ui/kit/motion/Bounce.h"

#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/Transitions.h"

#include <QWidget>

namespace nolvea {

Bounce::Bounce(QWidget* target)
    : QObject(target)
    , m_target(target)
    , m_effect(new PoseEffect) {
    m_target->setGraphicsEffect(m_effect);
    m_driver = new FrameDriver(target, [this](double dt) { return step(dt); });
}

void Bounce::play() {
    if (FrameClock::shared().reduceMotion()) return;
    m_elapsed = 0;
    m_driver->kick();
}

double Bounce::scale() const {
    return m_elapsed < 0 ? 1 : Transitions::bounce().valueAt(m_elapsed);
}

bool Bounce::step(double dt) {
    if (m_elapsed < 0) return false;
    m_elapsed += dt;
    // Past the curve's end it goes idle here, so the pose set below is the rest size 1 and the
    // driver stops.
    if (m_elapsed >= Transitions::bounce().duration()) m_elapsed = -1;
    Pose pose;
    pose.scale = scale();
    m_effect->setPose(pose);
    return m_elapsed >= 0;
}

} // namespace nolvea

/*
 * Shakes a widget sideways when its trigger value changes, by moving it to its rest position plus
 * an offset read from the shake keyframe track each frame. m_start holds the start time while a
 * shake runs and -1 otherwise. The widget is moved back to its rest position when the track ends.
 */
#include "ui/kit/motion/ShakeEffect.h"

#include "ui/kit/motion/EffectsRules.h"
#include "ui/kit/motion/FrameDriver.h"

#include <QWidget>

#include <cmath>

namespace nolvea {

ShakeEffect::ShakeEffect(QWidget* target, int trigger)
    : QObject(target)
    , m_target(target)
    , m_trigger(trigger) {
    m_driver = new FrameDriver(target, [this](double) { return step(); });
}

double ShakeEffect::offset() const {
    // When no shake is running, the offset is 0.
    if (m_start < 0) return 0;
    return EffectsRules::shakeTrack().valueAt(m_driver->time() - m_start);
}

void ShakeEffect::setTrigger(int trigger) {
    if (trigger == m_trigger) return;
    m_trigger = trigger;
    // A widget that has been destroyed, or reduced motion, leaves only the trigger updated.
    if (!m_target || FrameClock::shared().reduceMotion()) return;
    // The rest position is taken only when no shake is running, so restarting mid-shake doesn't
    // keep a displaced position.
    if (m_start < 0) m_rest = m_target->pos();
    m_start = FrameClock::shared().now();
    m_driver->kick();
}

bool ShakeEffect::step() {
    if (!m_target || m_start < 0) return false;
    const double elapsed = m_driver->time() - m_start;
    const auto track = EffectsRules::shakeTrack();
    // Once the track's total duration has passed, the widget is put back exactly at rest and the
    // driver is told to stop.
    if (elapsed >= track.duration()) {
        m_start = -1;
        m_target->move(m_rest);
        return false;
    }
    // The offset is rounded to whole pixels because widget positions are integers.
    m_target->move(m_rest + QPoint(int(std::lround(track.valueAt(elapsed))), 0));
    return true;
}

} // namespace nolvea

/*
 * Swaps a widget's content with a cross transition. aboutToChange takes a picture of the target,
 * lays it over the target as a ghost, and starts two transitions: the ghost leaving and the target
 * appearing. Each frame, step advances both and apply maps their progress through the pose
 * function onto the target's PoseEffect and the ghost. The ghost is deleted once it is gone.
 */
#include "ui/kit/motion/ReplaceTransition.h"

#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/StillPicture.h"

#include <QWidget>

#include <cmath>

namespace nolvea {

ReplaceTransition::ReplaceTransition(QWidget* target, SpringSpec spring, PoseAt pose)
    : QObject(target)
    , m_target(target)
    , m_spring(spring)
    , m_pose(std::move(pose))
    , m_effect(new PoseEffect) {
    m_target->setGraphicsEffect(m_effect);
    m_driver = new FrameDriver(target, [this](double dt) { return step(dt); });
}

void ReplaceTransition::aboutToChange() {
    // A hidden target, reduced motion or no parent to hold the ghost means the change simply
    // happens without animation.
    if (!m_target->isVisible() || FrameClock::shared().reduceMotion() || !m_target->parentWidget())
        return;
    // A ghost still leaving from an earlier change is dropped. The QPointer makes this a no-op if
    // there is none.
    delete m_ghost;
    // The live effect is reset before the target is rendered for the new ghost.
    m_effect->setPose({});
    auto* ghost = new StillPicture(StillPicture::pictureOf(m_target), m_target->parentWidget());
    ghost->setGeometry(m_target->geometry());
    ghost->show();
    m_ghost = ghost;
    // The ghost starts fully present and leaves, while the target starts absent and appears, both
    // on the same spring.
    m_out.jump(true);
    m_out.disappear(m_spring);
    m_in.jump(false);
    m_in.appear(m_spring);
    apply();
    m_driver->kick();
}

QWidget* ReplaceTransition::leaving() const {
    return m_ghost;
}

bool ReplaceTransition::isRunning() const {
    return m_out.isPresent() || std::abs(m_in.progress() - 1) > 1e-3;
}

bool ReplaceTransition::step(double dt) {
    bool moving = m_in.advance(dt);
    // The in-transition is advanced first and kept in a variable, so the || can't skip either
    // advance.
    moving = m_out.advance(dt) || moving;
    apply();
    return moving;
}

void ReplaceTransition::apply() {
    m_effect->setPose(m_pose(m_in.progress()));
    if (!m_ghost) return;
    // Once the out-transition has finished, the ghost is deleted and the QPointer becomes null.
    if (!m_out.isPresent()) {
        delete m_ghost;
        return;
    }
    m_ghost->setPose(m_pose(m_out.progress()));
}

} // namespace nolvea

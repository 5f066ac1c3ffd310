/*
 * Plays one pane switch. The transition widget covers the column and follows its resizes through
 * an event filter, and it puts a PoseEffect on the arriving pane. A FrameDriver then springs
 * m_presence towards 1. Each step gives the arriving pane the pose for the current presence, while
 * paintEvent draws the old picture with the pose for 1 minus presence. When the spring stops,
 * finish removes the effect, hides the overlay, emits finished and deletes it.
 */
#include "ui/settings/PaneTransition.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/settings/PaneTransitionMotion.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace nolvea {

PaneTransition::PaneTransition(QWidget* column, QPixmap before, QWidget* arriving)
    : QWidget(column)
    , m_before(std::move(before))
    , m_arriving(arriving) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(column->rect());
    column->installEventFilter(this);

    // Both panes shrink towards the middle of what the column shows.
    const QPointF middle = arriving->mapFrom(column, column->rect().center());
    // The anchor is stored as a fraction of the arriving pane's size: a column centre of (200,
    // 300) in a 400×600 pane gives (0.5, 0.5). The max with 1 avoids dividing by zero for an empty
    // pane.
    m_anchor = QPointF(middle.x() / std::max(1, arriving->width()),
                       middle.y() / std::max(1, arriving->height()));
    auto* effect = new PoseEffect;
    effect->setBlurDetail(PoseEffect::BlurDetail::half);
    effect->setPose(arrivingPose());
    arriving->setGraphicsEffect(effect);
    m_effect = effect;

    m_driver = new FrameDriver(this, [this](double dt) { return step(dt); });
    show();
    raise();
    m_driver->animate(m_presence, 1, PaneTransitionMotion::spring());
    // Under reduced motion the spring is already at rest.
    if (m_presence.isSettled()) QTimer::singleShot(0, this, &PaneTransition::finish);
}

PaneTransition::~PaneTransition() {
    // Destroying the transition early still strips its effect from the arriving pane.
    release();
}

Pose PaneTransition::arrivingPose() const {
    Pose pose = PaneTransitionMotion::pose(presence());
    pose.anchor = m_anchor;
    return pose;
}

bool PaneTransition::step(double dt) {
    const bool moving = m_presence.advance(dt);
    if (m_effect) m_effect->setPose(arrivingPose());
    // Finishing is queued to the event loop rather than run inside the driver's callback.
    if (!moving) QTimer::singleShot(0, this, &PaneTransition::finish);
    return moving;
}

void PaneTransition::release() {
    // The pane draws itself plainly again.
    if (m_arriving && m_arriving->graphicsEffect() == m_effect)
        m_arriving->setGraphicsEffect(nullptr);
    m_effect.clear();
}

void PaneTransition::finish() {
    // Both the constructor's timer and the last step can queue finish; the flag makes any later
    // call do nothing.
    if (m_done) return;
    m_done = true;
    m_presence.jump(1);
    release();
    hide();
    Q_EMIT finished();
    deleteLater();
}

void PaneTransition::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The leaving picture moves through the same poses in reverse: at presence 0.25 it is drawn
    // with the pose for 0.75.
    const double leaving = 1 - presence();
    PoseEffect::paint(p, m_before, {0, 0}, rect(), PaneTransitionMotion::pose(leaving),
                      PoseEffect::BlurDetail::half);
}

bool PaneTransition::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the overlay covering the whole column when the column changes size.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace nolvea

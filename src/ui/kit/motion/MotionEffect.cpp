/*
 * Draws a widget through a MotionPose: opacity, offset and a scale about its centre. setPose
 * stores the pose and asks for a new bounding rect and a repaint. draw either passes the widget
 * through at the identity pose or paints its pixmap under the pose's transform.
 */
#include "ui/kit/motion/MotionEffect.h"

#include <QPainter>

#include <algorithm>

namespace nolvea {

MotionEffect::MotionEffect(QObject* parent)
    : QGraphicsEffect(parent) {}

void MotionEffect::setPose(const Pose& pose) {
    if (pose == m_pose) return;
    m_pose = pose;
    updateBoundingRect();
    update();
}

QTransform MotionEffect::transformFor(const QRectF& source) const {
    const QPointF centre = source.center();
    QTransform t;
    // Scales about the centre, then shifts. For example, for bounds (0,0,100,100), scale 0.5 and
    // offset (10,0), the corner (0,0) goes to (-50,-50), then (-25,-25), then (35,25).
    t.translate(m_pose.offset.x() + centre.x(), m_pose.offset.y() + centre.y());
    t.scale(m_pose.scale, m_pose.scale);
    t.translate(-centre.x(), -centre.y());
    return t;
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const {
    // Covers both the widget at rest and where it is drawn now, so the repaint clears the old area
    // too.
    return rect | transformFor(rect).mapRect(rect);
}

void MotionEffect::draw(QPainter* painter) {
    if (m_pose.isIdentity()) {
        drawSource(painter);
        return;
    }
    // Opacity is clamped here, so values outside 0 to 1 don't reach the painter as they are.
    const double opacity = std::clamp(m_pose.opacity, 0.0, 1.0);
    if (opacity <= 0) return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, NoPad);
    if (pixmap.isNull()) return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    // Smooth filtering is only turned on when the pixmap is actually scaled.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_pose.scale != 1);
    painter->setWorldTransform(transformFor(sourceBoundingRect(Qt::LogicalCoordinates)), true);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}

} // namespace nolvea

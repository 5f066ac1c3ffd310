/*
 * Draws a widget through a Pose: faded, transformed about its anchor and optionally blurred, while
 * the effect is on. setPose turns the effect on only for poses away from rest. boundingRectFor
 * widens the repaint area to cover the moved picture plus the blur spread. draw either passes the
 * widget through unchanged or takes its pixmap and hands it to the static paint, which other
 * callers can use directly.
 */
#include "ui/kit/motion/PoseEffect.h"

#include "ui/kit/paint/Blur.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

PoseEffect::PoseEffect(QObject* parent)
    : QGraphicsEffect(parent) {
    // The effect starts off and is turned on only by a setPose that moves away from rest.
    setEnabled(false);
}

void PoseEffect::setPose(const Pose& pose) {
    if (pose == m_pose) return;
    m_pose = pose;
    setEnabled(!pose.isAtRest());
    updateBoundingRect();
    update();
}

QRectF PoseEffect::boundingRectFor(const QRectF& rect) const {
    // Padding is three standard deviations of the blur, rounded up. For example, a blur of 4 gives
    // 12 pixels on each side.
    const double pad = std::ceil(3 * m_pose.blur);
    const QRectF moved = m_pose.transform(rect).mapRect(rect);
    return rect.united(moved).adjusted(-pad, -pad, pad, pad);
}

void PoseEffect::paint(QPainter& painter, const QPixmap& picture, QPointF at, const QRectF& bounds,
                       const Pose& pose, BlurDetail detail) {
    if (picture.isNull() || pose.opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * pose.opacity);
    // The pose transform is combined with the painter's current one, not put in its place.
    painter.setTransform(pose.transform(bounds), true);
    const qreal dpr = picture.devicePixelRatio();
    // Blurs of 0.05 or less don't show, so the pixmap is drawn without the cost of blurring.
    if (pose.blur <= 0.05) {
        painter.drawPixmap(at, picture);
    } else if (detail == BlurDetail::half) {
        const QImage half =
            picture.toImage()
                .scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(QRectF(at, QSizeF(picture.size()) / dpr),
                          blurred(half, pose.blur * dpr / 2));
    } else {
        QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The pose's blur is in logical pixels, so it is scaled by the device pixel ratio for the
        // image's real pixels.
        image = blurred(image, pose.blur * dpr);
        image.setDevicePixelRatio(dpr);
        painter.drawImage(at, image);
    }
    painter.restore();
}

void PoseEffect::draw(QPainter* painter) {
    if (m_pose.isAtRest()) {
        drawSource(painter);
        return;
    }
    if (m_pose.opacity <= 0) return;
    QPoint offset;
    // Only a blurred pose needs the padded rectangle for the blur to spread into.
    const QPixmap source =
        sourcePixmap(Qt::LogicalCoordinates, &offset,
                     m_pose.blur > 0 ? QGraphicsEffect::PadToEffectiveBoundingRect
                                     : QGraphicsEffect::PadToTransparentBorder);
    paint(*painter, source, offset, sourceBoundingRect(Qt::LogicalCoordinates), m_pose,
          m_blurDetail);
}

} // namespace nolvea

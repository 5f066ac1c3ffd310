/*
 * Keeps one look and turns it into painting. setLook() enables the effect only for a look other
 * than rest; draw() paints the widget's offscreen copy through the look's transform and opacity,
 * blurring it first when the blur is noticeable.
 */
#include "ui/kit/motion/TransitionEffect.h"

#include "ui/kit/paint/Blur.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

TransitionEffect::TransitionEffect(QObject* parent)
    : QGraphicsEffect(parent) {
    setEnabled(false);
}

void TransitionEffect::setLook(const TransitionLook& look) {
    if (look == m_look) return;
    m_look = look;
    setEnabled(!look.isIdentity());
    // The bounds depend on the look, so they are renewed before the repaint that update() asks
    // for.
    updateBoundingRect();
    update();
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const {
    // Three standard deviations cover a blur's visible tail: a blur of 8 pads 24 px round both the
    // plain and the transformed rect.
    const double pad = std::ceil(3 * m_look.blur);
    const QRectF moved = m_look.transform(rect).mapRect(rect);
    return rect.united(moved).adjusted(-pad, -pad, pad, pad);
}

void TransitionEffect::draw(QPainter* painter) {
    if (m_look.isIdentity()) {
        drawSource(painter);
        return;
    }
    if (m_look.opacity <= 0) return;
    QPoint offset;
    const QPixmap source =
        sourcePixmap(Qt::LogicalCoordinates, &offset,
                     m_look.blur > 0 ? QGraphicsEffect::PadToEffectiveBoundingRect
                                     : QGraphicsEffect::PadToTransparentBorder);
    if (source.isNull()) return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * m_look.opacity);
    painter->setTransform(m_look.transform(bounds), true);
    if (m_look.blur > 0.05) {
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qreal dpr = source.devicePixelRatio();
        // The image is in device pixels, so a 4 px blur at ratio 2 becomes 8 here.
        image = blurred(image, m_look.blur * dpr);
        image.setDevicePixelRatio(dpr);
        painter->drawImage(offset, image);
    } else {
        painter->drawPixmap(offset, source);
    }
    painter->restore();
}

} // namespace nolvea

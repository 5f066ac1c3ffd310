/*
 * Draws a widget with an offset, uniform scale, blur and fade applied while it moves, and as the
 * plain widget once the look is at rest. setLook stores the look, switches the effect on only away
 * from rest and widens the painted area when the look reaches further. boundingRectFor reports
 * that area, and draw paints the source picture blurred into padding, scaled about its centre and
 * shifted.
 */
#include "ui/onboarding/PageMotionEffect.h"

#include "ui/kit/paint/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nolvea {

// At rest the widget paints as if the effect were not there: an enabled effect is drawn
// at twice its offset when the window is rendered into a picture of its own.
PageMotionEffect::PageMotionEffect(QObject* parent)
    : QGraphicsEffect(parent) {
    // Off until the first look away from rest, so a new effect paints nothing of its own.
    setEnabled(false);
}

void PageMotionEffect::setLook(const MotionLook& look) {
    if (look == m_look) return;
    // Only a look that reaches further needs a bigger area; a shrinking one keeps the old, larger
    // rect, which still covers it.
    const bool grows = look.blur > m_look.blur || look.scale > m_look.scale ||
                       std::abs(look.dx) > std::abs(m_look.dx) ||
                       std::abs(look.dy) > std::abs(m_look.dy);
    m_look = look;
    setEnabled(!look.isAtRest());
    if (grows) updateBoundingRect();
    update();
}

QRectF PageMotionEffect::boundingRectFor(const QRectF& rect) const {
    // Half the growth goes to each side, e.g. a 100×50 rect at scale 1.2 with blur 2 grows by 10+6
    // and 5+6 on each side; a scale below 1 adds nothing.
    const double grow = std::max(0.0, m_look.scale - 1) / 2;
    const double pad = 3 * m_look.blur;
    QRectF r = rect.adjusted(-rect.width() * grow - pad, -rect.height() * grow - pad,
                             rect.width() * grow + pad, rect.height() * grow + pad);
    // The union covers the scaled area both before and after the shift and never less than the
    // widget itself.
    return r | r.translated(m_look.dx, m_look.dy) | rect;
}

void PageMotionEffect::draw(QPainter* painter) {
    if (m_look.isAtRest()) {
        drawSource(painter);
        return;
    }
    // Nearly transparent: nothing is painted at all.
    if (m_look.opacity <= 0.001) return;
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (source.isNull()) return;
    const double dpr = source.devicePixelRatio();
    // The pixmap is in device pixels, so its size divided by the ratio gives the logical area it
    // covers.
    const QRectF area(offset, QSizeF(source.size()) / dpr);
    QPixmap picture = source;
    QPointF blurOffset;
    if (m_look.blur > 0.5) {
        // Room around the picture for the blur to spread into.
        const int pad = int(std::ceil(3 * m_look.blur * dpr));
        QImage padded(source.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
        padded.fill(Qt::transparent);
        {
            QPainter p(&padded);
            p.drawPixmap(pad, pad, source);
        }
        picture = QPixmap::fromImage(blurred(padded, m_look.blur * dpr));
        picture.setDevicePixelRatio(dpr);
        blurOffset = QPointF(pad, pad) / dpr;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * std::clamp(m_look.opacity, 0.0, 1.0));
    const QPointF centre = area.center();
    // Translating to the centre, scaling and translating back scales about the area's centre, with
    // the offset added on top.
    painter->translate(centre.x() + m_look.dx, centre.y() + m_look.dy);
    painter->scale(std::max(0.0, m_look.scale), std::max(0.0, m_look.scale));
    painter->translate(-centre);
    painter->drawPixmap(area.topLeft() - blurOffset, picture);
    painter->restore();
}

} // namespace nolvea

/*
 * Draws a widget through a Look: faded, transformed and optionally blurred, while the effect is
 * on. setLook turns the effect on only when the look differs from rest. boundingRectFor widens the
 * repaint area to cover the moved picture plus the blur spread. draw either passes the widget
 * through unchanged or takes its pixmap and hands it to the static paint, which other callers can
 * use directly.
 */
#include "ui/kit/motion/LookEffect.h"

#include "ui/kit/paint/Blur.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

LookEffect::LookEffect(QObject* parent)
    : QGraphicsEffect(parent) {
    // The effect starts off and is turned on only by a setLook that moves away from rest.
    setEnabled(false);
}

void LookEffect::setLook(const Look& look) {
    if (look == m_look) return;
    m_look = look;
    setEnabled(!look.isAtRest());
    updateBoundingRect();
    update();
}

QRectF LookEffect::boundingRectFor(const QRectF& rect) const {
    // Three standard deviations covers almost all of a Gaussian blur's spread. For example, a blur
    // of 2.5 gives ceil(7.5) = 8 pixels of padding on each side.
    const double pad = std::ceil(3 * m_look.blur);
    const QRectF moved = m_look.transform(rect).mapRect(rect);
    return rect.united(moved).adjusted(-pad, -pad, pad, pad);
}

void LookEffect::paint(QPainter& painter, const QPixmap& picture, QPointF at, const QRectF& bounds,
                       const Look& look, BlurDetail detail) {
    if (picture.isNull() || look.opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * look.opacity);
    painter.setTransform(look.transform(bounds), true);
    const qreal dpr = picture.devicePixelRatio();
    // Blurs of 0.05 or less don't show, so the pixmap is drawn as it is.
    if (look.blur <= 0.05) {
        painter.drawPixmap(at, picture);
    } else if (detail == BlurDetail::half) {
        const QImage half =
            picture.toImage()
                .scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(QRectF(at, QSizeF(picture.size()) / dpr),
                          blurred(half, look.blur * dpr / 2));
    } else {
        QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The blur is given in logical pixels, so it is scaled by the device pixel ratio to act on
        // the image's real pixels.
        image = blurred(image, look.blur * dpr);
        image.setDevicePixelRatio(dpr);
        painter.drawImage(at, image);
    }
    painter.restore();
}

void LookEffect::draw(QPainter* painter) {
    if (m_look.isAtRest()) {
        drawSource(painter);
        return;
    }
    if (m_look.opacity <= 0) return;
    QPoint offset;
    // Only a blurred look needs room around the widget for the blur to spread into.
    const QPixmap source =
        sourcePixmap(Qt::LogicalCoordinates, &offset,
                     m_look.blur > 0 ? QGraphicsEffect::PadToEffectiveBoundingRect
                                     : QGraphicsEffect::PadToTransparentBorder);
    paint(*painter, source, offset, sourceBoundingRect(Qt::LogicalCoordinates), m_look,
          m_blurDetail);
}

} // namespace nolvea

/*
 * A graphics effect that draws its widget faded, scaled about an anchor and optionally blurred, as
 * set by a PaneLook. At rest it draws the widget plainly. The static paint does the drawing for
 * any picture, and draw feeds it the widget's pixmap and anchor.
 */
#include "ui/settings/PaneEffect.h"

#include "ui/kit/paint/Blur.h"

#include <QPainter>

namespace nolvea {

PaneEffect::PaneEffect(std::optional<QPointF> anchor, QObject* parent)
    : QGraphicsEffect(parent)
    , m_anchor(anchor) {}

void PaneEffect::setLook(const PaneLook& look) {
    // An unchanged look skips the repaint.
    if (m_look == look) return;
    m_look = look;
    update();
}

void PaneEffect::paint(QPainter& p, const QPixmap& picture, QPointF at, const PaneLook& look,
                       QPointF anchor) {
    // Nothing is drawn for a missing picture, zero or negative opacity, or a non-positive scale.
    if (picture.isNull() || look.opacity <= 0 || look.scale <= 0) return;
    p.save();
    p.setOpacity(p.opacity() * look.opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the anchor, scaling, and translating back keeps the anchor point fixed while
    // everything else moves towards it or away from it.
    p.translate(anchor);
    p.scale(look.scale, look.scale);
    p.translate(-anchor);
    const qreal ratio = picture.devicePixelRatio();
    // The target is in logical units: an 800×600 pixmap at ratio 2 covers 400×300.
    const QRectF target(at, QSizeF(picture.size()) / ratio);
    if (look.blur < 0.5) {
        p.drawPixmap(target, picture, QRectF(picture.rect()));
    } else {
        // Blurred at half size: a quarter of the work, and a blur hides the difference.
        QImage half =
            picture.toImage()
                .scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The blur radius is converted to device pixels and then halved for the half-size image: a
        // blur of 8 at ratio 2 becomes a radius of 8 on the half image.
        p.drawImage(target, blurred(half, look.blur * ratio / 2));
    }
    p.restore();
}

void PaneEffect::draw(QPainter* painter) {
    // At rest no pixmap is made; the widget draws straight through.
    if (m_look.isAtRest()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    // Without a given anchor, the look scales about the centre of the widget's bounds.
    const QPointF anchor = m_anchor.value_or(boundingRect().center());
    paint(*painter, picture, offset, m_look, anchor);
}

} // namespace nolvea

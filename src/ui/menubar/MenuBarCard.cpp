/*
 * Paints the card's rounded glass shape with LiquidGlass. When ShapeLayer says the painter suits,
 * the glass is drawn once into an image and reused; it is redrawn only when the card's
 * device-pixel size or scale changes. glassDrawings counts those redraws.
 */
#include "ui/menubar/MenuBarCard.h"

#include "ui/kit/paint/LiquidGlass.h"
#include "ui/kit/paint/ShapeLayer.h"
#include "ui/menubar/MenuBarTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace nolvea {

MenuBarCard::MenuBarCard(std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(std::move(tint)) {
    const int pad = MenuBarTokens::kCardPadding;
    setContentsMargins(pad, pad, pad, pad);
}

void MenuBarCard::paintGlass(QPainter& p) const {
    QPainterPath shape;
    // Half a pixel in from each edge, so the shape's antialiased outline stays within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), MenuBarTokens::kCardRadius,
                         MenuBarTokens::kCardRadius);
    const LiquidGlass::Glass glass{m_tint};
    LiquidGlass::paintBack(p, shape, glass, Qt::transparent, false);
    LiquidGlass::paintFront(p, shape, glass, false);
}

void MenuBarCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // For an unsuitable painter the glass is drawn straight onto it each time, with no cache.
    if (!ShapeLayer::suits(p)) {
        paintGlass(p);
        return;
    }
    // Drawn once for the card's size and put down where asked: the connection dot's halo has
    // a corner of its card repainted on every frame.
    const double scale = ShapeLayer::pixelScale(p);
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    // For example, a 300×200 card at scale 2 caches 600×400 pixels. The device pixel ratio makes
    // drawImage lay it back over 300×200 logical units.
    if (m_glass.size() != pixels || m_glass.devicePixelRatio() != scale) {
        m_glass = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_glass.setDevicePixelRatio(scale);
        m_glass.fill(Qt::transparent);
        QPainter g(&m_glass);
        paintGlass(g);
        ++m_glassDrawings;
    }
    p.drawImage(QPointF(0, 0), m_glass);
}

} // namespace nolvea

/*
 * Draws a padded card on a glass rounded rectangle: the constructor fixes equal margins from the
 * shared look, so laid-out children sit inside the glass, and each paint lays the glass back and
 * then its front over one shared outline, tinted when a tint was given.
 */
#include "ui/tray/MenuBarCard.h"

#include "ui/kit/paint/LiquidGlass.h"
#include "ui/tray/MenuBarLook.h"

#include <QPainter>
#include <QPainterPath>

namespace nolvea {

MenuBarCard::MenuBarCard(std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(std::move(tint)) {
    const int pad = MenuBarLook::kCardPadding;
    setContentsMargins(pad, pad, pad, pad);
}

void MenuBarCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPainterPath shape;
    // The half-pixel inset keeps anything drawn centred on the outline inside the widget's rect.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), MenuBarLook::kCardRadius,
                         MenuBarLook::kCardRadius);
    const LiquidGlass::Glass glass{m_tint};
    LiquidGlass::paintBack(p, shape, glass, Qt::transparent, false);
    LiquidGlass::paintFront(p, shape, glass, false);
}

} // namespace nolvea

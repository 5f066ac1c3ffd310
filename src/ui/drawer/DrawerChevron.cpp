/*
 * Paints a row's chevron on each repaint from the current values of two springs held by reference,
 * so only repaints show their changes: the first gives the opacity, clamped to 0–1, and
 * DrawerMotion::chevronAngle turns the second into a rotation.
 */
#include "ui/drawer/DrawerChevron.h"

#include "ui/drawer/DrawerMotion.h"
#include "ui/kit/motion/SpringValue.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"

#include <QPainter>

#include <algorithm>

namespace nolvea {

DrawerChevron::DrawerChevron(const SpringValue& opacity, const SpringValue& turn, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
    , m_turn(turn) {
    setFixedSize(18, 18);
}

void DrawerChevron::paintEvent(QPaintEvent*) {
    const double opacity = std::clamp(m_opacity.value(), 0.0, 1.0);
    // Once fully faded, nothing is drawn and no pixmap is fetched.
    if (opacity <= 0) return;
    const QPixmap arrow = Symbols::pixmap(QStringLiteral("chevron.right"), 10,
                                          GlassInk::secondary(), devicePixelRatioF());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    // Its top sits 8 points down the header, turned about its own centre.
    p.translate(width() / 2.0, 8 + 5);
    p.rotate(DrawerMotion::chevronAngle(m_turn.value()));
    // Offsetting by half the requested size of 10 centres the arrow on the translated origin, so
    // the rotation turns it in place.
    p.drawPixmap(QPointF(-5, -5), arrow);
}

} // namespace nolvea

/*
 * Draws a small down chevron turned by a spring angle: 0 degrees while folded, 180 while open.
 * setOpen sets only the target; the FrameDriver then advances m_turn, and paintEvent rotates the
 * symbol about the widget's centre by its current value.
 */
#include "ui/onboarding/GoogleStepChevron.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"

#include <QPainter>

namespace nolvea {

GoogleStepChevron::GoogleStepChevron(QWidget* parent)
    : QWidget(parent) {
    // Fixed at its sizeHint, 15 × 15, so layouts never stretch it.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_driver = new FrameDriver(this, [this](double dt) { return m_turn.advance(dt); });
}

void GoogleStepChevron::setOpen(bool open) {
    const double target = open ? 180 : 0;
    // Compared with the target, not the current value, so a repeat call in the middle of a turn
    // does not restart the spring.
    if (target == m_turn.target()) return;
    // The card's change, with the same spring as the rest of it.
    m_driver->animate(m_turn, target, Theme::gentle());
}

void GoogleStepChevron::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_turn.value());
    p.drawPixmap(QPointF(-kSide / 2.0, -kSide / 2.0),
                 Symbols::pixmap(QStringLiteral("chevron.down"), kSide, Brand::suave(),
                                 devicePixelRatioF()));
}

} // namespace nolvea

/*
 * Draws one pre-rendered symbol pixmap centred in the widget. While pulsing, the driver runs
 * continuously and each frame sets the opacity from its time.
 */
#include "ui/kit/widgets/PulsingSymbol.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/Symbols.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

PulsingSymbol::PulsingSymbol(const QString& symbol, int side, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_pixmap(Symbols::pixmap(symbol, side, color, devicePixelRatioF()))
    , m_side(side)
    , m_driver(new FrameDriver(this)) {}

void PulsingSymbol::setPulsing(bool pulsing) {
    if (m_pulsing == pulsing) return;
    m_pulsing = pulsing;
    m_driver->setContinuous(pulsing);
    update();
}

void PulsingSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At time 0 the opacity is 1, at 0.5 it is 0.4, and at 1 it is back to 1.
    if (m_pulsing) p.setOpacity(0.4 + 0.6 * (0.5 + 0.5 * std::cos(2 * M_PI * m_driver->time())));
    p.drawPixmap(QPointF((width() - m_side) / 2.0, (height() - m_side) / 2.0), m_pixmap);
}

} // namespace nolvea

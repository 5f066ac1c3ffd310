/*
 * Paints a full-width bar whose height and colour come from SiteKit for the strong or plain rule.
 */
#include "ui/kit/paint/Regua.h"

#include "ui/kit/tokens/SiteKit.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

Regua::Regua(bool forte, QWidget* parent)
    : QWidget(parent)
    , m_forte(forte) {
    // Rounded up so that a fractional rule height, such as 1.5, fits in 2 whole pixels.
    setFixedHeight(int(std::ceil(SiteKit::ruleHeight(forte))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Regua::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width(), SiteKit::ruleHeight(m_forte)), SiteKit::ruleColor(m_forte));
}

} // namespace nolvea

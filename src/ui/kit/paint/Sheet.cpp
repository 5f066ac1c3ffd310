/*
 * Paints a SheetLook across the widget's whole rectangle through RoundedSheet::paint. Both setters
 * repaint only when the value changes, and painting over clear pixels swaps in the fill from
 * Compositing::solid.
 */
#include "ui/kit/paint/Sheet.h"

#include "ui/kit/paint/Compositing.h"
#include "ui/kit/paint/RoundedSheet.h"

#include <QPainter>

namespace nolvea {

Sheet::Sheet(const SheetLook& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look) {}

void Sheet::setLook(const SheetLook& look) {
    if (m_look == look) return;
    m_look = look;
    update();
}

void Sheet::setOverClearPixels(bool over) {
    if (m_overClearPixels == over) return;
    m_overClearPixels = over;
    update();
}

void Sheet::paintEvent(QPaintEvent*) {
    // A copy, so m_look keeps its own fill.
    SheetLook look = m_look;
    if (m_overClearPixels) look.fill = Compositing::solid(look.fill, this);
    QPainter p(this);
    RoundedSheet::paint(p, QRectF(rect()), look);
}

} // namespace nolvea

/*
 * Fills its whole rectangle in one colour; the fixed height of 1 makes it a line.
 */
#include "ui/kit/widgets/Rule.h"

#include <QPainter>

namespace nolvea {

Rule::Rule(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedHeight(1);
}

void Rule::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace nolvea

/*
 * Paints a fixed-size round glass disc with a white fill at the look's strength, an optional tint
 * over it, an optional pale edge, and the named symbol centred on top. After construction only the
 * symbol can change.
 */
#include "ui/kit/widgets/SymbolBadge.h"

#include "ui/kit/paint/BandedFill.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"

#include <QPainter>
#include <QPainterPath>

namespace nolvea {

SymbolBadge::SymbolBadge(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look)) {
    // The widget is fixed at the disc's side, matching its size hint.
    setFixedSize(m_look.side, m_look.side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolBadge::setSymbol(const QString& symbol) {
    if (m_look.symbol == symbol) return;
    m_look.symbol = symbol;
    update();
}

void SymbolBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased rim and the 1-pixel outline inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath circle;
    circle.addEllipse(disc);
    // Rows of badges are drawn together: each disc filled in place.
    BandedFill::fill(p, circle, Brand::withOpacity(Qt::white, m_look.fill));
    // An invalid tint, the default, leaves plain glass.
    if (m_look.tint.isValid()) BandedFill::fill(p, circle, m_look.tint);
    if (m_look.outlined) {
        p.setPen(QPen(Brand::withOpacity(Qt::white, 0.3), 1));
        p.drawPath(circle);
    }
    const int s = m_look.symbolSide;
    const QPixmap pm = Symbols::pixmap(m_look.symbol, s, m_look.color, devicePixelRatioF());
    // With a 34-pixel disc and a 15-pixel symbol, the symbol sits at 9.5 on each axis. A null
    // pixmap leaves the disc bare.
    if (!pm.isNull()) p.drawPixmap(QPointF((width() - s) / 2.0, (height() - s) / 2.0), pm);
}

} // namespace nolvea

/*
 * Draws a small capsule label: a faint tint of its colour as the fill, an optional small symbol,
 * and the text in the full colour, all centred. sizeHint measures the same pieces that paintEvent
 * lays out, with 7 px of padding on each side and 3 above and below. The fixed size policy makes
 * the widget take exactly that size. A symbol name Symbols does not know is dropped at
 * construction, so both methods treat it as no symbol.
 */
#include "ui/onboarding/Badge.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/onboarding/OnboardingFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

namespace {
constexpr int kBadgeSymbol = 8;
constexpr int kBadgeGap = 3;
} // namespace

Badge::Badge(const QString& text, const QColor& color, QWidget* parent, const QString& symbol)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_symbol(Symbols::isKnown(symbol) ? symbol : QString()) {
    setAccessibleName(text);
    setFont(OnboardingFonts::brand(10.5, OnboardingFonts::Weight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString& text) {
    // Unchanged text returns early, which skips a new layout and a repaint.
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    // updateGeometry is needed because the width depends on the text; update alone would repaint
    // at the old size.
    updateGeometry();
    update();
}

QSize Badge::sizeHint() const {
    const QFontMetricsF m(font());
    const double symbol = m_symbol.isEmpty() ? 0 : kBadgeSymbol + kBadgeGap;
    // Width is the symbol slot (8 + 3 = 11, or 0) plus the text's advance plus 14, and height is
    // the font height plus 6, both rounded up. A 40 px text with a symbol gives 11 + 40 + 14 = 65.
    return QSize(int(std::ceil(symbol + m.horizontalAdvance(m_text) + 14)),
                 int(std::ceil(m.height() + 6)));
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, Brand::withOpacity(m_color, 0.1));
    const QFontMetricsF m(font());
    const double textWidth = m.horizontalAdvance(m_text);
    const double symbol = m_symbol.isEmpty() ? 0 : kBadgeSymbol + kBadgeGap;
    double x = (r.width() - textWidth - symbol) / 2;
    if (!m_symbol.isEmpty()) {
        p.drawPixmap(QPointF(x, (r.height() - kBadgeSymbol) / 2),
                     Symbols::pixmap(m_symbol, kBadgeSymbol, m_color, devicePixelRatioF()));
        x += symbol;
    }
    p.setPen(m_color);
    p.setFont(font());
    // The box is one pixel wider than the measured text, leaving room for rounding so the last
    // glyph fits.
    p.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace nolvea

/*
 * A widget that paints the product name as a text path filled with its brush, so a gradient brush
 * runs across the glyphs. Its font and letter spacing depend only on the size, and the size hint
 * is measured with that same font.
 */
#include "ui/brand/Wordmark.h"

#include "ui/kit/tokens/BrandFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace nolvea {

Wordmark::Wordmark(double size, QBrush style, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_style(std::move(style)) {
    // The name is painted as a path rather than as text, so the accessible name carries the words.
    setAccessibleName(text());
    setAttribute(Qt::WA_TranslucentBackground);
}

QFont Wordmark::fontFor(double size) {
    QFont f = BrandFont::font(BrandFont::Face::semiBold, size, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking(size));
    return f;
}

QSize Wordmark::sizeHint() const {
    const QFontMetricsF fm(fontFor(m_size));
    // The extra pixel gives room for rounding, so the last glyph is not clipped.
    return QSizeF(fm.horizontalAdvance(text()), fm.height()).toSize() + QSize(1, 1);
}

void Wordmark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = fontFor(m_size);
    const QFontMetricsF fm(f);
    QPainterPath path;
    // The baseline sits at the ascent, which puts the top of the text at the widget's top.
    path.addText(QPointF(0, fm.ascent()), f, text());
    p.fillPath(path, m_style);
}

} // namespace nolvea

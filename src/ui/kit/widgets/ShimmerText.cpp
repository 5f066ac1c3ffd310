/*
 * Draws a line of text in a dimmed colour with a bright gradient band clipped to its letters,
 * placing the band from the time of a frame driver the widget owns. The static paint takes every
 * input as an argument, so other code can draw the same line into its own painter and rect. The
 * widget only supplies its text, font, tint, half-strength palette colour and the driver's time.
 */
#include "ui/kit/widgets/ShimmerText.h"

#include "ui/kit/motion/EffectsRules.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/tokens/Brand.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

ShimmerText::ShimmerText(QString text, QFont font, QColor tint, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_font(std::move(font))
    , m_tint(std::move(tint)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_driver = new FrameDriver(this);
    // The band never rests, so the driver runs continuously, with frames at least 1/30 s apart.
    m_driver->setMinimumInterval(1.0 / 30);
    m_driver->setContinuous(true);
}

void ShimmerText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    // The size hint is the text's measured width, so a new text must tell the layout as well as
    // repaint.
    updateGeometry();
    update();
}

QSize ShimmerText::sizeHint() const {
    const QFontMetricsF fm(m_font);
    return QSizeF(std::ceil(fm.horizontalAdvance(m_text)), std::ceil(fm.height())).toSize();
}

void ShimmerText::paint(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                        const QColor& base, const QColor& tint, double t) {
    if (text.isEmpty()) return;
    const QFontMetricsF fm(font);
    QPainterPath letters;
    // The baseline centres the font's line height in the rect and then drops by the ascent: for a
    // height of 20, a line height of 16 and an ascent of 12, it lands at top + 2 + 12 = 14.
    letters.addText(
        QPointF(rect.left(), rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent()), font,
        text);
    // Save and restore keep the clip path and antialiasing from leaking into a caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(letters, base);
    const auto band = EffectsRules::shimmerBand(t, rect.width());
    const double x = rect.left() + band.x;
    QLinearGradient g(x, 0, x + band.width, 0);
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(0.5, Brand::withOpacity(tint, 0.95));
    g.setColorAt(1, Qt::transparent);
    // Clipped to the glyph outlines, the band, clear at both edges and strongest in the middle,
    // lights only the letters.
    p.setClipPath(letters);
    p.fillRect(QRectF(x, rect.top(), band.width, rect.height()), g);
    p.restore();
}

void ShimmerText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The secondary style: the text colour at half strength.
    const QColor base = Brand::withOpacity(palette().color(QPalette::WindowText), 0.5);
    paint(p, rect(), m_text, m_font, base, m_tint, m_driver->time());
}

} // namespace nolvea

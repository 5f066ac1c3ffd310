/*
 * Draws a rounded button whose fill and ink blend from the rest look toward the hover look by an
 * eased hover amount, and whose whole body shrinks while pressed through a spring. One frame
 * driver advances both values. Hover and clicks are tested against the rounded shape. A working
 * state draws and acts as disabled, refusing hits and swallowing Space and Select, yet keeps the
 * focus. The text is drawn alone, beside a recoloured symbol, or after the button's icon, and each
 * pair is centred as one block.
 */
#include "ui/kit/widgets/SiteButton.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/ColorBlend.h"
#include "ui/kit/widgets/FocusRing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

namespace {

constexpr int kSymbolGap = 5;
// A picture in its own colours (a maker's badge) stands a little further from the text.
constexpr int kIconGap = 8;

// The symbol is as tall as the font's ascent, rounded: an ascent of 11.6 gives a 12-pixel symbol.
int symbolSide(const QFont& font) {
    return int(std::round(QFontMetricsF(font).ascent()));
}

QPainterPath shapeOf(const QRectF& r) {
    QPainterPath path;
    path.addRoundedRect(r, SiteKit::kButtonRadius, SiteKit::kButtonRadius);
    return path;
}

} // namespace

SiteButton* SiteButton::small(const QString& text, SiteKit::Kind kind) {
    auto* b = new SiteButton(text, kind, SiteKit::Size::small);
    b->setAccessibleName(text);
    return b;
}

SiteButton::SiteButton(const QString& text, SiteKit::Kind kind, SiteKit::Size size, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_size(size) {
    setText(text);
    setFont(SiteKit::buttonFont(size));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRing::setCorner(this, SiteKit::kButtonRadius);
    // Hover is advanced first into its own variable so that the || cannot skip it once the scale
    // reports motion. The driver keeps going while either value still moves.
    m_driver = new FrameDriver(this, [this](double dt) {
        bool moving = m_hoverAmount.advance(dt);
        return m_scale.advance(dt) || moving;
    });
    // Pressing springs the scale down to the pressed size and releasing springs it back to 1.
    connect(this, &QAbstractButton::pressed, this,
            [this] { m_driver->animate(m_scale, SiteKit::kPressedScale, Theme::snappy()); });
    connect(this, &QAbstractButton::released, this,
            [this] { m_driver->animate(m_scale, 1, Theme::snappy()); });
}

void SiteButton::setSymbol(const QString& name, SymbolPlace place) {
    if (m_symbol == name && m_symbolPlace == place) return;
    m_symbol = name;
    m_symbolPlace = place;
    updateGeometry();
    update();
}

QSize SiteButton::sizeHint() const {
    const auto m = SiteKit::metrics(m_kind, m_size);
    const QFontMetricsF fm(font());
    double w = fm.horizontalAdvance(text()) + 2 * m.horizontalPadding;
    // For example, a 60-pixel text with 14 of padding on each side is 88 wide, and a 12-pixel
    // symbol plus the 5-pixel gap makes it 105.
    if (!m_symbol.isEmpty()) w += symbolSide(font()) + kSymbolGap;
    if (!icon().isNull()) w += iconSize().width() + kIconGap;
    const double h = std::max(m.minimumHeight, fm.height());
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void SiteButton::setWorking(bool working) {
    if (m_working == working) return;
    m_working = working;
    // Clears any press in progress, so the button is not left held down once it starts working.
    if (working) setDown(false);
    // Hover is dropped on entering work. On leaving it, m_hover stays false until the next mouse
    // move tests the shape again.
    setHover(m_hover && !working);
    update();
}

// The keys that press it are dropped while it works, not passed on to what holds it.
void SiteButton::keyPressEvent(QKeyEvent* e) {
    // Accepting the key stops it here, so the widget that holds the button does not receive it.
    if (m_working && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Select)) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void SiteButton::keyReleaseEvent(QKeyEvent* e) {
    if (m_working && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Select)) {
        e->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(e);
}

bool SiteButton::hitButton(const QPoint& pos) const {
    // Refusing every point while working blocks clicks and also makes mouseMoveEvent clear the
    // hover.
    if (m_working) return false;
    // Adding half a pixel tests the centre of the pixel under the cursor against the rounded
    // outline.
    return shapeOf(rect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void SiteButton::setHover(bool hover) {
    if (m_hover == hover) return;
    m_hover = hover;
    // With reduced motion the hover look switches at once instead of easing.
    if (FrameClock::shared().reduceMotion())
        m_hoverAmount.jump(hover ? 1 : 0);
    else
        m_hoverAmount.retarget(hover ? 1 : 0);
    m_driver->kick();
}

void SiteButton::mouseMoveEvent(QMouseEvent* e) {
    setHover(hitButton(e->position().toPoint()));
    QAbstractButton::mouseMoveEvent(e);
}

void SiteButton::leaveEvent(QEvent* e) {
    setHover(false);
    QAbstractButton::leaveEvent(e);
}

void SiteButton::changeEvent(QEvent* e) {
    // The look depends on the enabled state, so a change needs a repaint.
    if (e->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(e);
}

SiteKit::ButtonLook SiteButton::currentLook() const {
    // Working counts as disabled here, so a working button gets the unblended rest look.
    const bool enabled = isEnabled() && !m_working;
    const auto rest = SiteKit::look(m_kind, false, enabled);
    if (!enabled) return rest;
    const auto hovered = SiteKit::look(m_kind, true, enabled);
    const double t = m_hoverAmount.value();
    auto out = rest;
    // Fill and ink blend linearly by the hover amount, so t = 0.5 gives colours halfway between
    // the rest and hover looks. Opacity and border stay those of the rest look.
    out.fill = blendColors(rest.fill, hovered.fill, t);
    out.ink = blendColors(rest.ink, hovered.ink, t);
    return out;
}

void SiteButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto look = currentLook();
    p.setOpacity(look.opacity);
    const double s = m_scale.value();
    const QPointF c = QRectF(rect()).center();
    // Scaling about the centre shrinks the button evenly: at s = 0.96 a 100×36 button loses 2
    // pixels at each side and 0.72 at top and bottom.
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);
    const QRectF r = rect();
    p.fillPath(shapeOf(r), look.fill);
    if (look.border) {
        const double w = look.borderWidth;
        p.setPen(QPen(*look.border, w));
        p.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the stroke inside the shape, and reducing the
        // radius by the same amount keeps the corners concentric with the fill.
        p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), SiteKit::kButtonRadius - w / 2,
                          SiteKit::kButtonRadius - w / 2);
    }
    p.setPen(look.ink);
    p.setFont(font());
    // With an icon set, this branch returns early, so any symbol is not drawn.
    if (!icon().isNull()) {
        // The picture and the text centred together.
        const QSize side = iconSize();
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        const double left = r.center().x() - (side.width() + kIconGap + textWidth) / 2;
        icon().paint(&p,
                     QRectF(left, r.center().y() - side.height() / 2.0, side.width(), side.height())
                         .toRect());
        p.drawText(QRectF(left + side.width() + kIconGap, r.top(), textWidth + 1, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    const QPixmap symbol = m_symbol.isEmpty() ? QPixmap()
                                              : Symbols::pixmap(m_symbol, symbolSide(font()),
                                                                look.ink, devicePixelRatioF());
    // An empty name, or a name that yields no pixmap, falls back to the text centred alone.
    if (symbol.isNull()) {
        p.drawText(r, Qt::AlignCenter, text());
        return;
    }
    // The symbol and the text centred together.
    const int side = symbolSide(font());
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // With the centre at 50, a 12-pixel symbol, the 5-pixel gap and a 40-pixel text, the block is
    // 57 wide and starts at 21.5. Leading puts the symbol at 21.5 and the text at 38.5. Trailing
    // puts the text at 21.5 and the symbol at 66.5.
    const double left = r.center().x() - (side + kSymbolGap + textWidth) / 2;
    const bool trailing = m_symbolPlace == SymbolPlace::trailing;
    const double textLeft = trailing ? left : left + side + kSymbolGap;
    const double symbolLeft = trailing ? left + textWidth + kSymbolGap : left;
    p.drawPixmap(QPointF(symbolLeft, r.center().y() - side / 2.0), symbol);
    p.drawText(QRectF(textLeft, r.top(), textWidth + 1, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace nolvea

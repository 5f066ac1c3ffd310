/*
 * Draws a capsule push button for the tray, in two sizes, either icon-only or with a title and an
 * optional icon. The size hints come from the title's measured width plus padding and an icon
 * slot. Painting repeats that arithmetic to centre the icon and title, and elides the title only
 * when the width falls short. Enter and leave events track hover. A tint, when given, replaces the
 * glass fill and turns the ink white.
 */
#include "ui/tray/MenuBarButton.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/tray/MenuBarLook.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nolvea {

MenuBarButton::MenuBarButton(const QString& title, const QString& symbol, bool iconOnly, Size size,
                             std::optional<QColor> prominentTint, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_iconOnly(iconOnly)
    , m_size(size)
    , m_tint(std::move(prominentTint)) {
    setText(title);
    setAccessibleName(title);
    setFont(MenuBarLook::font(size == Size::small ? 11 : 13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setCapsule(this);
    // Text buttons may shrink under layout pressure down to the minimum hint; icon-only buttons
    // keep their size.
    setSizePolicy(iconOnly ? QSizePolicy::Fixed : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

int MenuBarButton::height() const {
    return m_size == Size::small ? 22 : 28;
}

int MenuBarButton::iconSide() const {
    return m_size == Size::small ? 11 : 14;
}

QSize MenuBarButton::sizeHint() const {
    const int h = height();
    // Icon-only is a near-square capsule: 26 × 22 small, 32 × 28 regular.
    if (m_iconOnly) return {h + 4, h};
    const int pad = m_size == Size::small ? 10 : 12;
    // For example, a regular button whose title measures 60.3 px, with a known icon: ceil gives
    // 61, plus 24 of padding, plus 14 for the icon and 5 for the gap, for 104 × 28.
    int w = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2 * pad;
    // Only a known symbol reserves room for the icon and its 5 px gap.
    if (!m_symbol.isEmpty() && Symbols::isKnown(m_symbol)) w += iconSide() + 5;
    return {w, h};
}

QSize MenuBarButton::minimumSizeHint() const {
    if (m_iconOnly) return sizeHint();
    const int pad = m_size == Size::small ? 10 : 12;
    const bool icon = !m_symbol.isEmpty() && Symbols::isKnown(m_symbol);
    // Room for the padding, the icon and a lone ellipsis, so the title can shrink to "…" and no
    // further.
    return {2 * pad + (icon ? iconSide() + 5 : 0) + QFontMetrics(font()).horizontalAdvance(u'…'),
            height()};
}

void MenuBarButton::enterEvent(QEnterEvent* e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void MenuBarButton::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void MenuBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.4);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // Pressed darkens the fill. Hover lightens a tint but swaps the glass fill for a stronger ink.
    // A disabled button shows no hover.
    QColor fill = m_tint ? *m_tint : GlassInk::ink(0.12);
    if (isDown())
        fill = fill.darker(120);
    else if (m_hover && isEnabled())
        fill = m_tint ? fill.lighter(115) : GlassInk::ink(0.2);
    p.fillPath(capsule, fill);
    p.setPen(QPen(GlassInk::ink(m_tint ? 0.25 : 0.3), 1));
    p.drawPath(capsule);

    const QColor ink = m_tint ? QColor(Qt::white) : GlassInk::primary();
    const int side = iconSide();
    const QPixmap icon = Symbols::pixmap(m_symbol, side, ink, devicePixelRatioF());
    if (m_iconOnly) {
        if (!icon.isNull())
            p.drawPixmap(QPointF((width() - side) / 2.0, (QWidget::height() - side) / 2.0), icon);
        return;
    }
    const QFontMetrics fm(font());
    const int pad = m_size == Size::small ? 10 : 12;
    // Room can go negative when the padding and icon exceed the width; the elide below clamps it
    // to 0.
    const int room = width() - 2 * pad - (icon.isNull() ? 0 : side + 5);
    // The hint rounds the title's width; only a real lack of room elides it.
    const QString title = fm.horizontalAdvance(text()) <= room + 1
                              ? text()
                              : fm.elidedText(text(), Qt::ElideRight, std::max(room, 0));
    const int textWidth = fm.horizontalAdvance(title);
    const int total = textWidth + (icon.isNull() ? 0 : side + 5);
    // The icon and title are centred as one group. For example, a width of 120 with a 50 px title
    // and a 14 px icon gives a total of 69 and an x of 25.5.
    double x = (width() - total) / 2.0;
    if (!icon.isNull()) {
        p.drawPixmap(QPointF(x, (QWidget::height() - side) / 2.0), icon);
        x += side + 5;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(x, 0, textWidth + 1, QWidget::height()), Qt::AlignVCenter | Qt::AlignLeft,
               title);
}

} // namespace nolvea

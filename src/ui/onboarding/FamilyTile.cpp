/*
 * A checkable tile for one AI family: it draws its symbol, title and subtitle from
 * AIStepRules::row, with two animated states. setState is what changes the selection. A click
 * emits as usual, but nextCheckState does nothing, so the page must call setState for the chosen
 * provider. setState starts springs for the highlight and the found dot, and the FrameDriver keeps
 * ticking while either is moving. paintEvent reads their current values to blend the sheet, tint
 * the icon and fade in a green dot.
 */
#include "ui/onboarding/FamilyTile.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/onboarding/OnboardingFonts.h"

#include <QPainter>

#include <algorithm>

namespace nolvea {

using AIStepRules::Family;

namespace {

QColor blend(const QColor& from, const QColor& to, double t) {
    // Each channel, alpha included, is mixed linearly: t = 0 gives from, t = 1 gives to, and 0.5
    // gives the midpoint.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(
        float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
        float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

} // namespace

FamilyTile::FamilyTile(Family family, QWidget* parent)
    : QAbstractButton(parent)
    , m_family(family) {
    const AIStepRules::FamilyRow& tile = AIStepRules::row(family);
    setAccessibleName(*tile.title);
    setAccessibleDescription(*tile.subtitle);
    setCursor(Qt::PointingHandCursor);
    // One of three: read as radio buttons, the chosen one checked.
    setCheckable(true);
    // Exclusive among the sibling checkable buttons under the same parent, so checking one tile
    // clears the others.
    setAutoExclusive(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_highlight.advance(dt);
        // Each spring advances on every tick. The highlight is advanced first, and foundShown's
        // call sits to the left of ||, so short-circuiting never skips either one. The driver
        // keeps running while either reports motion.
        return m_foundShown.advance(dt) || moving;
    });
}

void FamilyTile::setState(bool selected, bool found) {
    // When nothing changed, return early, so a repeated call does not restart a spring.
    if (selected == m_selected && found == m_found) return;
    if (selected != m_selected) m_driver->animate(m_highlight, selected ? 1 : 0, Theme::snappy());
    if (found != m_found) m_driver->animate(m_foundShown, found ? 1 : 0, Theme::snappy());
    m_selected = selected;
    m_found = found;
    // The checked state comes from here, kept in step with m_selected, since nextCheckState leaves
    // it alone.
    setChecked(selected);
    update();
}

QSize FamilyTile::sizeHint() const {
    return {200, 62};
}

void FamilyTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The plain sheet, and the highlighted one over it as far as the selection has come.
    const double highlight = std::clamp(m_highlight.value(), 0.0, 1.0);
    // The plain sheet is always drawn, and the selected look goes over it at the highlight's
    // opacity, so a spring halfway through shows a blend of the two.
    RoundedSheet::paint(p, r, SheetLooks::folha(12, false));
    if (highlight > 0) {
        p.save();
        p.setOpacity(highlight);
        RoundedSheet::paint(p, r, SheetLooks::folha(12, true));
        p.restore();
    }
    const AIStepRules::FamilyRow& tile = AIStepRules::row(m_family);
    const QPixmap icon =
        Symbols::pixmap(*tile.symbol, 17, blend(Brand::chuva(), Brand::tinta(), highlight));
    const double x = 12;
    // The 17 px icon sits at x = 14, centred vertically (half of 17 is 8.5); a null pixmap is
    // skipped.
    if (!icon.isNull()) p.drawPixmap(QPointF(x + 2, r.center().y() - 8.5), icon);
    const QFont title = OnboardingFonts::brand(14, OnboardingFonts::Weight::bold);
    const QFont subtitle = OnboardingFonts::brand(12, OnboardingFonts::Weight::regular);
    // The text starts at 12 + 22 + 10 = 44 px.
    const double tx = x + 22 + 10;
    p.setFont(title);
    p.setPen(Brand::tinta());
    // The title is bottom-aligned in the upper half and the subtitle top-aligned in the lower
    // half, so the pair sits around the tile's middle, with 20 px kept clear on the right for the
    // found dot. At height 62 the title box spans y 12 to 31 and the subtitle box y 33 to 52.
    p.drawText(QRectF(tx, 12, r.width() - tx - 20, r.height() / 2 - 12),
               Qt::AlignLeft | Qt::AlignBottom, *tile.title);
    p.setFont(subtitle);
    p.setPen(Brand::suave());
    p.drawText(QRectF(tx, r.height() / 2 + 2, r.width() - tx - 20, r.height() / 2 - 12),
               Qt::AlignLeft | Qt::AlignTop, *tile.subtitle);
    // Drawn last, at the found spring's opacity: a 7 px dot 12 px in from the right edge, centred
    // vertically.
    if (const double found = std::clamp(m_foundShown.value(), 0.0, 1.0); found > 0) {
        p.setOpacity(found);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::verde());
        p.drawEllipse(QRectF(r.right() - 12 - 7, r.center().y() - 3.5, 7, 7));
    }
}

} // namespace nolvea

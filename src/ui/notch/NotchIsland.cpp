/*
 * Paints the island's black shape with its glow, and holds two NotchEar children that draw the
 * contents of the top band. setLook splits one look into left and right ear content, then places
 * the ears and repaints. Each ear sits over a rectangle derived from the body and the notch width,
 * grown by NotchEar::kMargin. The glow takes one of two forms depending on whether the screen is
 * composited, and tooltip events are answered only over the right ear.
 */
#include "ui/notch/NotchIsland.h"

#include "ui/kit/paint/Compositing.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/notch/NotchEar.h"
#include "ui/notch/NotchTokens.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace nolvea {

NotchIsland::NotchIsland(QWidget* parent)
    : QWidget(parent)
    , m_left(new NotchEar(NotchEar::Side::left, this))
    , m_right(new NotchEar(NotchEar::Side::right, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void NotchIsland::setLook(const Look& look) {
    // Both ears get their content on each call; an ear ignores content equal to what it already
    // holds.
    m_look = look;
    NotchEar::Content left;
    left.status = look.status;
    left.effect = look.statusEffect;
    m_left->setContent(left);
    NotchEar::Content right;
    right.right = look.right;
    right.symbols = look.rightSymbols;
    right.icon = look.targetIcon;
    right.effect = NotchMotion::rightEffect(look.right);
    m_right->setContent(right);
    placeEars();
    update();
}

void NotchIsland::resizeEvent(QResizeEvent*) {
    placeEars();
}

void NotchIsland::placeEars() {
    const int m = NotchEar::kMargin;
    // The ears are grown by kMargin here because NotchEar insets by the same amount when painting.
    m_left->setGeometry(leftEar().adjusted(-m, -m, m, m));
    m_right->setGeometry(rightEar().adjusted(-m, -m, m, m));
}

QRect NotchIsland::leftEar() const {
    const QRect b = body();
    const int e = NotchEars::earWidth(b.width(), m_look.notchWidth);
    // The left ear starts 22 px into the body and is 14 px narrower than the ear block, never
    // negative: e = 100 gives 86 px at body.left + 22.
    return {b.left() + 22, 0, std::max(0, e - 14), m_look.notchHeight};
}

QRect NotchIsland::rightEar() const {
    const QRect b = body();
    const int e = NotchEars::earWidth(b.width(), m_look.notchWidth);
    const int w = std::max(0, e - 14);
    // Mirrored from the exclusive right edge: for a body spanning x 0 to 399 with w = 86, the ear
    // starts at 400 - 22 - 86 = 292.
    return {b.right() + 1 - 22 - w, 0, w, m_look.notchHeight};
}

void NotchIsland::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = body();
    const QPainterPath path = m_look.shape.path(b);

    // The glow: the outline drawn wider and fainter outwards, moved 2 px down. Put on the
    // screen without a compositor, faint light comes out black and a wide solid band reads as
    // a slab under the island: a thin rim hugging the outline instead, brighter and a little
    // wider with the voice.
    if (m_look.glow.radius > 0 && m_look.glow.color.alpha() > 0 &&
        !Compositing::isComposited(this)) {
        const QColor g = m_look.glow.color;
        // The rim is opaque, darkened by k from 0.45 at zero alpha to 1 at full; alpha 0.5 gives k
        // = 0.725.
        const double k = 0.45 + 0.55 * g.alphaF();
        const QColor rim =
            QColor::fromRgbF(float(g.redF() * k), float(g.greenF() * k), float(g.blueF() * k));
        using P = NotchPresentation;
        // The glow radius maps onto 0..1 between the quiet and loud radii, which widens the rim by
        // up to 2 px.
        const double loudness = std::clamp(
            (m_look.glow.radius - P::kQuietGlow) / (P::kLoudGlow - P::kQuietGlow), 0.0, 1.0);
        p.setPen(QPen(rim, 2 * (kRimEdge + loudness), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else if (m_look.glow.radius > 0 && m_look.glow.color.alpha() > 0) {
        // Eight strokes go from widest to narrowest, the widest being the faintest: i = 8 gives
        // width 2r at 0.0225 of the alpha, and i = 1 gives width r/4 at 0.18 of it.
        const int rings = 8;
        for (int i = rings; i >= 1; --i) {
            QColor c = m_look.glow.color;
            c.setAlphaF(c.alphaF() * 0.18 * (1.0 - double(i - 1) / rings));
            p.setPen(QPen(c, 2.0 * m_look.glow.radius * i / rings, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path.translated(0, 2));
        }
    }
    // Filling after the strokes covers their inner halves, so only the outer part of the glow or
    // rim shows.
    p.fillPath(path, Qt::black);
}

bool NotchIsland::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = NotchEars::rightTooltip(m_look.right);
        if (!tip.isEmpty() && rightEar().contains(help->pos()))
            QToolTip::showText(help->globalPos(), tip, this);
        else
            QToolTip::hideText();
        // Every tooltip event is consumed; text shows only over the right ear when its indicator
        // has a tooltip, and otherwise any open tooltip is hidden.
        return true;
    }
    return QWidget::event(e);
}

} // namespace nolvea

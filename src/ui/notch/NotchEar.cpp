/*
 * Draws one end of the island's top band: the left side a single status symbol, the right side
 * either an unseen-result dot or an optional target icon followed by a row of symbols. setContent
 * compares incoming content with the held copy. It starts the ReplaceTransition only when a symbol
 * changes, and it arms a one-off bounce that the FrameDriver advances through step. paintEvent
 * reads the bounce time for scale and the driver's time for pulse opacity.
 */
#include "ui/notch/NotchEar.h"

#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/notch/NotchTokens.h"

#include <QPainter>

namespace nolvea {

using Effect = NotchMotion::SymbolEffect;

NotchEar::NotchEar(Side side, QWidget* parent)
    : QWidget(parent)
    , m_side(side) {
    // Pointer events pass through the ear to the island beneath it, which answers for the right
    // ear's tooltip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its pictures, and the blur of them, keep clear around the symbol.
    setAttribute(Qt::WA_TranslucentBackground);
    // The status symbols follow the stage with the morph, the indicator the quicker spring.
    m_replace = new ReplaceTransition(
        this, side == Side::left ? Theme::morph() : Theme::snappy(),
        [this](double progress) { return NotchMotion::earPose(m_swap, progress); });
    // The driver calls step with each frame's elapsed time, and step's result reports whether the
    // bounce is still running.
    m_driver = new FrameDriver(this, [this](double dt) { return step(dt); });
}

bool NotchEar::isReplacing() const {
    return m_replace->isRunning();
}

void NotchEar::setContent(const Content& content) {
    // Unchanged content is ignored, so repeated identical looks neither restart the replace nor
    // replay the bounce.
    if (content == m_content) return;
    // A change of effect alone does not count here: it can bounce or pulse the symbol without
    // replacing it.
    const bool symbolChanged = content.status != m_content.status ||
                               content.right != m_content.right ||
                               content.symbols != m_content.symbols;
    if (symbolChanged) {
        // The incoming indicator's transition; when nothing comes, the leaving one's.
        const NotchEars::Right swapFor =
            content.right != NotchEars::Right::none ? content.right : m_content.right;
        // The left ear always uses the blur replace; the right one picks its swap per indicator.
        m_swap = m_side == Side::left ? NotchMotion::EarSwap::blurReplace
                                      : NotchMotion::rightSwap(swapFor);
        // This runs while m_content still holds the outgoing content.
        m_replace->aboutToChange();
    }
    // The bounce replays when bounce newly arrives, or when it stays but the status changes, e.g.
    // a bouncing success followed by a bouncing error.
    const bool bounces = content.effect == Effect::bounce &&
                         (m_content.effect != Effect::bounce || content.status != m_content.status);
    m_content = content;
    if (bounces && !FrameClock::shared().reduceMotion()) {
        // m_bounce counts elapsed bounce time from zero; a negative value means no bounce is
        // running.
        m_bounce = 0;
        m_driver->kick();
    }
    // A pulse keeps the driver ticking without end so that paintEvent gets a fresh time each
    // frame.
    m_driver->setContinuous(m_content.effect == Effect::pulse);
    update();
}

bool NotchEar::step(double dt) {
    // With a bounce of duration d, m_bounce grows by dt until it reaches d, then drops to -1 and
    // stops the driver.
    if (m_bounce < 0) return false;
    m_bounce += dt;
    if (m_bounce >= Transitions::bounce().duration()) m_bounce = -1;
    return m_bounce >= 0;
}

void NotchEar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // NotchIsland grows this widget by kMargin on each side, so insetting by it gives back the
    // ear's own rectangle.
    const QRect ear = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double opacity = m_content.effect == Effect::pulse && !FrameClock::shared().reduceMotion()
                               ? NotchMotion::pulse(m_driver->time())
                               : 1.0;
    const double scale = m_bounce < 0 ? 1.0 : Transitions::bounce().valueAt(m_bounce);
    auto drawSymbol = [&](const NotchEars::Symbol& s, QPointF centre) {
        // The pixmap square is 4 px larger than the symbol, e.g. size 15 gives a 19 px square
        // centred on the point.
        const int side = s.size + 4;
        p.save();
        p.translate(centre);
        p.scale(scale, scale);
        p.setOpacity(opacity);
        p.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side),
                     NotchTokens::symbol(s.name, side, s.color), QRectF());
        p.restore();
    };

    const double cy = ear.center().y() + 0.5;
    if (m_side == Side::left) {
        if (m_content.status) {
            const int side = m_content.status->size + 4;
            drawSymbol(*m_content.status, QPointF(ear.left() + side / 2.0, cy));
        }
        return;
    }

    // x starts at the exclusive right edge and moves left as each piece is laid down.
    double x = ear.right() + 1;
    if (m_content.right == NotchEars::Right::unseen) {
        const QColor dot = Theme::dictation().accent;
        QColor halo = dot;
        halo.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        // A 7.5 px translucent halo and a 3.5 px solid dot share a centre 4.5 px in from the right
        // end.
        p.drawEllipse(QPointF(x - 4.5, cy), 7.5, 7.5);
        p.setBrush(dot);
        p.drawEllipse(QPointF(x - 4.5, cy), 3.5, 3.5);
        return;
    }
    // The app icon belongs only to the target indicator: an 18 px square at the far right, then a
    // 6 px gap.
    if (!m_content.icon.isNull() && m_content.right == NotchEars::Right::target) {
        x -= 18;
        p.drawImage(QRectF(x, cy - 9, 18, 18), m_content.icon);
        x -= 6;
    }
    // Walking backwards keeps the list's reading order, with the last symbol at the far right;
    // sizes 11 and 12 take 16 px, a 6 px gap, then 15 px.
    for (auto it = m_content.symbols.rbegin(); it != m_content.symbols.rend(); ++it) {
        const int side = it->size + 4;
        x -= side;
        drawSymbol(*it, QPointF(x + side / 2.0, cy));
        x -= 6;
    }
}

} // namespace nolvea

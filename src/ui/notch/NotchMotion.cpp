/*
 * Shapes how the island moves between presentations, both as stateless poses computed from a
 * progress value and as a set of springs for the island's size, corners, glow, brand mark and
 * card. The caller aims the springs with setTarget and replaceCard, moves time with advance on
 * each tick, and reads the result with frame(). frame() turns the spring values into a Frame
 * through the same pose helpers (mark, cardIn, cardOut) that the other pieces use. The glow's
 * colour is kept apart from its alpha, so the hue outlives a fade to transparent.
 */
#include "ui/notch/NotchMotion.h"

#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/Theme.h"

#include <algorithm>
#include <cmath>

namespace nolvea {

namespace {
// Opacity-like values can be handed in outside 0..1, for instance by a spring that overshoots.
// Each use pins them into that range.
double clamped(double v) {
    return std::clamp(v, 0.0, 1.0);
}
} // namespace

Pose NotchMotion::cardIn(double progress) {
    return Transitions::scaleFade(kCardFrom, {0.5, 0}, progress);
}

Pose NotchMotion::cardOut(double opacity) {
    Pose l;
    l.opacity = clamped(opacity);
    return l;
}

Pose NotchMotion::mark(double shown) {
    Pose l;
    l.opacity = clamped(shown);
    // Scale and blur follow `shown` in a straight line. At 0.5 this gives opacity 0.5, scale 0.75
    // and blur 2; at 0 it gives scale 0.5 and blur 4.
    l.scale = 0.5 + 0.5 * shown;
    l.blur = 4 * (1 - clamped(shown));
    return l;
}

Pose NotchMotion::row(double progress) {
    return Transitions::rise(-kRowRise, progress);
}

Pose NotchMotion::plane(double flown) {
    Pose l;
    // At flown 1 the plane has moved 26 px right and 22 px up, shrunk to 0.4 and faded out
    // entirely.
    l.offset = QPointF(26 * flown, -22 * flown);
    l.scale = 1 - 0.6 * flown;
    l.opacity = clamped(1 - flown);
    return l;
}

Pose NotchMotion::check(double flown) {
    Pose l;
    // The check grows from 0.2 to full size while it fades in, so it takes the plane's place over
    // the same flight.
    l.scale = 0.2 + 0.8 * flown;
    l.opacity = clamped(flown);
    return l;
}

Pose NotchMotion::sendButton(double progress) {
    // The framework's scale transition starts from a point, not from nothing.
    return Transitions::scaleFade(0.00001, {0.5, 0.5}, progress);
}

double NotchMotion::fieldRoom(bool empty, int keyCapWidth, int sendSide, int gap) {
    // With an empty field, a 30 px key cap and a 6 px gap, the room is 36. A piece of zero width
    // leaves no room and no gap.
    const int piece = empty ? keyCapWidth : sendSide;
    return piece > 0 ? piece + gap : 0;
}

Pose NotchMotion::symbolSwap(double progress) {
    return Transitions::blurReplace(progress);
}

Pose NotchMotion::capsule(double progress) {
    return Transitions::blurReplace(progress);
}

SpringSpec NotchMotion::capsuleSpring() {
    return Theme::morph();
}

NotchMotion::EarSwap NotchMotion::rightSwap(NotchEars::Right right) {
    using Right = NotchEars::Right;
    // Unseen, question and conversation grow from a point. Every other indicator, and none, blurs
    // in and out.
    switch (right) {
    case Right::unseen:
    case Right::question:
    case Right::conversation:
        return EarSwap::scaleFade;
    case Right::none:
    case Right::target:
    case Right::tool:
    case Right::thinking:
        break;
    }
    return EarSwap::blurReplace;
}

Pose NotchMotion::earPose(EarSwap swap, double progress) {
    // scaleFade reuses the send button's pose, so these ears start from a near-zero scale about
    // their centre.
    if (swap == EarSwap::scaleFade) return sendButton(progress);
    return Transitions::blurReplace(progress);
}

NotchMotion::SymbolEffect NotchMotion::statusEffect(AppState::Stage stage, bool isSpeaking) {
    // Success bounces whether or not anything is speaking. Speaking only matters in the answer
    // stage.
    if (stage == AppState::Stage::success) return SymbolEffect::bounce;
    // The speaker's waves run while the answer is spoken.
    if (stage == AppState::Stage::answer && isSpeaking) return SymbolEffect::pulse;
    return SymbolEffect::none;
}

NotchMotion::SymbolEffect NotchMotion::rightEffect(NotchEars::Right right) {
    using Right = NotchEars::Right;
    switch (right) {
    case Right::tool:
    case Right::thinking:
    case Right::question:
        return SymbolEffect::pulse;
    case Right::none:
    case Right::target:
    case Right::unseen:
    case Right::conversation:
        break;
    }
    return SymbolEffect::none;
}

double NotchMotion::pulse(double seconds) {
    // The phase runs from 0 to 1 over each 1.2 s. The cosine gives opacity 1 at phase 0 and 0.4 at
    // phase 0.5 (0.6 s in), so the symbol never fully disappears. Negative times count as 0.
    const double phase = std::fmod(std::max(0.0, seconds), kPulsePeriod) / kPulsePeriod;
    return 0.4 + 0.6 * (0.5 + 0.5 * std::cos(2 * M_PI * phase));
}

void NotchMotion::setTarget(const Target& target, bool animated) {
    const Target previous = m_target;
    m_target = target;
    const QColor color = target.glow.color;
    // Only a visible colour updates the stored hue. A transparent target keeps the previous hue
    // while m_glowAlpha carries the fade.
    if (color.alpha() > 0) m_glowColor = QColor(color.red(), color.green(), color.blue());
    // The first call always jumps, so the island does not spring out of the default zero size the
    // springs start with.
    if (!animated || !m_placed) {
        m_placed = true;
        m_width.jump(target.size.width());
        m_height.jump(target.size.height());
        m_radius.jump(target.bottomRadius);
        m_glowAlpha.jump(color.alphaF());
        m_glowRadius.jump(target.glow.radius);
        m_markWidth.jump(target.markSize.width());
        m_markHeight.jump(target.markSize.height());
        m_markShown.jump(target.markShown ? 1 : 0);
        return;
    }
    const SpringSpec& morph = Theme::morph();
    m_width.retarget(target.size.width(), morph);
    m_height.retarget(target.size.height(), morph);
    m_radius.retarget(target.bottomRadius, morph);
    m_markWidth.retarget(target.markSize.width(), morph);
    m_markHeight.retarget(target.markSize.height(), morph);
    m_markShown.retarget(target.markShown ? 1 : 0, morph);
    // A change of stage lets the glow spring in or out. Within one stage it jumps frame by frame.
    if (target.stage != previous.stage) {
        m_glowAlpha.retarget(color.alphaF(), morph);
        m_glowRadius.retarget(target.glow.radius, morph);
    } else {
        // Within a stage the glow breathes with the microphone, frame by frame.
        m_glowAlpha.jump(color.alphaF());
        m_glowRadius.jump(target.glow.radius);
    }
}

void NotchMotion::replaceCard(bool hadCard, bool hasCard, bool animated) {
    // Without animation the current card is simply fully in, with no delay and nothing leaving.
    if (!animated) {
        m_card.jump(1);
        m_cardDelay = 0;
        m_leaving.jump(0);
        return;
    }
    if (hadCard) {
        // It leaves from however far it had come in.
        m_leaving.jump(clamped(m_card.value()));
        m_leaving.retarget(0);
    }
    if (hasCard) {
        // The new card restarts from 0. It then waits kCardDelay (0.06 s) before its spring moves,
        // so it follows the island's widening.
        m_card.jump(0);
        m_card.retarget(1, Theme::morph());
        m_cardDelay = kCardDelay;
    }
}

bool NotchMotion::advance(double seconds) {
    bool moving = false;
    // The spring is advanced before the `||`, so every spring steps even once one has reported
    // motion.
    for (SpringValue* s : {&m_width, &m_height, &m_radius, &m_glowAlpha, &m_glowRadius,
                           &m_markWidth, &m_markHeight, &m_markShown})
        moving = s->advance(seconds) || moving;
    double left = seconds;
    // The card's delay consumes time first, and only the rest reaches the card spring. With 0.06 s
    // left and a 0.1 s tick, the card advances 0.04 s.
    if (m_cardDelay > 0) {
        const double waited = std::min(m_cardDelay, left);
        m_cardDelay -= waited;
        left -= waited;
    }
    // A card still waiting counts as moving, so the ticks keep coming.
    moving = m_cardDelay > 0 || moving;
    if (m_cardDelay <= 0) moving = m_card.advance(left) || moving;
    // The leaving fade is not delayed and takes the whole step.
    return m_leaving.advance(seconds) || moving;
}

void NotchMotion::finish() {
    // A single huge step is meant to bring every spring and the fade to rest and to use up any
    // card delay.
    advance(1e6);
}

NotchMotion::Frame NotchMotion::frame() const {
    Frame f;
    // Size, corners and glow radius are floored at 0 so an undershooting spring never yields a
    // negative geometry.
    f.size = QSizeF(std::max(0.0, m_width.value()), std::max(0.0, m_height.value()));
    f.bottomRadius = std::max(0.0, m_radius.value());
    QColor glow = m_glowColor;
    glow.setAlphaF(clamped(m_glowAlpha.value()));
    f.glow = {glow, std::max(0.0, m_glowRadius.value())};
    f.markSize = QSizeF(m_markWidth.value(), m_markHeight.value());
    f.mark = mark(m_markShown.value());
    f.card = cardIn(m_card.value());
    // Once the fade drops to 0.001 or below, no leaving pose is reported and the old card is no
    // longer drawn.
    if (m_leaving.value() > 0.001) f.leaving = cardOut(m_leaving.value());
    return f;
}

} // namespace nolvea

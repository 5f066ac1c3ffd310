/*
 * Holds the logo widget's inputs and three springs for level, morph and busy, and paints a frame
 * built from them and the clock. Setters store the input, then either retarget a spring through
 * the frame driver or just ask for a repaint. The driver advances the springs each tick, asks
 * nextVisibleChange when the next frame is worth drawing, and repaints only when the repaint test
 * sees the frame differ from m_painted, which paintEvent records.
 */
#include "ui/brand/BrandMark.h"

#include "ui/brand/BrandMarkPainter.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"

#include <QPainter>

namespace nolvea {

BrandMark::BrandMark(const BrandMarkInputs& inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_level(inputs.level, Theme::snappy())
    , m_morph(BrandMarkRules::targetMorph(inputs), Theme::morph())
    , m_busy(inputs.busy ? 1 : 0, Theme::snappy()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Each spring is advanced before the results are combined, so a moving spring never keeps
    // another from being stepped; ticking goes on while any of them moves.
    m_driver = new FrameDriver(this, [this](double dt) {
        bool moving = m_level.advance(dt);
        moving = m_morph.advance(dt) || moving;
        moving = m_busy.advance(dt) || moving;
        return moving;
    });
    m_driver->setContinuous(inputs.animated);
    // The breath moves slowly, and a level change on the line moves it a few pixels: a frame
    // only when an edge has moved a whole device pixel from where the screen shows it.
    m_driver->setPace([this](double now) { return nextVisibleChange(now); }, true);
    // Before the first paint there is nothing to compare against, so it repaints.
    m_driver->setRepaintTest([this] {
        return !m_painted || BrandMarkRules::looksDifferent(*m_painted, currentFrame(), rect(),
                                                            devicePixelRatioF());
    });
}

void BrandMark::setInputs(const BrandMarkInputs& inputs) {
    m_inputs = inputs;
    retargetAll();
    m_driver->setContinuous(inputs.animated);
    update();
}

void BrandMark::retargetAll() {
    m_driver->animate(m_level, m_inputs.level, Theme::snappy());
    m_driver->animate(m_morph, BrandMarkRules::targetMorph(m_inputs), Theme::morph());
    m_driver->animate(m_busy, m_inputs.busy ? 1 : 0, Theme::snappy());
}

void BrandMark::setStyle(const BrandMarkStyle& style) {
    m_inputs.style = style;
    update();
}

void BrandMark::setLevel(double level) {
    if (m_inputs.level == level) return;
    m_inputs.level = level;
    m_driver->animate(m_level, level, Theme::snappy());
}

void BrandMark::setLevels(std::optional<QList<float>> levels) {
    // Levels, glow and echoes are read straight from the inputs when painting, so a repaint is
    // enough.
    m_inputs.levels = std::move(levels);
    update();
}

void BrandMark::setBall(bool ball) {
    if (m_inputs.ball == ball) return;
    m_inputs.ball = ball;
    m_driver->animate(m_morph, BrandMarkRules::targetMorph(m_inputs), Theme::morph());
}

void BrandMark::setAnimated(bool animated) {
    m_inputs.animated = animated;
    m_driver->setContinuous(animated);
    update();
}

void BrandMark::setBusy(bool busy) {
    if (m_inputs.busy == busy) return;
    m_inputs.busy = busy;
    m_driver->animate(m_busy, busy ? 1 : 0, Theme::snappy());
}

void BrandMark::setGlow(bool glow) {
    m_inputs.glow = glow;
    update();
}

void BrandMark::setEchoes(bool echoes) {
    m_inputs.echoes = echoes;
    update();
}

void BrandMark::setMorphOverride(std::optional<double> morph) {
    m_inputs.morphOverride = morph;
    // The target morph depends on the override as well as on ball, so both setters recompute it.
    m_driver->animate(m_morph, BrandMarkRules::targetMorph(m_inputs), Theme::morph());
}

void BrandMark::setBackdrop(std::optional<QColor> colour) {
    if (m_backdrop == colour) return;
    m_backdrop = std::move(colour);
    setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop.has_value());
    update();
}

double BrandMark::clockTime() const {
    return m_inputs.animated ? m_driver->time() : 0;
}

BrandMarkFrame BrandMark::currentFrame() const {
    return BrandMarkRules::frame(m_inputs, clockTime(), m_level.value(), m_morph.value());
}

bool BrandMark::isClockRunning() const {
    return m_driver->isActive();
}

int BrandMark::frameCount() const {
    return m_driver->frameCount();
}

double BrandMark::nextVisibleChange(double now) const {
    // The ball and the busy ring turn at every frame.
    if (!m_morph.isSettled() || !m_busy.isSettled()) return 0;
    // A level still springing needs every frame once it drives given levels or any part of the
    // ball; only a bare line takes the slower search below.
    if (!m_level.isSettled() && (m_inputs.levels || m_morph.value() > 0)) return 0;
    const QRectF area = rect();
    const double ratio = devicePixelRatioF();
    const double pixels = BrandMarkRules::fit(area).width() * ratio;
    // What the screen shows once this frame is through: the frame now, when it looks
    // different from the one painted, else that one.
    const BrandMarkFrame current = currentFrame();
    const BrandMarkFrame shown =
        !m_painted || BrandMarkRules::looksDifferent(*m_painted, current, area, ratio) ? current
                                                                                       : *m_painted;
    if (m_level.isSettled())
        return BrandMarkRules::nextBreathChange(m_inputs, shown, now, m_level.value(),
                                                m_morph.value(), pixels);
    // The line swells to a new level: its spring, run ahead on a copy a tick at a time, says
    // when the line would first look different from the one on screen.
    SpringValue level = m_level;
    const double tick = FrameClock::kIntervalMs / 1000.0;
    // Steps the copy to now + tick, now + 2·tick and so on; once it stops without a visible
    // change, the breath alone decides from that tick on.
    for (double t = now + tick;; t += tick) {
        const bool moving = level.advance(tick);
        // Morph goes in as 0 because this branch is reached only with the morph settled and not
        // above 0.
        const BrandMarkFrame then =
            BrandMarkRules::frame(m_inputs, m_inputs.animated ? t : 0, level.value(), 0);
        if (BrandMarkRules::looksDifferent(shown, then, area, ratio)) return t;
        if (!moving)
            return BrandMarkRules::nextBreathChange(m_inputs, shown, t, level.value(), 0, pixels);
    }
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_backdrop) p.fillRect(rect(), *m_backdrop);
    // Recorded before painting so the repaint test and the pace compare later frames with this
    // one.
    m_painted = currentFrame();
    // The busy spring's value serves as the ring's opacity, and m_layer is handed in to be kept
    // between frames.
    BrandMarkPainter::paint(p, BrandMarkRules::fit(rect()), m_inputs, *m_painted, m_busy.value(),
                            m_layer);
}

void BrandMark::paintStill(QPainter& p, const QRectF& bounds, const BrandMarkInputs& inputs,
                           double t) {
    // Without springs the ring opacity jumps straight to 1 or 0 with busy.
    BrandMarkPainter::paint(p, BrandMarkRules::fit(bounds), inputs,
                            BrandMarkRules::frame(inputs, t), inputs.busy ? 1 : 0);
}

} // namespace nolvea

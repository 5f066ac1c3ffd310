#include "ui/shared/StatusDot.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/ShapeLayer.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/ColorBlend.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nolvea {

// The halo lives beside the dot in the same parent, so it can spill past the dot's 10 × 10.
// It runs the pulse's frames: it covers the dot, so each of its repaints redraws the dot too.
class StatusDot::HaloLayer : public QWidget {
public:
    HaloLayer(StatusDot* dot, QWidget* parent)
        : QWidget(parent)
        , m_dot(dot)
        , m_driver(new FrameDriver(this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        m_driver->setContinuous(true);
        // A frame only when the halo takes its next step.
        m_driver->setPace([this](double now) {
            if (!m_dot || m_dot->m_pulseStart < 0) return 0.0;
            const double start = m_dot->m_pulseStart;
            return start + StatusDot::nextHaloStep(now - start, steps());
        });
    }
    static int steps() { return StatusDot::haloSteps(); }
    double time() const { return m_driver->time(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_dot) return;
        const Halo h = StatusDot::haloAt(StatusDot::haloStep(m_dot->pulseTime(), steps()));
        const double r = kSide / 2 * h.scale;
        QPainterPath disc;
        disc.addEllipse(QPointF(rect().center()) + QPointF(0.5, 0.5), r, r);
        const QColor colour = Brand::withOpacity(m_dot->shownColor(), kHaloInk);
        QPainter p(this);
        if (ShapeLayer::suits(p)) {
            // Painted at every step for as long as the dot shows: the painter's own
            // translucent fill would wake its helper threads on every frame.
            m_layer.begin(p, disc.controlPointRect().adjusted(-1, -1, 1, 1));
            m_layer.fill(disc, colour, h.opacity);
            m_layer.end(p);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(h.opacity);
        p.fillPath(disc, colour);
    }

private:
    QPointer<StatusDot> m_dot;
    FrameDriver* m_driver;
    ShapeLayer m_layer; // kept between frames
};

StatusDot::StatusDot(AIConnection connection, QWidget* parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_from(color(connection)) {
    setFixedSize(int(kSide), int(kSide));
    setAttribute(Qt::WA_TranslucentBackground);
    // Only the colour change moves the dot itself; the halo asks for the pulse's frames.
    m_driver = new FrameDriver(this, [this](double dt) { return m_blend.advance(dt); });
}

StatusDot::~StatusDot() {
    delete m_halo.data();
}

QColor StatusDot::color(AIConnection c) {
    switch (c) {
    case AIConnection::online:
        return Theme::success();
    case AIConnection::offline:
        return Theme::failure();
    case AIConnection::sleeping:
        return QColor(142, 142, 147); // the standard gray
    case AIConnection::checking:
    case AIConnection::unknown:
        break;
    }
    return QColor(255, 149, 0); // the standard orange
}

namespace {

// The ease-out curve of the platform, the cubic Bézier (0, 0, 0.58, 1), at its parameter s.
double curveX(double s) {
    return 3 * (1 - s) * s * s * 0.58 + s * s * s;
}
double curveY(double s) {
    return 3 * (1 - s) * s * s + s * s * s;
}

// The parameter where `along` (x or y, both rising) reaches `value`.
double curveAt(double (*along)(double), double value) {
    double lo = 0, hi = 1, s = value;
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        (along(s) < value ? lo : hi) = s;
    }
    return s;
}

} // namespace

double StatusDot::haloProgress(double elapsed) {
    if (elapsed < 0) return 0;
    return curveY(curveAt(curveX, std::fmod(elapsed, kPulseSeconds) / kPulseSeconds));
}

StatusDot::Halo StatusDot::haloAt(double y) {
    return {1 + (kHaloScale - 1) * y, 1 - y};
}

StatusDot::Halo StatusDot::halo(double elapsed) {
    return haloAt(haloProgress(elapsed));
}

int StatusDot::haloSteps() {
    // The edge runs from the dot's radius to 2.4 times it; the ink fades from its full strength.
    const double edge = kSide / 2 * (kHaloScale - 1) / kStepEdge;
    const double ink = kHaloInk * 255 / kStepInk;
    return int(std::ceil(std::max(edge, ink)));
}

double StatusDot::haloStep(double elapsed, int steps) {
    return std::floor(haloProgress(elapsed) * steps) / steps;
}

double StatusDot::nextHaloStep(double elapsed, int steps) {
    const double pulse = std::floor(std::max(0.0, elapsed) / kPulseSeconds) * kPulseSeconds;
    const int next = int(std::floor(haloProgress(elapsed) * steps)) + 1;
    if (next >= steps) return pulse + kPulseSeconds;
    const double x = curveX(curveAt(curveY, double(next) / steps));
    // Just past the crossing, so the frame finds the step taken.
    return std::max(elapsed, pulse + x * kPulseSeconds) + 0.0005;
}

void StatusDot::setConnection(AIConnection c) {
    if (c == m_connection) return;
    m_from = shownColor();
    m_connection = c;
    m_blend.jump(0);
    m_driver->animate(m_blend, 1, Theme::snappy());
    update();
    if (m_halo) m_halo->update();
}

QColor StatusDot::shownColor() const {
    return blendColors(m_from, color(m_connection), m_blend.value());
}

double StatusDot::pulseTime() const {
    if (m_pulseStart < 0) return -1;
    return (m_halo ? m_halo->time() : FrameClock::shared().now()) - m_pulseStart;
}

void StatusDot::placeHalo() {
    if (!parentWidget()) return;
    if (!m_halo) m_halo = new HaloLayer(this, parentWidget());
    const int side = int(std::ceil(kSide * kHaloScale)) + 2;
    const QPoint c = geometry().center();
    m_halo->setGeometry(c.x() - side / 2 + 1, c.y() - side / 2 + 1, side, side);
    m_halo->stackUnder(this);
    m_halo->setVisible(isVisible());
}

bool StatusDot::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        // The pulse starts the first time the dot is on screen.
        if (m_pulseStart < 0) m_pulseStart = FrameClock::shared().now();
        placeHalo();
        break;
    case QEvent::Hide:
        if (m_halo) m_halo->hide();
        break;
    case QEvent::ParentChange:
        delete m_halo.data();
        placeHalo();
        break;
    case QEvent::Move:
        placeHalo();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shownColor());
    p.drawEllipse(QRectF(0, 0, kSide, kSide));
}

} // namespace nolvea

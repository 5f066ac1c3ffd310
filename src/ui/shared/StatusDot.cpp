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
    }
    double time() const { return m_driver->time(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_dot) return;
        const Halo h = StatusDot::halo(m_dot->pulseTime());
        const double r = kSide / 2 * h.scale;
        QPainterPath disc;
        disc.addEllipse(QPointF(rect().center()) + QPointF(0.5, 0.5), r, r);
        const QColor colour = Brand::withOpacity(m_dot->shownColor(), 0.35);
        QPainter p(this);
        if (ShapeLayer::suits(p)) {
            // Painted 60 times a second for as long as the dot shows: the painter's own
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

StatusDot::Halo StatusDot::halo(double elapsed) {
    if (elapsed < 0) return {1, 1};
    const double x = std::fmod(elapsed, kPulseSeconds) / kPulseSeconds;
    // The ease-out curve of the platform: cubic Bézier (0, 0, 0.58, 1), solved for x.
    double lo = 0, hi = 1, s = x;
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        const double bx = 3 * (1 - s) * s * s * 0.58 + s * s * s;
        (bx < x ? lo : hi) = s;
    }
    const double y = 3 * (1 - s) * s * s + s * s * s;
    return {1 + (kHaloScale - 1) * y, 1 - y};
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

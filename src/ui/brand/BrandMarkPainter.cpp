/*
 * Paints one frame of the mark: the breath line, its echo, a blurred glow and, as the frame morphs
 * toward a ball, a swirl, a highlight and a turning ring. paint first gathers every fill with its
 * brush and opacity, then draws them through a ShapeLayer sized to their joint extent, or straight
 * onto the painter when the layer does not suit it. The overload without a layer makes a fresh one
 * for each call.
 */
#include "ui/brand/BrandMarkPainter.h"

#include "ui/kit/paint/Blur.h"
#include "ui/kit/paint/ShapeLayer.h"
#include "ui/kit/tokens/Brand.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nolvea {

namespace {

QPainterPath outline(const BreathShape& shape, const QRectF& rect) {
    QPainterPath path;
    path.addPolygon(shape.path(rect));
    path.closeSubpath();
    return path;
}

QLinearGradient brandGradient(const QRectF& r) {
    QLinearGradient g(r.left() + 0.05 * r.width(), r.center().y(), r.left() + 0.95 * r.width(),
                      r.center().y());
    g.setColorAt(0, Brand::brasa());
    g.setColorAt(0.5, Brand::orquidea());
    g.setColorAt(1, Brand::ceu());
    return g;
}

// A gradient that runs clockwise from `startDegrees` (0 = to the right), as the views draw
// angular gradients; Qt's conical gradient runs the other way.
QConicalGradient clockwise(const QPointF& centre, double startDegrees,
                           const QList<QPair<double, QColor>>& stops) {
    // Qt angles run counter-clockwise, so the start is negated and each stop mirrored: a stop at
    // 0.25 of a clockwise turn sits at 0.75 in Qt's.
    QConicalGradient g(centre, -startDegrees);
    for (const auto& [at, colour] : stops)
        g.setColorAt(std::clamp(1.0 - at, 0.0, 1.0), colour);
    return g;
}

} // namespace

void BrandMarkPainter::paint(QPainter& p, const QRectF& rect, const BrandMarkInputs& in,
                             const BrandMarkFrame& f, double ringOpacity) {
    ShapeLayer layer;
    paint(p, rect, in, f, ringOpacity, layer);
}

void BrandMarkPainter::paint(QPainter& p, const QRectF& rect, const BrandMarkInputs& in,
                             const BrandMarkFrame& f, double ringOpacity, ShapeLayer& layer) {
    const double W = rect.width(), H = rect.height();
    if (W <= 0 || H <= 0) return;
    const double m = std::clamp(f.morph, 0.0, 1.0);
    const QPainterPath line = outline(f.line, rect);
    const bool mono = in.style.kind == BrandMarkStyle::Kind::mono;
    // Echoes fade as the ball forms and vanish at m = 1: in mono at m = 0.5 the echo is drawn at
    // 0.35 × 0.5 = 0.175.
    const bool echo = in.echoes && m < 1;
    const QPainterPath echoLine = echo ? outline(f.echo, rect) : QPainterPath();

    // Everything that is drawn, gathered first so each layer knows its extent.
    struct Fill {
        QPainterPath path;
        QBrush brush;
        double opacity;
    };
    std::vector<Fill> fills;
    const auto add = [&](QPainterPath path, QBrush brush, double opacity) {
        // Fills with no opacity are dropped, so a finished ball's echo or a zero morph adds
        // nothing.
        if (opacity > 0) fills.push_back({std::move(path), std::move(brush), opacity});
    };

    if (mono) {
        if (echo) add(echoLine, in.style.color, 0.35 * (1 - m));
        add(line, in.style.color, 1);
    } else {
        const QLinearGradient G = brandGradient(rect);
        if (in.glow) {
            // The glow spills beyond the mark. A wide blur loses nothing when drawn small: the
            // line goes onto a picture scaled so the radius is a few pixels, is blurred there
            // and is laid back up with bilinear filtering.
            const double radius = 0.07 * W;
            const double pad = std::ceil(3 * radius);
            const qreal dpr = ShapeLayer::pixelScale(p);
            // Brings the blur radius to about 3 device pixels, never above the device's
            // resolution: for W = 200 at ratio 2, radius 14 gives scale 3/28 × 2 ≈ 0.214, and the
            // blur runs at 3.
            const double scale = std::min(1.0, 3.0 / std::max(radius * dpr, 1e-6)) * dpr;
            const QRectF area(rect.left() - pad, rect.top() - pad, W + 2 * pad, H + 2 * pad);
            // The 42-point pad of that example makes a 284-point area, about 61 pixels wide;
            // expandedTo keeps a tiny area from giving an empty image.
            QImage glow(
                QSizeF(area.width() * scale, area.height() * scale).toSize().expandedTo({1, 1}),
                QImage::Format_ARGB32_Premultiplied);
            glow.fill(Qt::transparent);
            {
                QPainter gp(&glow);
                gp.scale(scale, scale);
                gp.translate(-area.topLeft());
                ShapeLayer small;
                small.begin(gp, area);
                small.fill(line, G);
                small.end(gp);
            }
            QBrush picture(blurred(glow, radius * scale));
            // Maps image pixels back to points: shrink by the scale first, then move to the area's
            // corner.
            picture.setTransform(QTransform::fromScale(1 / scale, 1 / scale) *
                                 QTransform::fromTranslate(area.left(), area.top()));
            QPainterPath box;
            box.addRect(area);
            add(box, picture, 0.75);
        }
        if (echo) add(echoLine, Brand::orquidea(), 0.3 * (1 - m));
        add(line, G, 1);
        if (m > 0) {
            const QPointF centre = rect.center();
            // The swirl fills the line again, fading in with m; its stops start and end on the
            // same colour so the turn shows no seam.
            add(line,
                clockwise(centre, f.swirlDegrees,
                          {{0, Brand::brasa()},
                           {1.0 / 3, Brand::orquidea()},
                           {2.0 / 3, Brand::ceu()},
                           {1, Brand::brasa()}}),
                m);
            const double R = f.ballFactor * H;
            // The highlight sits up and left of centre by 0.35 R across and 0.4 R up, its radius
            // floored so a zero-sized ball still gives a valid gradient.
            QRadialGradient highlight(QPointF(rect.left() + (0.5 - 0.35 * R / W) * W,
                                              rect.top() + (0.5 - 0.4 * R / H) * H),
                                      std::max(0.9 * R, 1e-6));
            highlight.setColorAt(0, Brand::withOpacity(Qt::white, 0.6));
            highlight.setColorAt(1, Qt::transparent);
            add(line, highlight, m);

            const double ring = m * std::clamp(ringOpacity, 0.0, 1.0);
            if (ring > 0) {
                // From 0 (three o'clock) clockwise over 0.3 of a turn, turned by the frame's
                // angle about the centre.
                const double side = 3.1 * R;
                const QRectF box(centre.x() - side / 2, centre.y() - side / 2, side, side);
                QPainterPath arc;
                arc.arcMoveTo(box, 0);
                // A negative sweep runs clockwise in Qt, so the arc covers 108 degrees from three
                // o'clock.
                arc.arcTo(box, 0, -0.3 * 360);
                QPainterPathStroker stroker;
                stroker.setWidth(std::max(0.07 * H, 1.2));
                stroker.setCapStyle(Qt::RoundCap);
                stroker.setJoinStyle(Qt::MiterJoin);
                stroker.setMiterLimit(10);
                const QTransform turn = QTransform::fromTranslate(centre.x(), centre.y())
                                            .rotate(f.ringDegrees)
                                            .translate(-centre.x(), -centre.y());
                // The pen fades from clear at the arc's start to full at 0.3 of a turn, where the
                // arc ends; the same turn is applied to stroke and brush so the fade moves with
                // the arc.
                QBrush pen(clockwise(centre, 0,
                                     {{0, Brand::withOpacity(Brand::ceu(), 0)},
                                      {0.15, Brand::orquidea()},
                                      {0.3, Brand::brasa()}}));
                pen.setTransform(turn);
                add(turn.map(stroker.createStroke(arc)), pen, ring);
            }
        }
    }

    p.save();
    if (ShapeLayer::suits(p)) {
        QRectF area;
        for (const Fill& fill : fills)
            area |= fill.path.controlPointRect();
        // The layer spans the union of every fill's control points, grown by one point on each
        // side for antialiased edges.
        layer.begin(p, area.adjusted(-1, -1, 1, 1));
        for (const Fill& fill : fills)
            layer.fill(fill.path, fill.brush, fill.opacity);
        layer.end(p);
    } else {
        // A vector device or a turned painter: straight through.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double opacity = p.opacity();
        for (const Fill& fill : fills) {
            // Each fill's opacity multiplies the painter's own, so a caller's opacity still
            // applies.
            p.setOpacity(opacity * fill.opacity);
            p.fillPath(fill.path, fill.brush);
        }
    }
    p.restore();
}

} // namespace nolvea

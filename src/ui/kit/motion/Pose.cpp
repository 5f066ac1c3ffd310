/*
 * Implements the Pose helpers: a rest test with small tolerances, the painter transform about an
 * anchor inside the view's bounds, and composition of two poses into one.
 */
#include "ui/kit/motion/Pose.h"

#include <cmath>

namespace nolvea {

bool Pose::isAtRest() const {
    // The tolerances let a pose that a spring has almost settled count as at rest, so the effect
    // can switch off.
    return std::abs(scale - 1) < 1e-4 && std::abs(offset.x()) < 1e-3 &&
           std::abs(offset.y()) < 1e-3 && opacity >= 1 - 1e-4 && blur < 1e-2;
}

QTransform Pose::transform(const QRectF& bounds) const {
    // The anchor is a fraction of the bounds. For example, (0.5, 1) on (0,0,200,100) is the point
    // (100,100).
    const QPointF a(bounds.left() + anchor.x() * bounds.width(),
                    bounds.top() + anchor.y() * bounds.height());
    QTransform t;
    t.translate(a.x() + offset.x(), a.y() + offset.y());
    t.scale(scale, scale);
    t.translate(-a.x(), -a.y());
    return t;
}

Pose Pose::then(const Pose& outer) const {
    // x -> B + s2 (A + s1 (x - A) + o1 - B) + o2, written again as one scaling about C.
    Pose r;
    r.scale = scale * outer.scale;
    r.offset = outer.scale * offset + outer.offset;
    r.opacity = opacity * outer.opacity;
    r.blur = std::max(blur, outer.blur);
    // When the scales multiply to 1, the composed pose is a pure shift, the anchor no longer
    // matters, and the formula below would divide by zero.
    if (std::abs(1 - r.scale) < 1e-9) {
        r.anchor = anchor;
    } else {
        r.anchor =
            (outer.anchor * (1 - outer.scale) + outer.scale * anchor * (1 - scale)) / (1 - r.scale);
    }
    return r;
}

} // namespace nolvea

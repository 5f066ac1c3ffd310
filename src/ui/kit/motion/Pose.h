#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>

namespace nolvea {

// How a view is drawn at one moment of coming in, going away or changing: faded, moved,
// scaled about an anchor (a fraction of its bounds) and blurred. The default is the view at
// rest. Every motion of the screens speaks in these.
struct Pose {
    double opacity = 1;
    QPointF offset{};
    double scale = 1;
    QPointF anchor{0.5, 0.5};
    double blur = 0; // standard deviation, in pixels

    bool operator==(const Pose&) const = default;

    // Whether it draws the view as it is, to within what shows.
    bool isAtRest() const;
    // The painter transform for a view drawn in `bounds`.
    QTransform transform(const QRectF& bounds) const;
    // This pose with `outer` applied on top: scales multiply, offsets add, opacities multiply.
    Pose then(const Pose& outer) const;
};

// A transition as the pose it gives for each progress, from 0 (coming, or gone) to 1 (at rest).
using PoseAt = std::function<Pose(double progress)>;

} // namespace nolvea

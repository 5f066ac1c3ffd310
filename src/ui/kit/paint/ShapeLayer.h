#pragma once

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

class QPainter;

namespace nolvea {

// A see-through layer over part of a painter's device that shapes are filled into on the
// calling thread, then put down with one plain copy.
//
// QPainter hands a gradient or translucent fill of more than about a hundred spans to a pool of
// helper threads and waits for them. For a mark redrawn every frame, waking those threads costs
// several times the fill itself. Here a shape's coverage comes from an opaque fill and its
// brush from rectangle fills in bands of a few rows (both of which Qt does in place), and the
// two are blended by hand. Kept between frames, the layer reuses its pictures.
class ShapeLayer {
public:
    // Whether shapes drawn through a layer match what `painter` would draw itself: a raster
    // device, and a transform that only scales and moves.
    static bool suits(const QPainter& painter);
    // Device pixels to a logical unit of `painter`.
    static double pixelScale(const QPainter& painter);

    // Starts a layer over `area` (the painter's logical coordinates), at the resolution of the
    // painter's device; nothing is drawn outside `area`. The painter must suit a layer.
    void begin(const QPainter& painter, const QRectF& area);
    // Fills `path` (logical coordinates) with `brush` (whose transform, if any, applies in the
    // same coordinates), at `opacity`, over what the layer holds.
    void fill(const QPainterPath& path, const QBrush& brush, double opacity = 1);
    // Draws the layer into `painter` (the one it began with) at the painter's opacity.
    void end(QPainter& painter) const;

    const QImage& image() const { return m_image; }

private:
    QTransform m_toLayer;     // logical coordinates → the layer's pixels
    QTransform m_beyondWorld; // the painter's world → the device's pixels
    QPoint m_origin;          // the layer's top left, in the device's pixels
    QImage m_image;
    QImage m_mask;   // coverage of the shape being filled
    QImage m_source; // the brush's colours under it
};

} // namespace nolvea

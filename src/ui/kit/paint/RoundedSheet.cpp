/*
 * Paints a SheetLook into a rectangle as an antialiased rounded path, filling it and then edging
 * it. The look's placement decides whether the stroke lies wholly inside the rectangle or is
 * centred on an outline inset by half its width.
 */
#include "ui/kit/paint/RoundedSheet.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace nolvea {

namespace {

double radiusIn(const QRectF& outline, const SheetLook& look) {
    // A capsule caps the radius at half the height so its ends stay round: height 20 with radius
    // 99 gives 10.
    return look.capsule ? std::min(look.radius, outline.height() / 2) : look.radius;
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

void RoundedSheet::paint(QPainter& p, const QRectF& rect, const SheetLook& look) {
    const bool edged = look.edge.alpha() > 0 && look.edgeWidth > 0;
    const double half = look.edgeWidth / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (look.placement == SheetLook::Edge::inside) {
        const double radius = radiusIn(rect, look);
        if (look.fill.alpha() > 0) p.fillPath(rounded(rect, radius), look.fill);
        if (edged) {
            // Mitred and flat so that no part of the stroke spills over the outline.
            p.setPen(QPen(look.edge, look.edgeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            // Insetting both the rectangle and the radius by half the stroke keeps the stroke's
            // outer side on the fill's outline. With width 2 and radius 8, it is drawn at radius
            // 7.
            p.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half,
                              radius - half);
        }
    } else {
        const QRectF outline = rect.adjusted(half, half, -half, -half);
        const QPainterPath path = rounded(outline, radiusIn(outline, look));
        if (look.fill.alpha() > 0) p.fillPath(path, look.fill);
        if (edged) p.strokePath(path, QPen(look.edge, look.edgeWidth));
    }
    p.restore();
}

} // namespace nolvea

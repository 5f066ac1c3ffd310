#include "ui/kit/paint/BandedFill.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace nolvea {

namespace {

// Rows per band: about a thousand device pixels of the shape's width, between 8 and 16 rows,
// keeps a band of an antialiased edge under the span count Qt hands to its threads.
// Taller shapes are filled as they are.
constexpr int kMostRows = 128;

int bandRows(int width) {
    return std::clamp(1024 / std::max(width, 1), 8, 16);
}

} // namespace

void BandedFill::fill(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    const QTransform toDevice = painter.deviceTransform();
    // A band is a clip of whole device rows: it must map to one, and add to no clip there is.
    const bool banded = painter.paintEngine() &&
                        painter.paintEngine()->type() == QPaintEngine::Raster &&
                        toDevice.type() <= QTransform::TxScale && !painter.hasClipping();
    const QRect pixels = toDevice.mapRect(path.controlPointRect()).toAlignedRect();
    const int rows = bandRows(pixels.width());
    // A large shape is worth the pool's threads: a band costs a pass over the whole outline.
    if (!banded || pixels.height() <= rows || pixels.height() > kMostRows) {
        painter.fillPath(path, brush);
        return;
    }
    const QTransform toLogical = toDevice.inverted();
    painter.save();
    for (int y = pixels.top(); y <= pixels.bottom(); y += rows) {
        painter.setClipRect(
            toLogical.mapRect(QRectF(pixels.left() - 1, y, pixels.width() + 2, rows)));
        painter.fillPath(path, brush);
    }
    painter.restore();
}

} // namespace nolvea

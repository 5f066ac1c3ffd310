#include "ui/kit/paint/ShapeLayer.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace nolvea {

namespace {

// Qt's raster engine fills up to this many rows of a rectangle in place; a taller fill goes to
// its thread pool.
constexpr int kBandRows = 32;

// Each channel of a premultiplied pixel times a / 255, rounded.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

void clear(QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(image.scanLine(y) + r.left() * 4, 0, size_t(r.width()) * 4);
}

// Whether `brush`, mapped onto a layer, has the same colours on every row: a linear gradient
// running straight across, neither turned nor sheared. Qt works a row's colours out from the
// column alone then, so one row drawn is every row.
bool sameOnEveryRow(const QBrush& brush) {
    if (brush.style() != Qt::LinearGradientPattern) return false;
    const auto* g = static_cast<const QLinearGradient*>(brush.gradient());
    return g->coordinateMode() == QGradient::LogicalMode && g->start().y() == g->finalStop().y() &&
           brush.transform().type() <= QTransform::TxScale;
}

} // namespace

double ShapeLayer::pixelScale(const QPainter& painter) {
    return std::sqrt(std::abs(painter.deviceTransform().determinant()));
}

bool ShapeLayer::suits(const QPainter& painter) {
    if (!painter.isActive() || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    return painter.deviceTransform().type() <= QTransform::TxScale;
}

void ShapeLayer::begin(const QPainter& painter, const QRectF& area) {
    // The device transform holds what lies beyond the world transform too: the screen's pixel
    // ratio, and the scale of a widget drawn into a bigger picture.
    const QTransform toDevice = painter.deviceTransform();
    m_beyondWorld = painter.worldTransform().inverted() * toDevice;
    QRect pixels = toDevice.mapRect(area).toAlignedRect();
    if (painter.hasClipping())
        pixels &= toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect();
    const QSize size = pixels.isValid() ? pixels.size() : QSize(0, 0);
    m_origin = pixels.topLeft();
    m_toLayer = toDevice * QTransform::fromTranslate(-m_origin.x(), -m_origin.y());
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_mask = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_source = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    if (!m_image.isNull()) m_image.fill(Qt::transparent);
}

void ShapeLayer::fill(const QPainterPath& path, const QBrush& brush, double opacity) {
    if (m_image.isNull() || path.isEmpty() || brush.style() == Qt::NoBrush) return;
    const quint32 alpha = quint32(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    if (alpha == 0) return;
    const QRect r =
        m_toLayer.mapRect(path.controlPointRect()).toAlignedRect().adjusted(-1, -1, 1, 1) &
        m_image.rect();
    if (r.isEmpty()) return;

    // Coverage: the shape filled opaque, so its alpha is how much of each pixel it covers.
    clear(m_mask, r);
    {
        QPainter mask(&m_mask);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.setTransform(m_toLayer);
        mask.fillPath(path, Qt::white);
    }

    const bool solid = brush.style() == Qt::SolidPattern;
    const quint32 colour = qPremultiply(brush.color().rgba());
    // The brush's colours under the shape; a brush the same on every row is drawn on the
    // first row alone, which every row then reads.
    bool oneRow = false;
    if (!solid) {
        QBrush mapped = brush;
        mapped.setTransform(brush.transform() * m_toLayer);
        QPainter source(&m_source);
        source.setCompositionMode(QPainter::CompositionMode_Source);
        source.setRenderHint(QPainter::SmoothPixmapTransform);
        oneRow = sameOnEveryRow(mapped);
        if (oneRow) {
            source.fillRect(QRect(r.left(), r.top(), r.width(), 1), mapped);
        } else {
            for (int y = r.top(); y <= r.bottom(); y += kBandRows)
                source.fillRect(
                    QRect(r.left(), y, r.width(), std::min(kBandRows, r.bottom() + 1 - y)), mapped);
        }
    }

    // A pixel the shape covers whole takes an opaque source as it is (a product by 255 leaves
    // a byte unchanged, and by 0 clears it); a solid colour is worked out once a coverage.
    const bool whole = alpha == 256;
    std::array<quint32, 256> tint{};
    if (solid)
        for (quint32 c = 1; c < 256; ++c)
            tint[c] = byteMul(colour, (c * alpha) >> 8);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* cover = reinterpret_cast<const quint32*>(m_mask.constScanLine(y));
        const auto* from =
            reinterpret_cast<const quint32*>(m_source.constScanLine(oneRow ? r.top() : y));
        auto* to = reinterpret_cast<quint32*>(m_image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const quint32 c = cover[x] >> 24;
            if (c == 0) continue;
            quint32 s;
            if (solid) {
                s = tint[c];
            } else if (c == 255 && whole) {
                s = from[x];
                if (s >= 0xff000000) {
                    to[x] = s;
                    continue;
                }
            } else {
                s = byteMul(from[x], (c * alpha) >> 8);
            }
            to[x] = s + byteMul(to[x], 255 - (s >> 24));
        }
    }
}

void ShapeLayer::end(QPainter& painter) const {
    if (m_image.isNull()) return;
    painter.save();
    // Pixel for pixel onto the device.
    painter.setWorldTransform(m_beyondWorld.inverted());
    painter.drawImage(m_origin, m_image);
    painter.restore();
}

} // namespace nolvea

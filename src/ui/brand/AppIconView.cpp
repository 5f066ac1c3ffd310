/*
 * Draws the application icon with a QPainter onto any square canvas and offers it as a widget, as
 * single images and as a folder of iconset PNGs. geometry sizes the tile from the canvas side, and
 * the three shape functions place the breath lines in 824ths of the tile. paint layers background,
 * glows, blurred halo, echoes, main line and border in that order; render, renderIconset and
 * paintEvent all go through it, so every size shows the same picture.
 */
#include "ui/brand/AppIconView.h"

#include "ui/kit/paint/Blur.h"
#include "ui/kit/tokens/Brand.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>

#include <cmath>

namespace nolvea {

namespace {

constexpr double u = 1.0 / 824; // one unit of the tile grid

// Builds a breath shape set by the six values given; its remaining fields take the same fixed
// values for all three lines of the icon.
BreathShape still(double x0, double y0, double width, double amplitude, double thickness,
                  double phase) {
    return BreathShape{x0, y0, width, amplitude, thickness, phase, {}, 0, 0.3, 96};
}

QPainterPath outline(const BreathShape& s, const QRectF& r) {
    QPainterPath path;
    path.addPolygon(s.path(r));
    path.closeSubpath();
    return path;
}

// The centre comes in tile fractions and is mapped to canvas points, while the radius is already
// in points: on a 1024 canvas the tile is (100, 100, 824, 824), so the centre (0.5, 1.05) lands at
// (512, 965.2), just below the tile.
QRadialGradient glow(const QRectF& tile, QPointF unitCentre, double radius,
                     const QList<QPair<double, QColor>>& stops) {
    QRadialGradient g(tile.left() + unitCentre.x() * tile.width(),
                      tile.top() + unitCentre.y() * tile.height(), radius);
    for (const auto& [at, c] : stops)
        g.setColorAt(at, c);
    return g;
}

} // namespace

AppIconView::AppIconView(double size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize AppIconView::sizeHint() const {
    return QSizeF(m_size, m_size).toSize();
}

// Scales each measure of the 1024-unit grid to the canvas side: for S = 512 the tile is 412 wide
// with a 50-point margin, the corner radius 93, the halo blur 19 and the border 1.5.
AppIconView::Geometry AppIconView::geometry(double S) {
    const double T = S * 824 / 1024;
    const double margin = (S - T) / 2;
    return {QRectF(margin, margin, T, T), S * 186 / 1024, S * 38 / 1024, S * 3 / 1024};
}

BreathShape AppIconView::mainShape() {
    return still(132 * u, 420 * u, 560 * u, 120 * u, 150 * u, 0);
}
BreathShape AppIconView::echo1Shape() {
    return still(162 * u, 430 * u, 500 * u, 150 * u, 34 * u, 0.9);
}
BreathShape AppIconView::echo2Shape() {
    return still(192 * u, 406 * u, 440 * u, 92 * u, 16 * u, -0.8);
}

void AppIconView::paint(QPainter& p, double S) {
    const Geometry g = geometry(S);
    const QRectF tile = g.tile;
    const double T = tile.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QPainterPath clip;
    clip.addRoundedRect(tile, g.cornerRadius, g.cornerRadius);
    p.setClipPath(clip);

    p.fillRect(tile, Brand::noite());
    auto alpha = [](const QColor& c, double a) { return Brand::withOpacity(c, a); };
    p.fillRect(tile, glow(tile, {0.5, 1.05}, 0.75 * T,
                          {{0, alpha(Brand::orquidea(), 0.55)},
                           {0.55, alpha(Brand::orquidea(), 0.08)},
                           {1, alpha(Brand::orquidea(), 0)}}));
    p.fillRect(tile, glow(tile, {0.12, 0.9}, 0.6 * T,
                          {{0, alpha(Brand::brasa(), 0.45)}, {1, alpha(Brand::brasa(), 0)}}));
    p.fillRect(tile, glow(tile, {0.9, 0.8}, 0.6 * T,
                          {{0, alpha(Brand::ceu(), 0.4)}, {1, alpha(Brand::ceu(), 0)}}));

    // The main line's gradient spans 244 to 580 of the tile's 824 units, so on a 1024 canvas it
    // runs from x = 344 to x = 680 and holds its end colours beyond.
    QLinearGradient G(tile.left() + 244 * u * T, tile.center().y(), tile.left() + 580 * u * T,
                      tile.center().y());
    G.setColorAt(0, Brand::brasa());
    G.setColorAt(0.5, Brand::orquidea());
    G.setColorAt(1, Brand::ceu());
    const QPainterPath main = outline(mainShape(), tile);

    // The halo: the main line blurred on its own layer.
    {
        // The layer matches the canvas because the main path is in canvas coordinates; drawn at
        // the origin, the blurred copy lies exactly under the sharp line drawn later, and the tile
        // clip still bounds it.
        const int side = int(std::ceil(S));
        QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.fillPath(main, G);
        lp.end();
        p.setOpacity(0.85);
        p.drawImage(QPointF(0, 0), blurred(layer, g.haloBlur));
        p.setOpacity(1);
    }
    p.fillPath(outline(echo1Shape(), tile), alpha(Qt::white, 0.16));
    p.fillPath(outline(echo2Shape(), tile), alpha(Qt::white, 0.1));
    p.fillPath(main, G);

    // The border is inset by half its width so it stays in the tile without a clip, and its radius
    // shrinks by that half to stay concentric: at S = 1024 the inset is 1.5 and the radius 184.5.
    p.setClipping(false);
    QLinearGradient edge(tile.topLeft(), tile.bottomLeft());
    edge.setColorAt(0, alpha(Qt::white, 0.28));
    edge.setColorAt(0.5, alpha(Qt::white, 0.04));
    edge.setColorAt(1, alpha(Qt::white, 0.14));
    const double w = g.borderWidth;
    QPen pen(QBrush(edge), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF inner = tile.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p.drawRoundedRect(inner, g.cornerRadius - w / 2, g.cornerRadius - w / 2);
    p.restore();
}

QImage AppIconView::render(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, pixels);
    p.end();
    return image;
}

QList<QPair<QString, int>> AppIconView::iconsetFiles() {
    QList<QPair<QString, int>> out;
    for (int base : {16, 32, 128, 256, 512})
        for (int k : {1, 2})
            out << qMakePair(QStringLiteral("icon_%1x%1%2.png").arg(base).arg(k == 2 ? "@2x" : ""),
                             base * k);
    return out;
}

QStringList AppIconView::renderIconset(const QString& folder) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    QStringList failed;
    // Each file is rendered and written on its own, so one failure does not stop the rest.
    for (const auto& [name, pixels] : iconsetFiles()) {
        const QImage image = render(pixels);
        QSaveFile file(dir.filePath(name));
        // A file left from an earlier run stays in place when its replacement fails. The
        // last bytes are written by the flush, whose failure the commit would not see.
        const bool written = !image.isNull() && file.open(QIODevice::WriteOnly) &&
                             image.save(&file, "PNG") && file.flush() && file.commit();
        if (!written) failed << name;
    }
    return failed;
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Draws the largest centred square: a 200 × 100 widget gets a 100-point icon moved 50 points
    // right.
    const double side = std::min(width(), height());
    p.translate((width() - side) / 2, (height() - side) / 2);
    paint(p, side);
}

} // namespace nolvea

/*
 * Checks that ShapeLayer gives the same pixels as QPainter's own antialiased fillPath over the
 * same backdrop, to within a largest difference of 3. It is begun on a painter over an area,
 * filled with one or more path and brush pairs at an opacity, then ended back onto that painter,
 * always in that order. The scenes table drives the main comparison across solid colours,
 * gradients, a brush picture, device pixel ratios and a world transform. The other tests check
 * that fills stack, that nothing is drawn outside the begun area or the clip, that a reused layer
 * starts clear, when suits() accepts a painter, and how often filling waits on other threads.
 */
#include "ui/kit/paint/ShapeLayer.h"

#include "support/ImageDifference.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace nolvea;

namespace {

// A wavy closed shape a little like the brand mark's line, wide enough to give Qt's fills
// many spans.
QPainterPath wave(const QRectF& r) {
    // The lower edge is built by prepending, so upper + lower walks the outline once: left to
    // right along the top, then right to left along the bottom.
    QPolygonF upper, lower;
    // Running i from 0 to 96 inclusive gives 97 samples, so t reaches both 0 and 1 and the shape
    // spans the whole width of r.
    for (int i = 0; i <= 96; ++i) {
        const double t = i / 96.0;
        const double x = r.left() + r.width() * t;
        const double mid =
            r.center().y() - 0.3 * r.height() * std::sin(M_PI * t) * std::sin(2 * M_PI * t + 0.4);
        // sin(πt) is zero at both ends, so the band pinches to a point at left and right; for a
        // height of 120 the half thickness peaks at 18 when t = 0.5.
        const double half = 0.15 * r.height() * std::sin(M_PI * t);
        upper << QPointF(x, mid - half);
        lower.prepend(QPointF(x, mid + half));
    }
    QPainterPath path;
    path.addPolygon(upper + lower);
    path.closeSubpath();
    return path;
}

// Something under the shapes, so blending over it counts.
QImage backdrop(QSize size, double dpr) {
    // The image is sized in device pixels and tagged with the ratio, so painting stays in logical
    // units; 200x160 at dpr 2 gives a 400x320 image.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The result is a translucent top left, a transparent top right and an opaque bottom half, so
    // each scene is blended over all three kinds of pixel.
    p.fillRect(QRectF(0, 0, size.width() / 2.0, size.height()), QColor(30, 40, 200, 120));
    p.fillRect(QRectF(0, size.height() / 2.0, size.width(), size.height() / 2.0),
               QColor(240, 240, 230));
    return image;
}

// One comparison case: the brush and opacity handed to the fill, the backdrop's device pixel
// ratio, and a world transform set on both painters.
struct Scene {
    const char* name;
    QBrush brush;
    double opacity;
    double dpr;
    QTransform world;
};

std::vector<Scene> scenes() {
    const QRectF r(10, 20, 180, 120);
    // The gradient's coordinates are absolute and lie in the same rect as the wave, 9 px in from
    // each side, so the colour changes across the shape.
    QLinearGradient linear(r.left() + 9, r.center().y(), r.right() - 9, r.center().y());
    linear.setColorAt(0, QColor(255, 94, 58));
    linear.setColorAt(0.5, QColor(191, 90, 242));
    linear.setColorAt(1, QColor(90, 200, 250));
    QLinearGradient slanted(r.topLeft(), r.bottomRight());
    slanted.setStops(linear.stops());
    QConicalGradient conical(r.center(), -40);
    conical.setColorAt(0, QColor(255, 94, 58));
    conical.setColorAt(0.5, QColor(90, 200, 250, 0));
    conical.setColorAt(1, QColor(255, 94, 58));
    QBrush turned(conical);
    // Translating to the centre, rotating, then translating back turns the brush 33 degrees about
    // the rect's centre rather than about the origin.
    turned.setTransform(QTransform::fromTranslate(r.center().x(), r.center().y())
                            .rotate(33)
                            .translate(-r.center().x(), -r.center().y()));
    QRadialGradient radial(r.center() - QPointF(20, 15), 50);
    radial.setColorAt(0, QColor(255, 255, 255, 153));
    radial.setColorAt(1, Qt::transparent);
    // The 24x18 picture is stretched by 7.5 and 6.7 to 180x120.6, which roughly covers the 180x120
    // rect, so the fill samples a scaled pixmap.
    QImage picture(24, 18, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 120, 80, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 20, 14));
    }
    QBrush stretched(picture);
    stretched.setTransform(QTransform::fromTranslate(r.left(), r.top()).scale(7.5, 6.7));
    const QTransform none;
    // This is the translation followed by the scale, and it is used as the world transform of both
    // painters in the "moved" scenes.
    const QTransform moved = QTransform::fromTranslate(7.5, -3.25).scale(1.25, 0.8);
    return {
        {"opaque colour", QColor(20, 180, 90), 1, 1, none},
        {"colour with alpha", QColor(191, 90, 242, 110), 1, 1, none},
        {"colour at an opacity", QColor(191, 90, 242), 0.3, 1, none},
        {"linear gradient", linear, 1, 1, none},
        {"turned conical gradient", turned, 0.6, 1, none},
        {"radial gradient", radial, 1, 1, none},
        {"stretched picture", stretched, 0.75, 1, none},
        {"linear gradient, doubled screen", linear, 1, 2, none},
        {"linear gradient, scaled and moved", linear, 0.7, 1.5, moved},
        {"slanted linear gradient", slanted, 1, 1, none},
        {"radial gradient, scaled and moved", radial, 0.8, 1, moved},
        {"conical gradient, doubled and moved", turned, 1, 2, moved},
    };
}

TEST(ShapeLayer, FillsAsThePainterWould) {
    const QSize size(200, 160);
    const QPainterPath shape = wave(QRectF(10, 20, 180, 120));
    for (const Scene& s : scenes()) {
        // The reference painter gets Antialiasing and SmoothPixmapTransform, but the layered
        // painter gets neither hint, so the match also checks the smoothing that the layer does
        // itself.
        QImage expected = backdrop(size, s.dpr);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setWorldTransform(s.world);
            p.setOpacity(s.opacity);
            p.fillPath(shape, s.brush);
        }
        QImage layered = backdrop(size, s.dpr);
        {
            QPainter p(&layered);
            p.setWorldTransform(s.world);
            // ASSERT_TRUE ends the whole test at the first scene whose painter the layer refuses.
            ASSERT_TRUE(ShapeLayer::suits(p)) << s.name;
            ShapeLayer layer;
            // controlPointRect bounds every control point of the path, so the area holds the whole
            // shape.
            layer.begin(p, shape.controlPointRect());
            layer.fill(shape, s.brush, s.opacity);
            layer.end(p);
        }
        EXPECT_LE(test::largestDifference(layered, expected), 3) << s.name;
    }
}

// A widget that paints one gradient shape, itself or through a layer.
class ShapeView : public QWidget {
public:
    explicit ShapeView(bool layered)
        : m_layered(layered) {
        resize(200, 160);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPainterPath shape = wave(QRectF(10, 20, 180, 120));
        // Index 3 is the "linear gradient" scene.
        const QBrush brush = scenes()[3].brush;
        // This path calls begin without asking suits(), on whatever painter render() supplies.
        if (m_layered) {
            ShapeLayer layer;
            layer.begin(p, shape.controlPointRect());
            layer.fill(shape, brush, 0.9);
            layer.end(p);
        } else {
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(0.9);
            p.fillPath(shape, brush);
        }
    }

private:
    bool m_layered;
};

// Drawn into a bigger picture, as the previews draw their screens, the layer takes that
// picture's pixels, not the widget's.
TEST(ShapeLayer, WidgetDrawnIntoABiggerPictureKeepsItsSharpness) {
    ShapeView direct(false), layered(true);
    struct Case {
        const char* name;
        double dpr;
        double scale;
    } cases[] = {{"doubled picture", 2, 1}, {"scaled painter", 1, 1.5}, {"both", 2, 1.5}};
    for (const Case& c : cases) {
        // The widget is 200x160 and the image is 300x240 logical; at a painter scale of 1.5 the
        // widget fills the image exactly, and dpr 2 doubles its pixels.
        auto draw = [&](QWidget& w) {
            QImage image(QSize(300, 240) * c.dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.scale(c.scale, c.scale);
            w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        // Both views are drawn the same way, so any difference comes only from how the layer picks
        // its resolution.
        EXPECT_LE(test::largestDifference(draw(layered), draw(direct)), 3) << c.name;
    }
}

TEST(ShapeLayer, ShapesStackLikeSuccessiveFills) {
    const QSize size(200, 160);
    const QPainterPath back = wave(QRectF(10, 20, 180, 120));
    QPainterPath front;
    front.addEllipse(QRectF(60, 40, 80, 80));
    QImage expected = backdrop(size, 1);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.5);
        p.fillPath(back, QColor(200, 30, 30));
        p.setOpacity(0.7);
        p.fillPath(front, QColor(30, 30, 200, 180));
    }
    QImage layered = backdrop(size, 1);
    {
        QPainter p(&layered);
        ShapeLayer layer;
        // The area is the union of both bounds, so neither shape is cut off.
        layer.begin(p, back.controlPointRect() | front.controlPointRect());
        // The second fill, with its own brush alpha and opacity, has to land over the first inside
        // the layer the way a second fillPath lands over the first.
        layer.fill(back, QColor(200, 30, 30), 0.5);
        layer.fill(front, QColor(30, 30, 200, 180), 0.7);
        layer.end(p);
    }
    EXPECT_LE(test::largestDifference(layered, expected), 3);
}

TEST(ShapeLayer, DrawsNothingOutsideItsAreaOrTheClip) {
    const QSize size(200, 160);
    QPainterPath everything;
    // The path reaches far beyond the device, so only the area, the clip and the device bounds
    // limit what gets painted.
    everything.addRect(QRectF(-50, -50, 400, 400));
    struct Case {
        const char* name;
        QRectF area;
        std::optional<QRect> clip;
        QRect painted;
    } cases[] = {
        {"area", QRectF(20, 30, 50, 40), std::nullopt, QRect(20, 30, 50, 40)},
        {"clip", QRectF(0, 0, 200, 160), QRect(100, 10, 30, 30), QRect(100, 10, 30, 30)},
        {"area beyond the device", QRectF(150, 120, 100, 100), std::nullopt,
         QRect(150, 120, 50, 40)},
    };
    for (const Case& c : cases) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The clip is set before begin, so the layer sees it when it starts.
            if (c.clip) p.setClipRect(*c.clip);
            ShapeLayer layer;
            layer.begin(p, c.area);
            layer.fill(everything, QColor(10, 200, 10));
            layer.end(p);
        }
        // This is checked pixel by pixel in both directions: a pixel inside painted must have some
        // alpha, a pixel outside it none; the first miss stops the test.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(qAlpha(image.pixel(x, y)) != 0, c.painted.contains(x, y))
                    << c.name << " at " << x << "," << y;
    }
}

TEST(ShapeLayer, ReusedLayerStartsClearEachTime) {
    QPainterPath left, right;
    left.addRect(QRectF(10, 10, 40, 40));
    right.addRect(QRectF(60, 10, 40, 40));
    ShapeLayer layer;
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    // Each pass clears the image and opens a new painter but keeps the same layer, so only the
    // layer could carry the left square into the second frame.
    for (const QPainterPath* shape : {&left, &right}) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        layer.begin(p, QRectF(0, 0, 120, 60));
        layer.fill(*shape, Qt::red);
        layer.end(p);
    }
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0) << "the first frame's shape is still there";
    EXPECT_EQ(qAlpha(image.pixel(80, 30)), 255);
}

TEST(ShapeLayer, TurnedOrVectorPaintersGoStraightThrough) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    EXPECT_TRUE(ShapeLayer::suits(p));
    // A rotated world transform makes suits() false; after resetTransform, a Source composition
    // mode makes it false too.
    p.rotate(10);
    EXPECT_FALSE(ShapeLayer::suits(p));
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    EXPECT_FALSE(ShapeLayer::suits(p));
}

// Voluntary context switches of the calling thread: each wait for another thread is one.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(ShapeLayer, FillsWithoutWaitingForOtherThreads) {
    const QSize size(300, 240);
    const QPainterPath shape = wave(QRectF(10, 20, 280, 200));
    ShapeLayer layer;
    // With dpr 2 the backdrop is 600x480 pixels, which gives each fill many spans.
    QImage image = backdrop(size, 2);
    constexpr int kFrames = 20;
    // 20 frames of 12 scenes come to 240 fills, so fewer switches than frames means well under one
    // wait per fill.
    const long before = waits();
    for (int i = 0; i < kFrames; ++i) {
        QPainter p(&image);
        layer.begin(p, shape.controlPointRect());
        for (const Scene& s : scenes())
            layer.fill(shape, s.brush, s.opacity);
        layer.end(p);
    }
    // Each translucent fill the painter makes itself waits for its helpers at least once.
    EXPECT_LT(waits() - before, kFrames);
}

} // namespace

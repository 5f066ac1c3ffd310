/*
 * Checks that BandedFill::fill leaves exactly the pixels QPainter::fillPath would, and that
 * filling a small shape never waits on other threads. Each scene is painted twice onto identical
 * backdrops, once with each fill, under the same antialiasing, transform, opacity and clip. The
 * scenes cover several device pixel ratios, a gradient brush, opacity, scaling, rotation and a
 * clip set beforehand. The second test fills one small disc many times and counts the thread's
 * voluntary context switches through getrusage.
 */
#include "ui/kit/paint/BandedFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>

using namespace nolvea;

namespace {

QPainterPath disc(double side) {
    QPainterPath path;
    // The square is inset half a pixel on every side, so disc(28) is an ellipse spanning 0.5 to
    // 27.5.
    path.addEllipse(QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5));
    return path;
}

QPainterPath sheet() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 109, 59), 14, 14);
    return path;
}

// Something under the shapes, so blending over it counts.
QImage backdrop(double dpr) {
    // The buffer is sized in device pixels and painted in points: at a ratio of 1.5 it holds 300
    // by 240 pixels, while the fill still covers 200 by 160 points.
    QImage image(QSize(200, 160) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient ground(0, 0, 200, 160);
    ground.setColorAt(0, QColor(30, 40, 60, 230));
    ground.setColorAt(1, QColor(200, 120, 40, 120));
    p.fillRect(QRectF(0, 0, 200, 160), ground);
    return image;
}

struct Scene {
    const char* name;
    QPainterPath shape;
    QBrush brush;
    double dpr = 1;
    QTransform world;
    double opacity = 1;
    // Runs after the transform and opacity are set and before the fill; left empty, nothing extra
    // is set.
    std::function<void(QPainter&)> prepare = {};
};

std::vector<Scene> scenes() {
    QLinearGradient sweep(0, 0, 180, 0);
    sweep.setColorAt(0, QColor(255, 94, 58, 160));
    sweep.setColorAt(1, QColor(90, 200, 250, 60));
    const QColor veil(255, 255, 255, 31), tint(90, 140, 255, 60);
    const QTransform moved = QTransform::fromTranslate(7, 5.5);
    // Fields are filled in declaration order, so scenes that omit opacity keep 1 and scenes that
    // omit prepare set no clip.
    return {
        {"badge disc", disc(28), veil, 1, moved},
        {"badge disc, tinted, 1.5 pixels a point", disc(28), tint, 1.5, moved},
        {"badge disc, doubled screen", disc(28), veil, 2, moved},
        {"large disc, doubled screen", disc(40), tint, 2, moved},
        {"sheet with a gradient, at an opacity", sheet(), sweep, 1, moved, 0.6},
        {"sheet, doubled, scaled", sheet(), veil, 2, QTransform::fromScale(1.1, 0.9)},
        {"turned: drawn as it is", disc(40), tint, 1, QTransform().rotate(20)},
        {"already clipped: drawn as it is", disc(40), tint, 1, moved, 1,
         [](QPainter& p) { p.setClipRect(QRectF(10, 12, 25, 17)); }},
    };
}

void paint(QImage& image, const Scene& s, bool banded) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setWorldTransform(s.world);
    p.setOpacity(s.opacity);
    if (s.prepare) s.prepare(p);
    if (banded)
        BandedFill::fill(p, s.shape, s.brush);
    else
        p.fillPath(s.shape, s.brush);
}

TEST(BandedFill, FillsPixelForPixelAsThePainterWould) {
    for (const Scene& s : scenes()) {
        QImage expected = backdrop(s.dpr), banded = backdrop(s.dpr);
        paint(expected, s, false);
        paint(banded, s, true);
        // Equality of the two images means the same size, format and every pixel, with no
        // tolerance.
        EXPECT_TRUE(banded == expected) << s.name;
    }
}

// Voluntary context switches of the calling thread: each wait for another thread is one.
long waits() {
    rusage usage{};
    // RUSAGE_THREAD counts only the calling thread, so switches on the painter's helper threads do
    // not add to the count.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(BandedFill, ASmallShapeIsFilledWithoutWaitingForOtherThreads) {
    // Index 2 is the badge disc at a device pixel ratio of 2.
    const Scene badge = scenes()[2];
    constexpr int kFills = 20;
    QImage image = backdrop(badge.dpr);
    // Never a wait for the painter's helper threads, whether or not Qt's own fill of this shape
    // would wait for them here.
    long before = waits();
    for (int i = 0; i < kFills; ++i)
        paint(image, badge, true);
    // Strictly fewer waits than fills allows a few unrelated switches, but not one for each fill.
    EXPECT_LT(waits() - before, kFills);
}

} // namespace

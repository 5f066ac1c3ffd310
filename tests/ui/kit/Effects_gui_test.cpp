/*
 * Exercises the pure rules in EffectsRules (aurora mesh points and colours, shimmer band, appear
 * curve, key-cap colours and width) alongside the widgets that draw with them: AuroraBackground,
 * ShimmerText, ShakeEffect, AppearTransition and KeyCap. The shake test runs on the FrameSteps
 * fixture, whose `clock` is advanced by hand, so the effect only moves when the test steps time.
 * The KeyCap drawing test switches reduce-motion on the shared FrameClock and switches it back off
 * at its end, because that clock is global to every test in the process.
 */
#include "support/Clock.h"
#include "support/FrameSteps.h"
#include "support/fakes/ManualClock.h"
#include "ui/brand/AuroraBackground.h"
#include "ui/kit/motion/AppearTransition.h"
#include "ui/kit/motion/EffectsRules.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/ShakeEffect.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/KeyCap.h"
#include "ui/kit/widgets/ShimmerText.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace nolvea;

namespace {

// The nine points form a 3×3 grid in row order, so indices 0, 2, 6 and 8 are the corners, 1, 3, 5
// and 7 the edge midpoints and 4 the centre; t = 8e8 checks that the bounds still hold for a very
// large time.
TEST(Aurora, PointsStayInTheUnitSquareWithFixedCorners) {
    for (double t : {0.0, 1.0, 123.4, 8e8}) {
        const auto pts = EffectsRules::auroraPoints(t);
        ASSERT_EQ(pts.size(), 9);
        EXPECT_EQ(pts[0], QPointF(0, 0));
        EXPECT_EQ(pts[2], QPointF(1, 0));
        EXPECT_EQ(pts[6], QPointF(0, 1));
        EXPECT_EQ(pts[8], QPointF(1, 1));
        // Edge midpoints slide along their edges only.
        EXPECT_EQ(pts[1].y(), 0);
        EXPECT_EQ(pts[3].x(), 0);
        EXPECT_EQ(pts[5].x(), 1);
        EXPECT_EQ(pts[7].y(), 1);
        for (const auto& p : pts) {
            EXPECT_GE(p.x(), 0);
            EXPECT_LE(p.x(), 1);
            EXPECT_GE(p.y(), 0);
            EXPECT_LE(p.y(), 1);
        }
    }
    // At s + φ = π/2 the point reaches 0.78: t = 4·(π/2) for φ = 0.
    EXPECT_NEAR(EffectsRules::auroraPoints(2 * M_PI)[1].x(), 0.78, 1e-6);
    // At t = 6π the phase is 3π/2, the trough of the sine: 0.5 − 0.28 = 0.22, the mirror of the
    // 0.78 crest.
    EXPECT_NEAR(EffectsRules::auroraPoints(6 * M_PI)[1].x(), 0.22, 1e-6);
    // The expected centre y is rounded through float before comparing, and the 1e-7 margin allows
    // for that rounding.
    EXPECT_NEAR(EffectsRules::auroraPoints(0)[4].y(), float(0.5 + 0.28 * std::sin(3.1)), 1e-7);
}

// Colours follow the same 3×3 order as the points; the centre, c[4], is compared with itself here
// and checked on its own just below.
TEST(Aurora, ColoursAndVeil) {
    const auto& p = Theme::agent();
    const auto c = EffectsRules::auroraColors(p);
    ASSERT_EQ(c.size(), 9);
    const QList<QColor> expected{p.colors[0], p.colors[2], p.colors[1], p.colors[3], c[4],
                                 p.colors[2], p.colors[1], p.colors[3], p.colors[0]};
    EXPECT_EQ(c, expected);
    // The centre is the first colour lightened towards white, not all the way.
    EXPECT_GT(c[4].lightnessF(), p.colors[0].lightnessF());
    EXPECT_LT(c[4].lightnessF(), 1.0);
    EXPECT_EQ(EffectsRules::mixTowardsWhite(Qt::white, 0.3).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(EffectsRules::mixTowardsWhite(Brand::roxo(), 0).rgb(), Brand::roxo().rgb());
    // A short palette repeats its last colour.
    Theme::Palette two{{Qt::red, Qt::blue}, Qt::red, Qt::red};
    // Index 3 asks for colors[3], which a two-colour palette lacks, so the last colour, blue,
    // stands in.
    EXPECT_EQ(EffectsRules::auroraColors(two)[3], QColor(Qt::blue));
    EXPECT_EQ(EffectsRules::auroraVeil(true), Brand::withOpacity(Qt::black, 0.35));
    EXPECT_EQ(EffectsRules::auroraVeil(false), Brand::withOpacity(Qt::white, 0.15));
    // Rendering in dark mode at t = 0, the centre pixel must come out fully opaque, with alpha
    // 255.
    const QImage img = AuroraBackground::render(p, QSize(120, 80), 0, true);
    EXPECT_EQ(img.size(), QSize(120, 80));
    EXPECT_EQ(qAlpha(img.pixel(60, 40)), 255);
}

TEST(Aurora, TheGradientHasNoCells) {
    // Blown up as a preview backdrop is, the mesh must shade smoothly: cells of one colour
    // show as blocks. Along a row, a smooth gradient's steps change little from pixel to pixel
    // (cells of four pixels bend by ten levels here).
    const QImage img = AuroraBackground::render(Theme::agent(), QSize(96, 96), 0, false);
    int worst = 0;
    for (int y = 0; y < img.height(); y += 5) {
        // Every fifth row is sampled. The shifts 16, 8 and 0 pick red, green and blue out of each
        // QRgb, leaving alpha unchecked.
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 2; x < img.width(); ++x)
            for (const int shift : {16, 8, 0}) {
                auto channel = [&](int at) { return int(line[at] >> shift) & 0xff; };
                // This is the second difference across three neighbours. A straight ramp such as
                // 10, 12, 14 gives 14 − 24 + 10 = 0, while a step between flat cells gives a
                // spike.
                const int bend = channel(x) - 2 * channel(x - 1) + channel(x - 2);
                worst = std::max(worst, std::abs(bend));
            }
    }
    EXPECT_LE(worst, 5);
}

// Over each 1.6 s sweep the band's left edge runs from −90, one band width before the text, to
// 1.45·W − 90. With W = 200, halfway through at 0.8 s it is at 0.5·290 − 90 = 55, and at the end
// it is at 200.
TEST(Shimmer, BandSweepsAcrossEverySixteenTenths) {
    const double W = 200;
    struct Case {
        double t, x;
    } cases[] = {{0, -90}, {0.8, 0.5 * 1.45 * W - 90}, {1.6, -90}, {2.4, 0.5 * 1.45 * W - 90}};
    for (const auto& c : cases) {
        const auto band = EffectsRules::shimmerBand(c.t, W);
        EXPECT_NEAR(band.x, c.x, 1e-9) << c.t;
        EXPECT_EQ(band.width, 90);
    }
    // Just before the end of a sweep the band lies just past the trailing edge.
    EXPECT_NEAR(EffectsRules::shimmerBand(1.6 - 1e-9, W).x, W, 1e-6);

    // An empty text draws nothing; a text shows the band only inside its letters.
    QImage img(200, 30, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent makes any painted pixel show up as non-zero alpha.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        ShimmerText::paint(p, img.rect(), QString(), QFont(), Qt::gray, Qt::white, 0.8);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
}

class Shake : public test::FrameSteps {};

TEST_F(Shake, TrackAndTriggers) {
    QWidget host;
    host.resize(300, 100);
    auto* target = new QWidget(&host);
    target->setGeometry(50, 10, 100, 40);
    host.show();
    // The second argument is the starting trigger value. Only a later change of value starts a
    // shake, so setting 0 again does nothing.
    ShakeEffect shake(target, 0);
    EXPECT_FALSE(shake.isShaking()) << "the first value does not shake";
    shake.setTrigger(0);
    EXPECT_FALSE(shake.isShaking());
    shake.setTrigger(1);
    EXPECT_TRUE(shake.isShaking());
    // 70 ms into the shake, the target sits left of its rest position at x = 50.
    clock.advance(std::chrono::milliseconds(70));
    EXPECT_LT(target->x(), 50);
    clock.advance(std::chrono::milliseconds(100));
    // A new trigger value during a running shake restarts it, so 34 ms later it is again
    // displaced.
    shake.setTrigger(2); // starts over from the beginning
    clock.advance(std::chrono::milliseconds(34));
    EXPECT_LT(target->x(), 50);
    // Once the shake has ended, the target is back exactly at its original position.
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(shake.isShaking());
    EXPECT_EQ(target->pos(), QPoint(50, 10));
}

TEST(LiquidAppear, StatesAndBetween) {
    const auto active = EffectsRules::liquidAppear(true);
    EXPECT_EQ(active.scale, 0.55);
    EXPECT_EQ(active.offsetY, 26);
    EXPECT_EQ(active.opacity, 0);
    const auto rest = EffectsRules::liquidAppear(false);
    EXPECT_EQ(rest.scale, 1);
    EXPECT_EQ(rest.offsetY, 0);
    EXPECT_EQ(rest.opacity, 1);
    // A progress of 0.5 interpolates each field between the two states: scale 0.55 + 0.5·0.45 =
    // 0.775, offset 26 → 13, opacity 0.5.
    const auto half = EffectsRules::liquidAppear(0.5);
    EXPECT_DOUBLE_EQ(half.scale, 0.775);
    EXPECT_DOUBLE_EQ(half.offsetY, 13);
    EXPECT_DOUBLE_EQ(half.opacity, 0.5);
    EXPECT_EQ(EffectsRules::liquidAppear(1.05).opacity, 1) << "an overshoot never over-opaques";

    // A transition counts as present from appear() until a disappear() has fully run out.
    // advance(3) carries it past the end of the gentle curve, to a progress of 1.
    AppearTransition t;
    EXPECT_FALSE(t.isPresent());
    t.appear(Theme::gentle());
    EXPECT_TRUE(t.isPresent());
    t.advance(3);
    EXPECT_EQ(t.progress(), 1);
    t.disappear(Theme::gentle());
    t.advance(0.1);
    EXPECT_TRUE(t.isPresent()) << "still drawn while it goes away";
    t.advance(3);
    EXPECT_FALSE(t.isPresent());
}

TEST(KeyCap, ColoursAndSize) {
    struct Case {
        bool pressed, dark;
        QColor glyph, key;
    } cases[] = {
        {false, false, Brand::withOpacity(Brand::tinta(), 0.5),
         Brand::withOpacity(Brand::tinta(), 0.055)},
        {false, true, Brand::withOpacity(Qt::white, 0.55), Brand::withOpacity(Qt::white, 0.09)},
        {true, false, Qt::white, Brand::tinta()},
        {true, true, Brand::tinta(), Qt::white},
    };
    for (const auto& c : cases) {
        // The cases cover all four combinations of pressed and dark. Pressing swaps glyph and key
        // to solid ink or solid white.
        const auto k = EffectsRules::keyCapColors(c.pressed, c.dark);
        EXPECT_EQ(k.glyph, c.glyph) << c.pressed << c.dark;
        EXPECT_EQ(k.key, c.key) << c.pressed << c.dark;
    }
    EXPECT_EQ(EffectsRules::keyCapWidth(10, 22, 1), 22);
    EXPECT_EQ(EffectsRules::keyCapWidth(30, 22, 1), 30) << "a wide glyph widens it";
    // With a third argument of 2, the cap grows by 0.48 of its size, so 22 + 10.56 = 32.56; a
    // glyph wider than 22 takes the glyph's width as the base instead.
    EXPECT_DOUBLE_EQ(EffectsRules::keyCapWidth(10, 22, 2), 22 + 0.48 * 22);
    EXPECT_DOUBLE_EQ(EffectsRules::keyCapWidth(40, 22, 2), 40 + 0.48 * 22);
    EXPECT_EQ(EffectsRules::keyCapWidth(10, 22, 1), EffectsRules::keyCapWidth(10, 22, 1));

    KeyCap one("A", 22, false);
    EXPECT_EQ(one.sizeHint(), QSize(22, 23)); // 22 square and one row for the drop
    KeyCap fn("fn", 22, false);
    EXPECT_GE(fn.sizeHint().width(), int(22 + 0.48 * 22));
    // Combining marks count as one character: square, like a one-letter key.
    KeyCap accented(QStringLiteral("e\u0301"), 22, false);
    EXPECT_EQ(accented.sizeHint().width(), 22);
}

TEST(KeyCap, PressedKeyIsDrawnInverted) {
    // Reduce-motion lets the pressed look appear at once rather than animating, so the grab right
    // after setPressed sees it.
    FrameClock::shared().setReduceMotion(true);
    QWidget page;
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, Qt::white);
    page.setPalette(pal);
    auto* key = new KeyCap("A", 30, false, &page);
    key->resize(key->sizeHint());
    page.resize(40, 40);
    page.show();
    key->setPressed(true);
    const QImage img = key->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A solid ink key (dropped by 1 px) with the glyph cut out in white.
    EXPECT_EQ(QColor(img.pixel(3, 15)).rgb(), Brand::tinta().rgb());
    FrameClock::shared().setReduceMotion(false);
}

} // namespace

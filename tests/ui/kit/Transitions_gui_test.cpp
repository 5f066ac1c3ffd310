// The shared transitions: their poses as tables, the effect that draws them on real widgets,
// and the replace and bounce players on the injected clock.
#include "support/Clock.h"
#include "support/FrameSteps.h"
#include "support/fakes/ManualClock.h"
#include "ui/kit/motion/Bounce.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/StillPicture.h"
#include "ui/kit/motion/Transitions.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Compares per axis within 1e-9, since transforms reached through different products differ only
// by rounding.
void expectNear(QPointF a, QPointF b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

TEST(Pose, ScalesAboutItsAnchorAndCombinesLikeTwoTransforms) {
    const QRectF bounds(10, 20, 200, 100);
    Pose bottom{.offset = {0, 26}, .scale = 0.5, .anchor = {0.5, 1}};
    // The anchor stays put but for the offset.
    expectNear(bottom.transform(bounds).map(QPointF(110, 120)), QPointF(110, 146));
    // Top-left (10, 20) is (-100, -100) from the anchor (110, 120); halved that is (-50, -50),
    // giving (60, 70), and the offset adds 26 to y: (60, 96).
    expectNear(bottom.transform(bounds).map(QPointF(10, 20)), QPointF(60, 96));

    // Identity, anchored scaling with an offset, opacity with blur, a corner anchor, and an
    // enlargement, each combined with every other in both orders.
    const Pose poses[] = {
        {},
        bottom,
        {.opacity = 0.5, .scale = 0.8, .anchor = {0.5, 0.5}, .blur = 4},
        {.offset = {-3, 5}, .scale = 0.3, .anchor = {0, 0}},
        {.scale = 1.2, .anchor = {1, 0.25}},
    };
    for (const auto& inner : poses) {
        for (const auto& outer : poses) {
            const Pose both = inner.then(outer);
            // With QTransform's row-vector convention, p mapped by A * B is p mapped by A and then
            // by B, so inner applies first; the check uses two corners of the bounds and one inner
            // point.
            const QTransform expected = inner.transform(bounds) * outer.transform(bounds);
            for (QPointF p : {QPointF(10, 20), QPointF(210, 120), QPointF(77, 33)})
                expectNear(both.transform(bounds).map(p), expected.map(p));
            EXPECT_DOUBLE_EQ(both.opacity, inner.opacity * outer.opacity);
        }
    }
    EXPECT_TRUE(Pose{}.isAtRest());
    EXPECT_FALSE(Pose{.opacity = 0.99}.isAtRest());
}

// Each transition maps progress 0 to its start pose, 0.5 to a midpoint linear in every field, and
// 1 to rest. For group at 0.5: scale 0.55 + 0.45 / 2 = 0.775 and offset 26 / 2 = 13.
TEST(Transitions, LooksRunFromTheirStartToRest) {
    const struct {
        const char* name;
        Pose start, middle;
    } cases[] = {
        {"blur replace",
         {.opacity = 0, .scale = 0.8, .blur = 8},
         {.opacity = 0.5, .scale = 0.9, .blur = 4}},
        {"drop", {.opacity = 0, .scale = 0.3}, {.opacity = 0.5, .scale = 0.65}},
        {"group",
         {.opacity = 0, .offset = {0, 26}, .scale = 0.55, .anchor = {0.5, 1}},
         {.opacity = 0.5, .offset = {0, 13}, .scale = 0.775, .anchor = {0.5, 1}}},
        {"rise", {.opacity = 0, .offset = {0, 6}}, {.opacity = 0.5, .offset = {0, 3}}},
    };
    // Kept in the same order as cases, so index i pairs each function with its row; the lambdas
    // fix the extra arguments that scaleFade and rise take.
    const std::function<Pose(double)> poses[] = {
        &Transitions::blurReplace,
        [](double p) {
            return Transitions::scaleFade(0.3, {0.5, 0.5}, p);
        },
        &Transitions::liquidAppear,
        [](double p) { return Transitions::rise(6, p); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The start is compared exactly with ==, and the midpoint field by field with a tolerance,
        // since it is computed.
        EXPECT_EQ(poses[i](0), cases[i].start);
        const Pose mid = poses[i](0.5);
        EXPECT_NEAR(mid.scale, cases[i].middle.scale, 1e-9);
        EXPECT_NEAR(mid.offset.y(), cases[i].middle.offset.y(), 1e-9);
        EXPECT_NEAR(mid.opacity, cases[i].middle.opacity, 1e-9);
        EXPECT_NEAR(mid.blur, cases[i].middle.blur, 1e-9);
        EXPECT_TRUE(poses[i](1).isAtRest());
        // A spring past its target grows a little but never shows more than fully.
        EXPECT_LE(poses[i](1.05).opacity, 1);
        // Progress below 0 must not drive opacity or blur negative.
        EXPECT_GE(poses[i](-0.05).opacity, 0);
        EXPECT_GE(poses[i](-0.05).blur, 0);
    }
}

TEST(Transitions, BounceSwellsDipsAndSettles) {
    const KeyframeTrack bounce = Transitions::bounce();
    double high = 1, low = 1;
    // Samples every 5 ms. low starts counting only once high has passed 1.1, so the dip measured
    // is the one after the swell.
    for (double t = 0; t < bounce.duration(); t += 0.005) {
        high = std::max(high, bounce.valueAt(t));
        if (high > 1.1) low = std::min(low, bounce.valueAt(t));
    }
    EXPECT_EQ(bounce.valueAt(0), 1);
    EXPECT_GT(high, 1.1);
    EXPECT_LT(low, 0.98) << "it dips under its size after the swell";
    EXPECT_LT(bounce.duration(), 0.6);
    EXPECT_EQ(bounce.valueAt(bounce.duration()), 1);
}

// A solid red square on white, drawn through the effect.
class Square : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints red over its whole rect, so any pixel outside the transformed square shows the
    // canvas's white.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// A 100×100 square at (50, 50) on a white 200×200 canvas. setGraphicsEffect gives the square
// ownership of the effect, and the canvas owns the square.
class EffectDrawing : public ::testing::Test {
protected:
    EffectDrawing() {
        canvas.resize(200, 200);
        QPalette pal;
        pal.setColor(QPalette::Window, Qt::white);
        canvas.setPalette(pal);
        canvas.setAutoFillBackground(true);
        square->setGeometry(50, 50, 100, 100);
        square->setGraphicsEffect(effect);
    }
    // Grabs the canvas again on every call, so each check sees the current pose. White (green 255)
    // and a half blend (green about 128) both fail the green-below-60 test.
    bool red(int x, int y) {
        const QColor c = canvas.grab().toImage().pixelColor(x, y);
        return c.red() > 200 && c.green() < 60;
    }
    QWidget canvas;
    // Declared after canvas, so the canvas is already constructed when the square is parented to
    // it.
    Square* square = new Square(&canvas);
    PoseEffect* effect = new PoseEffect;
};

TEST_F(EffectDrawing, DrawsTheWidgetScaledMovedFadedAndBlurred) {
    // A fresh effect is at rest and disabled, so the square draws unaltered.
    EXPECT_FALSE(effect->isEnabled()) << "at rest it steps aside";
    EXPECT_TRUE(red(55, 55));

    // Scale 0.5 about the bottom centre (100, 150) shrinks the square to (75..125, 100..150): (55,
    // 55) and (100, 95) fall outside it and (100, 140) falls inside.
    effect->setPose({.scale = 0.5, .anchor = {0.5, 1}});
    EXPECT_TRUE(effect->isEnabled());
    EXPECT_FALSE(red(55, 55)) << "shrunk towards its bottom centre";
    EXPECT_FALSE(red(100, 95));
    EXPECT_TRUE(red(100, 140));

    // Moving 30 down places the square at (50..150, 80..180), so (100, 60) turns white and (100,
    // 170) is red.
    effect->setPose({.offset = {0, 30}});
    EXPECT_FALSE(red(100, 60));
    EXPECT_TRUE(red(100, 170)) << "drawn below its own rectangle";

    effect->setPose({.opacity = 0});
    EXPECT_FALSE(red(100, 100));
    // Half red over white leaves green at about 255 / 2 ≈ 128.
    effect->setPose({.opacity = 0.5});
    const QColor half = canvas.grab().toImage().pixelColor(100, 100);
    EXPECT_NEAR(half.green(), 128, 4);

    // Blur 6 spreads colour across the edge at x = 50: x = 40 picks up red (green below 250), x =
    // 52 picks up white (green above 20), and the centre stays red.
    effect->setPose({.blur = 6});
    const QImage blurred = canvas.grab().toImage();
    EXPECT_TRUE(red(100, 100)) << "the middle stays";
    EXPECT_LT(blurred.pixelColor(40, 100).green(), 250) << "the edge spreads outward";
    EXPECT_GT(blurred.pixelColor(52, 100).green(), 20) << "and softens inward";
}

// Players on the frame clock, on a clock the test moves.
class Players : public test::FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        host.resize(200, 60);
        label->setGeometry(10, 10, 120, 30);
        host.show();
    }
    // Moves the clock the test controls forward by ms milliseconds.
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    QWidget host;
    QLabel* label = new QLabel(QStringLiteral("Antes"), &host);
};

TEST_F(Players, ReplaceLetsThePictureOfTheOldLookLeaveWhileTheNewComesIn) {
    // aboutToChange comes before setText, so the picture left behind shows the old text and sits
    // over the label's geometry.
    ReplaceTransition replace(label, {0.3, 1, 0}, &Transitions::blurReplace);
    EXPECT_FALSE(replace.isRunning());
    replace.aboutToChange();
    label->setText(QStringLiteral("Depois"));
    ASSERT_NE(replace.leaving(), nullptr);
    EXPECT_EQ(replace.leaving()->geometry(), label->geometry());
    EXPECT_TRUE(replace.leaving()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(replace.progress(), 0);
    // 100 ms in, progress must be past 0.1. After 1500 ms more, the picture is gone and the
    // label's effect is back at rest.
    advance(100);
    EXPECT_GT(replace.progress(), 0.1);
    EXPECT_LT(replace.progress(), 1);
    advance(1500);
    EXPECT_FALSE(replace.isRunning());
    EXPECT_EQ(replace.leaving(), nullptr);
    EXPECT_TRUE(static_cast<PoseEffect*>(label->graphicsEffect())->pose().isAtRest());

    // Under reduced motion, and for a widget nobody sees, the change is at once.
    FrameClock::shared().setReduceMotion(true);
    // Reduced motion is turned off again before the host is hidden, so the second check tests
    // visibility alone.
    replace.aboutToChange();
    EXPECT_FALSE(replace.isRunning());
    FrameClock::shared().setReduceMotion(false);
    host.hide();
    replace.aboutToChange();
    EXPECT_FALSE(replace.isRunning());
}

// A picture of what leaves holds only what the widget draws: on a window of a light palette it
// must not leave as a light slab over whatever lies behind it.
TEST_F(Players, PicturesOfWhatLeavesAreClearAroundTheWords) {
    // A white window with black text: if a picture included the window background, its corner
    // would be opaque white rather than clear.
    QPalette light = host.palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    host.setPalette(light);
    label->setFont(QFont(label->font().family(), 14));
    label->adjustSize();
    label->resize(label->width() + 20, label->height() + 20);
    label->setAlignment(Qt::AlignCenter);
    // What a widget draws over clear pixels, without the window's background.
    const auto drawn = [](QWidget* w) {
        // Premultiplied ARGB filled transparent and rendered with DrawChildren but without
        // DrawWindowBackground, so only what the widget paints gains alpha.
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        w->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    // The still picture and the replace's leaving picture must both pass the same checks below.
    const QImage still = drawn(StillPicture::of(label, &host));
    ReplaceTransition replace(label, {0.3, 1, 0}, &Transitions::blurReplace);
    replace.aboutToChange();
    ASSERT_NE(replace.leaving(), nullptr);
    const QImage leaving = drawn(replace.leaving());
    for (const QImage& picture : {still, leaving}) {
        // A corner is clear; the middle, on the words, is drawn.
        EXPECT_EQ(picture.pixelColor(2, 2).alpha(), 0);
        bool inked = false;
        // Scans the middle row; any pixel with alpha over 200 counts as text drawn there.
        const int middle = picture.height() / 2;
        for (int x = 0; x < picture.width(); ++x)
            inked = inked || picture.pixelColor(x, middle).alpha() > 200;
        EXPECT_TRUE(inked);
    }
}

// Switching reduced motion on during a replace ends it at once and drops the leaving picture.
TEST_F(Players, ReducedMotionEndsAReplaceAlreadyUnderWay) {
    ReplaceTransition replace(label, {0.3, 1, 0}, &Transitions::blurReplace);
    replace.aboutToChange();
    advance(50);
    ASSERT_TRUE(replace.isRunning());
    FrameClock::shared().setReduceMotion(true);
    EXPECT_FALSE(replace.isRunning());
    EXPECT_EQ(replace.leaving(), nullptr);
}

TEST_F(Players, BouncePlaysOnceFromTheStartEachTime) {
    Bounce bounce(label);
    EXPECT_EQ(bounce.scale(), 1);
    bounce.play();
    double high = 1;
    // Frames of 17 ms, at most 20; on every frame the effect's scale must equal bounce.scale().
    for (int i = 0; i < 20 && bounce.isPlaying(); ++i) {
        advance(17);
        high = std::max(high, bounce.scale());
        EXPECT_EQ(static_cast<PoseEffect*>(label->graphicsEffect())->pose().scale, bounce.scale());
    }
    EXPECT_GT(high, 1.1);
    // Once the bounce settles, the scale must be exactly 1 and the effect disabled.
    advance(1000);
    EXPECT_FALSE(bounce.isPlaying());
    EXPECT_EQ(bounce.scale(), 1);
    EXPECT_FALSE(label->graphicsEffect()->isEnabled());

    FrameClock::shared().setReduceMotion(true);
    // Under reduced motion play() does not start at all.
    bounce.play();
    EXPECT_FALSE(bounce.isPlaying());
}

} // namespace

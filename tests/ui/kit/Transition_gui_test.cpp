// Views coming and going: a transition's spring, delay and effect on a real widget, the effect
// drawing a shifted, faded copy, and the box that reveals its content from the top.
#include "support/FrameSteps.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/RevealBox.h"
#include "ui/kit/motion/WidgetTransition.h"
#include "ui/kit/tokens/Theme.h"

#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Pose for progress p: opacity is p and the offset falls from 8 px down at p = 0 to none at p = 1;
// at p = 0.5 it is opacity 0.5 with offset (0, 4).
Pose fade(double p) {
    return {.opacity = p, .offset = {0, 8 * (1 - p)}};
}

// Each test starts from the FrameSteps setup, then shows a 100×40 widget, so the transitions run
// on a widget that is on screen.
class Transition : public test::FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        widget.resize(100, 40);
        widget.show();
    }

    QWidget widget;
};

TEST_F(Transition, AppearsAfterItsDelayAndLeavesNothingBehindAtRest) {
    // With false the transition starts at progress 0, so its effect is installed holding fade(0):
    // opacity 0 and offset (0, 8).
    WidgetTransition t(&widget, fade, false);
    ASSERT_NE(t.effect(), nullptr) << "hidden until it appears";
    EXPECT_EQ(t.effect()->pose().opacity, 0);
    EXPECT_EQ(t.effect()->pose().offset, QPointF(0, 8));

    // Delay 0.1 s: at 85 ms progress must still be 0; 51 ms more (136 ms in) must be past the
    // delay and mid-spring.
    t.appear(Theme::snappy(), 0.1);
    run(85);
    EXPECT_EQ(t.progress(), 0) << "still waiting out its delay";
    run(51);
    EXPECT_GT(t.progress(), 0);
    EXPECT_LT(t.progress(), 1);
    EXPECT_GT(t.effect()->pose().opacity, 0);
    // After 1500 ms the spring must have landed exactly at 1 and the effect must be removed from
    // the widget.
    run(1500);
    EXPECT_EQ(t.progress(), 1);
    EXPECT_FALSE(t.isMoving());
    EXPECT_EQ(widget.graphicsEffect(), nullptr) << "at rest the widget draws itself";

    int gone = 0;
    // The callback counts completions: it must not have run at 100 ms, and it must run once after
    // settling.
    t.disappear(Theme::snappy(), [&] { ++gone; });
    run(100);
    EXPECT_EQ(gone, 0);
    run(1500);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(t.progress(), 0);
    // Coming back before it was gone forgets the leaving.
    t.appear(Theme::snappy());
    run(50);
    t.disappear(Theme::snappy(), [&] { ++gone; });
    t.appear(Theme::snappy());
    run(1500);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(t.progress(), 1);
}

// A disappear under way ends the moment reduced motion is switched on: progress drops to 0 and the
// callback runs at once; a later appear, even with a 0.2 s delay, lands at 1 immediately.
TEST_F(Transition, ReducedMotionLandsAtOnce) {
    int gone = 0;
    {
        WidgetTransition t(&widget, fade, true);
        t.disappear(Theme::gentle(), [&] { ++gone; });
        run(50);
        ASSERT_TRUE(t.isMoving());
        FrameClock::shared().setReduceMotion(true);
        EXPECT_FALSE(t.isMoving());
        EXPECT_EQ(t.progress(), 0);
        EXPECT_EQ(gone, 1);
        t.appear(Theme::gentle(), 0.2);
        EXPECT_EQ(t.progress(), 1);
        EXPECT_EQ(widget.graphicsEffect(), nullptr);
    }
    EXPECT_EQ(gone, 1);
}

// Red child 40×40 at the origin on a black parent; with offset (50, 10) the square covers (50..90,
// 10..50), so (70, 30) lies inside it and (10, 5) lies in the area it vacated.
TEST_F(Transition, TheEffectDrawsTheWidgetShiftedAndFaded) {
    QWidget parent;
    parent.resize(100, 60);
    parent.setStyleSheet(QStringLiteral("background: black"));
    auto* red = new QWidget(&parent);
    red->setStyleSheet(QStringLiteral("background: red"));
    red->setAutoFillBackground(true);
    red->setGeometry(0, 0, 40, 40);
    auto* effect = new PoseEffect;
    red->setGraphicsEffect(effect);
    parent.show();

    effect->setPose({.opacity = 0.5, .offset = {50, 10}});
    QImage image = parent.grab().toImage();
    const QColor moved = image.pixelColor(70, 30);
    EXPECT_NEAR(moved.red(), 128, 20) << "half of the red over black";
    EXPECT_LT(moved.green(), 20);
    EXPECT_LT(image.pixelColor(10, 5).red(), 20) << "nothing left where it stood";

    // (20, 20) is the square's centre; at scale 0.5 the test expects it to stay red while (3, 3)
    // falls outside the shrunk square.
    effect->setPose({.opacity = 1, .scale = 0.5});
    image = parent.grab().toImage();
    EXPECT_GT(image.pixelColor(20, 20).red(), 200) << "the centre stays";
    EXPECT_LT(image.pixelColor(3, 3).red(), 20) << "the corners shrink towards it";

    effect->setPose({.opacity = 0});
    image = parent.grab().toImage();
    EXPECT_LT(image.pixelColor(20, 20).red(), 20);
}

// Content is 100 px tall; at fraction f the box is int(100 * f) tall and the content sits at
// height - 100, so its top is cut away. At 0.25 the box is 25 tall and the content is at y = -75.
TEST(RevealBox, ShowsAFractionOfItsContentTheTopCutAway) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* content = new QWidget;
    content->setFixedHeight(100);
    auto* box = new RevealBox(content);
    auto* below = new QWidget;
    below->setFixedHeight(10);
    column->addWidget(box);
    column->addWidget(below);
    column->addStretch(1);
    window.resize(200, 300);
    window.show();

    for (double f : {0.0, 0.25, 1.0}) {
        box->setFraction(f);
        // activate() applies the new size at once, so the geometry can be read in the same pass.
        window.layout()->activate();
        SCOPED_TRACE(f);
        EXPECT_EQ(box->height(), int(100 * f));
        EXPECT_EQ(content->geometry(), QRect(0, int(100 * f) - 100, 200, 100));
        EXPECT_EQ(below->y(), int(100 * f)) << "what follows moves along";
    }
}

} // namespace

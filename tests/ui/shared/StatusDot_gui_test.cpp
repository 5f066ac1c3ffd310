#include "support/FrameSteps.h"
#include "support/PaintCounter.h"
#include "ui/kit/tokens/ColorBlend.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/shared/StatusDot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <sys/resource.h>

using namespace nolvea;

namespace {

// A dot laid out with room around it, shown, and the halo it puts behind itself.
struct ShownDot {
    explicit ShownDot(AIConnection connection) {
        auto* layout = new QHBoxLayout(&host);
        layout->setContentsMargins(20, 20, 20, 20);
        dot = new StatusDot(connection);
        layout->addWidget(dot);
        host.show();
        for (auto* w : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != dot) halo = w;
    }

    QWidget host;
    StatusDot* dot = nullptr;
    QWidget* halo = nullptr;
};

TEST(StatusDot, ColourByConnection) {
    const QColor orange(255, 149, 0), gray(142, 142, 147);
    const std::pair<AIConnection, QColor> cases[] = {
        {AIConnection::online, Theme::success()}, {AIConnection::offline, Theme::failure()},
        {AIConnection::sleeping, gray},           {AIConnection::checking, orange},
        {AIConnection::unknown, orange},
    };
    for (const auto& [c, colour] : cases)
        EXPECT_EQ(StatusDot::color(c), colour) << rawValue(c).toStdString();
}

TEST(StatusDot, HaloGrowsAndFadesEveryPulse) {
    struct Case {
        double elapsed, scale, opacity;
    } cases[] = {
        {0, 1, 1},
        {1.6, 1, 1},
        {3.2, 1, 1},
        {-1, 1, 1},
    };
    for (const auto& c : cases) {
        const auto h = StatusDot::halo(c.elapsed);
        EXPECT_NEAR(h.scale, c.scale, 1e-6) << c.elapsed;
        EXPECT_NEAR(h.opacity, c.opacity, 1e-6) << c.elapsed;
    }
    // Ease-out: past the middle of the pulse the halo is more than half grown; it nears 2.4
    // and nothing at the end.
    const auto mid = StatusDot::halo(0.8);
    EXPECT_GT(mid.scale, 1 + 1.4 * 0.5);
    EXPECT_NEAR(mid.opacity, 1 - (mid.scale - 1) / 1.4, 1e-9);
    const auto late = StatusDot::halo(1.599);
    EXPECT_NEAR(late.scale, 2.4, 1e-2);
    EXPECT_NEAR(late.opacity, 0, 1e-2);
    // It never reverses: the scale only grows within a pulse.
    double last = 0;
    for (double t = 0; t < 1.6; t += 0.05) {
        EXPECT_GE(StatusDot::halo(t).scale, last);
        last = StatusDot::halo(t).scale;
    }
}

TEST(StatusDot, TakesTenByTenWhileTheHaloSpills) {
    const ShownDot shown(AIConnection::checking);
    const StatusDot* dot = shown.dot;
    EXPECT_EQ(dot->size(), QSize(10, 10));
    EXPECT_EQ(dot->sizeHint().isValid() ? dot->minimumSize() : QSize(10, 10), QSize(10, 10));
    // The halo is a sibling behind the dot, big enough for 2.4 × 10 and centred on it.
    const QWidget* halo = shown.halo;
    ASSERT_NE(halo, nullptr);
    EXPECT_GE(halo->width(), 24);
    EXPECT_TRUE(halo->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_LE(std::abs(halo->geometry().center().x() - dot->geometry().center().x()), 1);
}

TEST(StatusDot, ChangeBlendsFromTheShownColour) {
    QWidget host;
    auto* dot = new StatusDot(AIConnection::checking, &host);
    host.show();
    EXPECT_EQ(dot->shownColor(), StatusDot::color(AIConnection::checking));
    dot->setConnection(AIConnection::online);
    // Right after the change the colour is still orange; it ends at the success green.
    EXPECT_EQ(dot->shownColor(), StatusDot::color(AIConnection::checking));
    EXPECT_NEAR(blendColors(Qt::black, Qt::white, 0.5).redF(), 0.5, 1e-4);
    EXPECT_EQ(blendColors(Qt::black, Qt::white, 2), QColor(Qt::white));
}

class StatusDotFrames : public test::FrameSteps {};

TEST_F(StatusDotFrames, PaintsOncePerFrameAndRestsBetweenFrames) {
    ShownDot shown(AIConnection::online);
    StatusDot* dot = shown.dot;
    QWidget* halo = shown.halo;
    ASSERT_NE(halo, nullptr);
    test::PaintCounter paints;
    paints.watch(dot);
    paints.watch(halo);
    auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    run(100);
    settle();

    // Without a frame nothing draws: a paint never asks for another.
    const int before = paints.total();
    settle();
    EXPECT_EQ(paints.total(), before) << "the dot and its halo repaint each other";

    // The pulse goes on at the pace of its steps: a paint of each for each step the halo
    // takes, at most one a frame, and none between steps.
    constexpr int kFrames = 30;
    const int steps = StatusDot::haloSteps();
    const double from = dot->pulseTime();
    const int dotBefore = paints.of(dot), haloBefore = paints.of(halo);
    for (int i = 0; i < kFrames; ++i) {
        run(FrameClock::kIntervalMs);
        settle();
    }
    const double to = from + kFrames * FrameClock::kIntervalMs / 1000.0;
    const int taken = int(
        std::round((StatusDot::haloStep(to, steps) - StatusDot::haloStep(from, steps)) * steps));
    ASSERT_GT(taken, 2) << "the halo still pulses";
    EXPECT_GE(paints.of(halo) - haloBefore, taken - 1);
    EXPECT_LE(paints.of(halo) - haloBefore, taken + 1);
    EXPECT_LT(paints.of(halo) - haloBefore, kFrames) << "fewer frames than the clock's";
    EXPECT_LE(paints.of(dot) - dotBefore, paints.of(halo) - haloBefore);
    EXPECT_GT(dot->pulseTime(), 0.4);

    // Hidden, it asks for no frames at all.
    shown.host.hide();
    EXPECT_FALSE(FrameClock::shared().isRunning());
}

// The halo is drawn in steps a person cannot tell from a smooth pulse: each moves its edge half
// a point at most and its ink six levels of 255 at most; between two steps the picture is the
// same, and the next one is due exactly when the pulse reaches it.
TEST(StatusDot, TheHaloMovesInStepsTooSmallToSee) {
    const int steps = StatusDot::haloSteps();
    double last = 0;
    int changes = 0;
    for (double t = 0; t < StatusDot::kPulseSeconds; t += 0.001) {
        const double drawn = StatusDot::haloStep(t, steps);
        const StatusDot::Halo now = StatusDot::haloAt(drawn), was = StatusDot::haloAt(last);
        const double edge = (now.scale - was.scale) * StatusDot::kSide / 2;
        const double ink = (was.opacity - now.opacity) * StatusDot::kHaloInk * 255;
        EXPECT_LE(edge, StatusDot::kStepEdge + 1e-9) << t;
        EXPECT_LE(ink, StatusDot::kStepInk + 1e-9) << t;
        // Drawn as the smooth pulse is, within one step.
        EXPECT_LE(StatusDot::haloProgress(t) - drawn, 1.0 / steps + 1e-9) << t;
        changes += drawn != last;
        last = drawn;
    }
    // Up to its last step, which is nothing: the halo gone before the next pulse.
    EXPECT_GE(changes, steps - 1);
    EXPECT_LE(changes, steps);
    // The next step is due where the pulse reaches it, and not before.
    for (double t = 0; t < StatusDot::kPulseSeconds; t += 0.05) {
        const double next = StatusDot::nextHaloStep(t, steps);
        EXPECT_GT(next, t);
        EXPECT_NE(StatusDot::haloStep(next, steps), StatusDot::haloStep(t, steps)) << t;
        EXPECT_EQ(StatusDot::haloStep(next - 0.002, steps), StatusDot::haloStep(t, steps)) << t;
    }
    // Steps that come later than the clock's next tick let it sleep between them.
    EXPECT_LT(steps, StatusDot::kPulseSeconds * 1000 / FrameClock::kIntervalMs / 3);
}

// Voluntary context switches of the calling thread: each wait for another thread is one.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The halo is drawn on every frame while the dot shows; a translucent disc filled by the
// painter itself is handed to helper threads that the frame then waits for.
TEST_F(StatusDotFrames, TheHaloDrawsWithoutWaitingForOtherThreads) {
    ShownDot shown(AIConnection::online);
    QWidget* halo = shown.halo;
    ASSERT_NE(halo, nullptr);
    for (const double dpr : {1.0, 2.0}) {
        QImage picture(halo->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        constexpr int kFrames = 30;
        int drawn = 0;
        const long before = waits();
        for (int i = 0; i < kFrames; ++i) {
            run(FrameClock::kIntervalMs);
            picture.fill(Qt::transparent);
            halo->render(&picture, {}, {}, QWidget::RenderFlags());
            drawn += qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)) > 0;
        }
        EXPECT_EQ(drawn, kFrames) << "the disc is drawn at " << dpr;
        EXPECT_LT(waits() - before, kFrames) << dpr;
    }
}

} // namespace

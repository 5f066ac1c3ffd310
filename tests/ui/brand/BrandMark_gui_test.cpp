#include "support/FrameSteps.h"
#include "support/PaintCounter.h"
#include "ui/brand/BrandMark.h"
#include "ui/brand/BrandMarkRules.h"
#include "ui/kit/motion/SpringValue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <sys/resource.h>

using namespace nolvea;

namespace {

// Voluntary context switches of the calling thread: each wait for another thread is one.
long waits() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The marks that move while a screen rests, at their sizes there: a frame of each is drawn
// sixty times a second, so it must not hand its fills to helper threads and wait for them.
TEST(BrandMark, FramesOfTheMovingMarksDrawWithoutWaitingForOtherThreads) {
    struct Case {
        const char* name;
        QSize size;
        BrandMarkInputs inputs;
    };
    auto inputs = [](double level, bool ball, bool busy, bool glow, bool echoes) {
        BrandMarkInputs in;
        in.level = level;
        in.ball = ball;
        in.busy = busy;
        in.glow = glow;
        in.echoes = echoes;
        in.animated = true;
        return in;
    };
    BrandMarkInputs talking = inputs(0.7, false, false, false, true);
    talking.levels = QList<float>{0.1f, 0.6f, 0.9f, 0.4f, 0.8f, 0.2f, 0.5f, 0.7f};
    const Case cases[] = {
        {"welcome", {150, 120}, inputs(0.3, false, false, false, true)},
        {"hotkey, key held", {58, 46}, talking},
        {"done", {120, 96}, inputs(0.3, true, true, false, true)},
        {"name", {30, 24}, inputs(0.4, true, false, true, false)},
        {"glowing line", {150, 120}, inputs(0.5, false, false, true, true)},
    };
    for (const Case& c : cases) {
        for (double dpr : {1.0, 2.0}) {
            BrandMark mark(c.inputs);
            mark.resize(c.size);
            QImage image(c.size * dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            constexpr int kFrames = 12;
            const long before = waits();
            for (int i = 0; i < kFrames; ++i) {
                image.fill(Qt::white);
                mark.render(&image);
            }
            EXPECT_LT(waits() - before, kFrames / 2) << c.name << " at " << dpr;
            // It still draws the mark.
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    coloured += image.pixel(x, y) != qRgb(255, 255, 255);
            EXPECT_GT(coloured, image.width() * image.height() / 20) << c.name << " at " << dpr;
        }
    }
}

BrandMarkInputs restingLine(bool busy = false) {
    BrandMarkInputs in;
    in.level = 0.15;
    in.animated = true;
    in.echoes = true;
    in.busy = busy;
    return in;
}

// How far, in points, a corner of `from` lies at most from the edges of `to`. Between two
// frames of the breath a corner moves a point or two: its nearest edges are among the few
// next to the same corner.
double farthest(const QPolygonF& from, const QPolygonF& to) {
    const qsizetype n = to.size();
    double most = 0;
    for (qsizetype i = 0; i < from.size(); ++i) {
        double nearest = std::numeric_limits<double>::infinity();
        for (qsizetype k = i - 6; k <= i + 6; ++k) {
            const QPointF a = to[(k + n) % n], b = to[(k + 1 + n) % n];
            const QPointF ab = b - a, ap = from[i] - a;
            const double length = QPointF::dotProduct(ab, ab);
            const double f =
                length > 0 ? std::clamp(QPointF::dotProduct(ap, ab) / length, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, QLineF(from[i], a + f * ab).length());
        }
        most = std::max(most, nearest);
    }
    return most;
}

// How far, in points, the outline of the line or its echo in one frame lies at most from the
// same outline in the other: how far an edge visibly moved.
double edgeDistance(const BrandMarkFrame& a, const BrandMarkFrame& b, const QRectF& rect) {
    double most = 0;
    for (const auto& [x, y] : {std::pair{a.line, b.line}, std::pair{a.echo, b.echo}}) {
        const QPolygonF p = x.path(rect), q = y.path(rect);
        most = std::max({most, farthest(p, q), farthest(q, p)});
    }
    return most;
}

// At rest the line breathes slowly: it is drawn anew only once an edge has moved a device
// pixel from where the screen shows it, so the picture on screen is never further than that
// from the smooth breath, each frame asked for shows a change, and a resting line takes far
// fewer frames than the clock offers.
TEST(BrandMark, TheRestingBreathIsDrawnInStepsOfADevicePixel) {
    const struct {
        const char* name;
        BrandMarkInputs inputs;
        double width;
        double ratio; // device pixels a point
        bool fewerFramesThanTicks;
    } cases[] = {
        {.name = "welcome",
         .inputs = restingLine(),
         .width = 150,
         .ratio = 1,
         .fewerFramesThanTicks = true},
        {.name = "welcome, two pixels a point",
         .inputs = restingLine(),
         .width = 150,
         .ratio = 2,
         .fewerFramesThanTicks = true},
        {.name = "small",
         .inputs = restingLine(),
         .width = 58,
         .ratio = 1,
         .fewerFramesThanTicks = true},
        {.name = "busy",
         .inputs = restingLine(true),
         .width = 150,
         .ratio = 1,
         .fewerFramesThanTicks = false},
    };
    for (const auto& c : cases) {
        const double pixels = c.width * c.ratio;
        const QRectF rect(0, 0, c.width, c.width / BrandMarkRules::kAspect);
        const double rate =
            c.inputs.busy ? BrandMarkRules::kBusyBreathRate : BrandMarkRules::kBreathRate;
        const double period = 2 * std::numbers::pi / rate;
        const double start = 8.1e8; // seconds since 2001, as the clock reads
        auto frameAt = [&](double t) {
            return BrandMarkRules::frame(c.inputs, t, c.inputs.level, 0);
        };
        BrandMarkFrame shown = frameAt(start);
        double shownAt = start;
        auto nextAfter = [&](double t) {
            return BrandMarkRules::nextBreathChange(c.inputs, shown, t, c.inputs.level, 0, pixels);
        };
        double next = nextAfter(start);
        int frames = 0;
        double worst = 0;
        for (double t = start; t < start + period; t += 0.002) {
            if (t >= next) {
                EXPECT_GT(next, shownAt) << c.name;
                EXPECT_TRUE(BrandMarkRules::looksDifferent(shown, frameAt(t), rect, c.ratio))
                    << c.name << ": a frame with nothing new to show";
                shown = frameAt(t);
                shownAt = t;
                next = nextAfter(t);
                ++frames;
            }
            worst = std::max(worst, c.ratio * edgeDistance(shown, frameAt(t), rect));
        }
        // A pixel, and what two milliseconds of late sampling add.
        EXPECT_LE(worst, BrandMarkRules::kBreathStep + 0.1) << c.name;
        EXPECT_GT(worst, BrandMarkRules::kBreathStep * 0.9)
            << c.name << ": steps finer than a pixel";
        if (c.fewerFramesThanTicks) {
            EXPECT_LT(frames, period * 1000 / FrameClock::kIntervalMs / 2) << c.name;
        }
    }
    // A line that listens to the voice, or a ball, changes with every frame.
    BrandMarkInputs talking = restingLine();
    talking.levels = QList<float>{0.2f, 0.8f, 0.4f};
    EXPECT_EQ(BrandMarkRules::nextBreathChange(
                  talking, BrandMarkRules::frame(talking, 1e8, 0.15, 0), 1e8, 0.15, 0, 150),
              0);
    EXPECT_EQ(BrandMarkRules::nextBreathChange(restingLine(),
                                               BrandMarkRules::frame(restingLine(), 1e8, 0.15, 1),
                                               1e8, 0.15, 1, 150),
              0);
}

// Two frames look alike until a point of the line's or its echo's edges has moved a device
// pixel, measured on the outlines themselves; a listening line or a ball changes at any change.
TEST(BrandMark, FramesLookDifferentOnceAnEdgeMovesADevicePixel) {
    const QRectF rect(0, 0, 150, 120);
    const BrandMarkFrame base = BrandMarkRules::frame(restingLine(), 8.1e8, 0.15, 0);
    auto with = [&](auto change) {
        BrandMarkFrame f = base;
        change(f);
        return f;
    };
    // The frame that `change(f, x)` makes with the least x that moves an edge `points` far.
    auto moved = [&](auto change, double points) {
        auto at = [&](double x) { return with([&](BrandMarkFrame& f) { change(f, x); }); };
        double near = 0, far = 0.5;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (near + far);
            (edgeDistance(base, at(mid), rect) < points ? near : far) = mid;
        }
        return at(far);
    };
    auto phaseOn = [&](double points) {
        return moved(
            [](BrandMarkFrame& f, double x) {
                f.line.phase += x;
                f.echo.phase += x;
            },
            points);
    };
    // Line and echo swell together, each by its share of the loudness.
    const double echoShare = base.echo.amplitude / base.line.amplitude;
    auto swell = [&](double points) {
        return moved(
            [&](BrandMarkFrame& f, double x) {
                f.line.amplitude += x;
                f.echo.amplitude += x * echoShare;
            },
            points);
    };
    const struct {
        const char* name;
        BrandMarkFrame frame;
        double ratio = 1; // device pixels a point
        bool different;
    } cases[] = {
        {.name = "the same", .frame = base, .different = false},
        {.name = "a phase a tenth of a point on", .frame = phaseOn(0.1), .different = false},
        {.name = "a phase just short of a point on", .frame = phaseOn(0.99), .different = false},
        {.name = "a phase half a point on", .frame = phaseOn(0.51), .different = false},
        {.name = "a phase half a point on, two pixels a point",
         .frame = phaseOn(0.51),
         .ratio = 2,
         .different = true},
        {.name = "a phase a point on", .frame = phaseOn(1.01), .different = true},
        {.name = "a swell of half a point", .frame = swell(0.5), .different = false},
        {.name = "a swell just short of a point", .frame = swell(0.99), .different = false},
        {.name = "a swell of a point", .frame = swell(1.01), .different = true},
        {.name = "a voice",
         .frame = with([](BrandMarkFrame& f) {
             f.line.voice = {0.2, 0.3};
         }),
         .different = true},
        {.name = "a ball on its way",
         .frame = with([](BrandMarkFrame& f) { f.morph = 0.01; }),
         .different = true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrandMarkRules::looksDifferent(base, c.frame, rect, c.ratio), c.different)
            << c.name;
}

class BrandMarkFrames : public test::FrameSteps {
protected:
    // Lets the frames asked for so far be painted.
    static void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(BrandMarkFrames, AShownRestingMarkPaintsOnlyAsItsBreathMoves) {
    for (const bool talking : {false, true}) {
        BrandMarkInputs in = restingLine();
        if (talking) in.levels = QList<float>{0.2f, 0.8f, 0.4f};
        BrandMark mark(in);
        mark.resize(150, 120);
        test::PaintCounter counter;
        counter.watch(&mark);
        mark.show();
        run(200);
        settle();
        constexpr int kTicks = 120;
        const int before = counter.of(&mark);
        const int framesBefore = mark.frameCount();
        for (int i = 0; i < kTicks; ++i) {
            run(FrameClock::kIntervalMs);
            settle();
        }
        const int painted = counter.of(&mark) - before;
        if (talking) {
            EXPECT_GT(painted, kTicks * 3 / 4) << "a voice moves the line at every frame";
        } else {
            EXPECT_GT(painted, 5) << "the line still breathes";
            EXPECT_LT(painted, kTicks / 2);
            EXPECT_EQ(mark.frameCount() - framesBefore, painted)
                << "the clock woke the mark for a frame with nothing to show";
        }
        EXPECT_TRUE(mark.isClockRunning());
    }
}

// A frame of the breath is painted in the clock's tick that brings it: nothing is left for a
// later turn of the event loop to paint.
TEST_F(BrandMarkFrames, ABreathFrameIsPaintedInItsTick) {
    BrandMark mark(restingLine());
    mark.resize(150, 120);
    test::PaintCounter counter;
    counter.watch(&mark);
    mark.show();
    run(200);
    settle();
    const int before = counter.of(&mark);
    run(5000);
    const int painted = counter.of(&mark) - before;
    EXPECT_GT(painted, 5) << "the line breathes";
    settle();
    EXPECT_EQ(counter.of(&mark) - before, painted) << "a frame waited for the event loop";
}

// A new loudness swells the line on a spring: the mark takes a frame only when the swell has
// moved an edge far enough to see, as often as a frame at every tick would repaint it, not at
// every tick while the spring moves; and the line on screen is never further than that from
// the smooth swell.
TEST_F(BrandMarkFrames, ASwellTakesFramesOnlyAsTheLineVisiblyMoves) {
    const BrandMarkInputs in = restingLine();
    BrandMark mark(in);
    mark.resize(150, 120);
    mark.show();
    run(200);
    settle();
    SpringValue smooth(in.level, Theme::snappy());
    std::optional<BrandMarkFrame> drawn; // what repainting at every tick would show
    int steps = 0;
    const int before = mark.frameCount();
    const double tick = FrameClock::kIntervalMs / 1000.0;
    int ticks = 0;
    double worst = 0;
    // The welcome page's loudnesses, one every 0.45 s.
    const QList<double> levels{0.45, 0.1, 0.3, 0.05, 0.4};
    for (const double level : levels) {
        mark.setLevel(level);
        smooth.retarget(level, Theme::snappy());
        for (int i = 0; i < 27; ++i, ++ticks) {
            run(FrameClock::kIntervalMs);
            settle();
            smooth.advance(tick);
            const BrandMarkFrame now =
                BrandMarkRules::frame(in, FrameClock::shared().now(), smooth.value(), 0);
            if (!drawn || BrandMarkRules::looksDifferent(*drawn, now, mark.rect(),
                                                         mark.devicePixelRatioF())) {
                drawn = now;
                ++steps;
            }
            worst = std::max(worst, edgeDistance(mark.currentFrame(), now, mark.rect()));
        }
    }
    const int frames = mark.frameCount() - before;
    EXPECT_LE(frames, steps) << "of " << ticks << " ticks";
    EXPECT_LT(steps, ticks * 2 / 3);
    EXPECT_LE(worst * mark.devicePixelRatioF(), BrandMarkRules::kBreathStep + 0.05);
}

} // namespace

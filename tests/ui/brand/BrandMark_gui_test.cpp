#include "ui/brand/BrandMark.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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

} // namespace

// The blur against a plain reference: three box passes each way with a division per channel,
// alternating rows and columns, and the same shrinking for wide radii, written for clarity
// instead of speed. The blur runs its passes in another order, so each pass's rounding down
// may leave a pixel a level or two apart.
#include "ui/kit/paint/Blur.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace nolvea;

namespace {

// Picks byte c of a 32-bit pixel from the low end. For ARGB32 that is 0 blue, 1 green, 2 red and 3
// alpha.
int channel(quint32 p, int c) {
    return int(p >> (8 * c) & 0xff);
}

void referenceBox(QImage& img, int r, bool vertical) {
    // Reads from an untouched copy, so a pixel already written in this pass never feeds its
    // neighbours.
    const QImage src = img.copy();
    const int w = img.width(), h = img.height(), window = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int i = -r; i <= r; ++i) {
                const int sx = vertical ? x : x + i, sy = vertical ? y + i : y;
                // Pixels outside the image are skipped, but the sum is still divided by the full
                // window. Edges therefore fade towards transparent: with r = 1, x = 0 sums two
                // pixels and divides by 3.
                if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
                const quint32 p = reinterpret_cast<const quint32*>(src.constScanLine(sy))[sx];
                for (int c = 0; c < 4; ++c)
                    sum[c] += channel(p, c);
            }
            quint32 v = 0;
            for (int c = 0; c < 4; ++c)
                v |= quint32(sum[c] / window) << (8 * c);
            out[x] = v;
        }
    }
}

QImage referenceBlur(const QImage& image, double radius) {
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Radii under 0.5 and null images come back converted to premultiplied ARGB32 but otherwise
    // unchanged.
    if (radius < 0.5 || img.isNull()) return img;
    // Example: radius 9 gives f = 3, so a 180 by 96 image shrinks to 60 by 32, is blurred at
    // radius 3 and is scaled back to 180 by 96. The max with 1 keeps a one-pixel row or column at
    // least one pixel across.
    if (radius > 6) {
        const double f = radius / 3;
        const QSize small(std::max(1, int(std::lround(img.width() / f))),
                          std::max(1, int(std::lround(img.height() / f))));
        auto resample = [](const QImage& from, QSize to) {
            QImage out(to, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(to)), from);
            return out;
        };
        return resample(referenceBlur(resample(img, small), 3), img.size());
    }
    // Traced values: radius 1 gives (sqrt 5 − 1)/2 ≈ 0.62, rounding to 1. Radius 2.5 gives (sqrt
    // 26 − 1)/2 ≈ 2.05, rounding to 2. Radius 6 gives (sqrt 145 − 1)/2 ≈ 5.52, rounding to 6. The
    // max keeps the window at least 3 pixels wide.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * radius * radius + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        referenceBox(img, r, false);
        referenceBox(img, r, true);
    }
    return img;
}

// The largest difference of one channel of one pixel.
int largestDifference(const QImage& a, const QImage& b) {
    // Alpha is compared as well as colour, over every pixel of both images, which are assumed to
    // be the same size.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const quint32 p = reinterpret_cast<const quint32*>(a.constScanLine(y))[x];
            const quint32 q = reinterpret_cast<const quint32*>(b.constScanLine(y))[x];
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(channel(p, c) - channel(q, c)));
        }
    return worst;
}

// A label-like drawing: a translucent rounded card, a stroke and some text, on transparency.
QImage drawing(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 120, 255, 180));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(QPointF(4, 4), QSizeF(size) * 0.6), 12, 12);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.drawLine(QPointF(0, size.height() - 1), QPointF(size.width() - 1, 0));
    p.setPen(QColor(250, 30, 60, 230));
    p.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignCenter, QStringLiteral("Olá, 42"));
    return img;
}

// Every channel at random, kept premultiplied.
QImage noise(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same noise on every run, so a failing radius can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int a = byte(random);
            img.setPixel(
                x, y,
                qRgba(byte(random) * a / 255, byte(random) * a / 255, byte(random) * a / 255, a));
        }
    return img;
}

TEST(Blur, MatchesThePlainBoxBlurAtEveryRadius) {
    struct Image {
        const char* name;
        QImage image;
    };
    const Image images[] = {
        {"drawing", drawing(QSize(180, 96))},
        {"noise", noise(QSize(61, 47))},
        {"one row", noise(QSize(40, 1))},
        {"one column", noise(QSize(1, 33))},
        {"smaller than the window", noise(QSize(3, 5))},
        {"opaque",
         [] {
             // An opaque RGB32 input checks that the blur still answers in premultiplied ARGB32.
             QImage i(50, 30, QImage::Format_RGB32);
             i.fill(QColor(10, 200, 90));
             return i;
         }()},
    };
    for (const Image& in : images)
        for (double radius : {0.3, 1.0, 2.5, 4.0, 6.0, 6.5, 9.0, 17.0, 24.0}) {
            const QImage got = blurred(in.image, radius);
            const QImage want = referenceBlur(in.image, radius);
            ASSERT_EQ(got.size(), in.image.size()) << in.name << " at " << radius;
            EXPECT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
            // Up to 2 levels per channel are allowed for the differing order of the rounded
            // passes.
            EXPECT_LE(largestDifference(got, want), 2) << in.name << " at " << radius;
        }
}

TEST(Blur, KeepsThePixelRatio) {
    QImage img = drawing(QSize(120, 80));
    img.setDevicePixelRatio(2);
    // 2 takes the direct path and 12 the shrinking one; both must keep the ratio.
    for (double radius : {2.0, 12.0})
        EXPECT_EQ(blurred(img, radius).devicePixelRatio(), 2) << radius;
}

} // namespace

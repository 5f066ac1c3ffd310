#include "ui/kit/paint/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nolvea {

namespace {

// One row of a box pass, byte by byte (every channel is handled alike): the row entering the
// window is added to the sums, the row `out` (kept aside first as it was) gets the sums
// divided by the window, and the row leaving the window is taken off.
//
// floor(sum / window) is (sum × factor) >> 16 with factor = ceil(65536 / window): exact for
// the sums of at most 255 × window that a window of up to 16 makes, and the high half of a
// 16-bit product is one vector instruction.
void rowStep(quint16* __restrict sum, const quint8* entering, quint8* out, quint8* __restrict keep,
             const quint8* leaving, quint16 factor, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i f = _mm_set1_epi16(short(factor));
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
    auto store = [](void* at, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(at), v); };
    for (; i + 16 <= n; i += 16) {
        const __m128i in = load(entering + i);
        __m128i lo = _mm_add_epi16(load(sum + i), _mm_unpacklo_epi8(in, zero));
        __m128i hi = _mm_add_epi16(load(sum + i + 8), _mm_unpackhi_epi8(in, zero));
        store(keep + i, load(out + i));
        store(out + i, _mm_packus_epi16(_mm_mulhi_epu16(lo, f), _mm_mulhi_epu16(hi, f)));
        const __m128i gone = load(leaving + i);
        lo = _mm_sub_epi16(lo, _mm_unpacklo_epi8(gone, zero));
        hi = _mm_sub_epi16(hi, _mm_unpackhi_epi8(gone, zero));
        store(sum + i, lo);
        store(sum + i + 8, hi);
    }
#endif
    for (; i < n; ++i) {
        const auto s = quint16(sum[i] + entering[i]);
        keep[i] = out[i];
        out[i] = quint8((quint32(s) * quint32(factor)) >> 16);
        sum[i] = quint16(s - leaving[i]);
    }
}

// Working memory of the passes, kept small: a sum per byte of a row, the rows a pass still
// needs as they were, a row of nothing for beyond the edges, and a strip turned on its side.
struct Scratch {
    std::vector<quint16> sums;
    std::vector<quint8> kept;
    std::vector<quint8> nothing;
    std::vector<quint32> strip;
};

// One box pass of half-width `r` down `rows` rows of `n` bytes each, in place: a running sum
// per byte; rows outside count as transparent.
void boxDown(quint8* data, size_t n, int rows, int r, Scratch& scratch) {
    const quint32 window = quint32(2 * r + 1);
    const auto factor = quint16((65536 + window - 1) / window);
    auto row = [&](int y) { return data + size_t(y) * n; };
    // Rows already written are still to leave the window: the last r + 1 are kept aside.
    const size_t kept = size_t(r) + 1;
    scratch.sums.assign(n, 0);
    scratch.kept.resize(kept * n);
    scratch.nothing.assign(n, 0);
    quint16* sum = scratch.sums.data();
    for (int y = 0; y < std::min(r, rows); ++y) {
        const quint8* in = row(y);
        for (size_t i = 0; i < n; ++i)
            sum[i] = quint16(sum[i] + in[i]);
    }
    for (int y = 0; y < rows; ++y) {
        quint8* keep = scratch.kept.data() + size_t(y) % kept * n;
        const quint8* leaving =
            y >= r ? scratch.kept.data() + size_t(y - r) % kept * n : scratch.nothing.data();
        rowStep(sum, y + r < rows ? row(y + r) : scratch.nothing.data(), row(y), keep, leaving,
                factor, n);
    }
}

// Three passes along the rows: a strip of rows at a time is turned on its side, so its rows
// become columns that the passes run down, and turned back.
void threePassesAlong(QImage& img, int r, Scratch& scratch) {
    constexpr int kStrip = 16;
    const int w = img.width(), h = img.height();
    scratch.strip.resize(size_t(w) * kStrip);
    quint32* strip = scratch.strip.data();
    for (int y0 = 0; y0 < h; y0 += kStrip) {
        const int height = std::min(kStrip, h - y0);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y0 + y));
            for (int x = 0; x < w; ++x)
                strip[size_t(x) * size_t(height) + size_t(y)] = line[x];
        }
        auto* bytes = reinterpret_cast<quint8*>(strip);
        for (int pass = 0; pass < 3; ++pass)
            boxDown(bytes, size_t(height) * 4, w, r, scratch);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(img.scanLine(y0 + y));
            for (int x = 0; x < w; ++x)
                line[x] = strip[size_t(x) * size_t(height) + size_t(y)];
        }
    }
}

} // namespace

QImage blurred(const QImage& image, double radius) {
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 0.5 || img.isNull()) return img;
    // A wide blur loses nothing when done small: shrink so the radius is a few pixels, blur,
    // and scale back up smoothly.
    constexpr double kSmallRadius = 3;
    if (radius > 2 * kSmallRadius) {
        const double f = radius / kSmallRadius;
        const QSize small(std::max(1, int(std::lround(img.width() / f))),
                          std::max(1, int(std::lround(img.height() / f))));
        const qreal dpr = img.devicePixelRatio();
        // Bilinear resampling through the painter: much cheaper than the smooth scaler, and
        // the blur hides what it misses.
        auto resample = [](const QImage& from, QSize to) {
            QImage out(to, QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(to)), from);
            return out;
        };
        img.setDevicePixelRatio(1);
        QImage out = resample(blurred(resample(img, small), kSmallRadius), img.size());
        out.setDevicePixelRatio(dpr);
        return out;
    }
    // Three box passes of this half-width have about the variance of the Gaussian.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * radius * radius + 1) - 1) / 2)));
    Scratch scratch;
    threePassesAlong(img, r, scratch);
    // An ARGB32 image's rows follow each other without padding.
    for (int pass = 0; pass < 3; ++pass)
        boxDown(img.bits(), size_t(img.width()) * 4, img.height(), r, scratch);
    return img;
}

} // namespace nolvea

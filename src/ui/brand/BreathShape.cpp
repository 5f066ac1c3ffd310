#include "ui/brand/BreathShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nolvea {

namespace {

// The line's envelope along it, sin(πt), and the thickness's share of it, for a polygon of
// `steps` steps.
struct Envelope {
    double e;
    double thickness;
};

Envelope envelopeAt(int i, int steps) {
    const double e = std::sin(std::numbers::pi * (double(i) / steps));
    return {e, std::pow(e, 1.15)};
}

// The marks are drawn with the default number of steps at every frame: its envelope is
// worked out once.
constexpr int kDefaultSteps = 96;
const std::array<Envelope, kDefaultSteps + 1>& defaultEnvelope() {
    static const auto table = [] {
        std::array<Envelope, kDefaultSteps + 1> t{};
        for (int i = 0; i <= kDefaultSteps; ++i)
            t[i] = envelopeAt(i, kDefaultSteps);
        return t;
    }();
    return table;
}

} // namespace

double BreathShape::loudness(double t) const {
    const auto n = voice.size();
    if (n < 2) return 0;
    const double p = t * double(n - 1);
    const auto i = std::min<qsizetype>(n - 2, qsizetype(std::floor(p)));
    const double f = p - double(i);
    const double s = f * f * (3 - 2 * f);
    return (1 - s) * voice[i] + s * voice[i + 1];
}

QPolygonF BreathShape::path(const QRectF& rect) const {
    constexpr double pi = std::numbers::pi;
    const double X = rect.x(), Y = rect.y(), W = rect.width(), H = rect.height();
    const bool hasVoice = !voice.isEmpty();
    const double cx = X + W * (x0 + 0.5 * width);
    const double cy = Y + y0 * H;
    const double R = ballRadius * H;
    const double mc = std::clamp(morph, 0.0, 1.0);
    const int N = std::max(1, steps);
    const Envelope* table = N == kDefaultSteps ? defaultEnvelope().data() : nullptr;

    // The upper edge left to right, then the lower edge right to left.
    QPolygonF poly(2 * (N + 1));
    for (int i = 0; i <= N; ++i) {
        const double t = double(i) / N;
        const auto [e, envelope] = table ? table[i] : envelopeAt(i, N);
        const double L = loudness(t);
        const double a = hasVoice ? (1.5 * L + 0.45) * amplitude : amplitude;
        const double h = hasVoice ? (0.7 * L + 0.7) * thickness : thickness;
        const double x = X + (x0 + width * t) * W;
        const double yc = cy - e * std::sin(phase + 2 * pi * t) * a * W;
        const double d = 0.5 * h * W * envelope;
        QPointF up(x, yc - d), down(x, yc + d);
        if (mc > 0) {
            const QPointF ballUp(cx + R * std::cos((1 - t) * pi), cy - R * std::sin((1 - t) * pi));
            const QPointF ballDown(cx + R * std::cos((1 + t) * pi),
                                   cy - R * std::sin((1 + t) * pi));
            up += mc * (ballUp - up);
            down += mc * (ballDown - down);
        }
        poly[i] = up;
        poly[2 * N + 1 - i] = down;
    }
    return poly;
}

} // namespace nolvea

#include "ui/brand/BreathShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace nolvea {

namespace {

// The line's envelope along it, e = sin(πt), the thickness's share of it, e^1.15, both with
// their slopes along t, and the wave's angle 2πt as its cosine and sine, for a polygon of
// `steps` steps.
struct Envelope {
    double e;
    double thickness;
    double eSlope;
    double thicknessSlope;
    double cosWave;
    double sinWave;
};

Envelope envelopeAt(int i, int steps) {
    constexpr double pi = std::numbers::pi;
    const double t = double(i) / steps;
    const double e = std::sin(pi * t);
    const double eSlope = pi * std::cos(pi * t);
    const double wave = 2 * pi * t;
    return {e,
            std::pow(e, 1.15),
            eSlope,
            1.15 * std::pow(e, 0.15) * eSlope,
            std::cos(wave),
            std::sin(wave)};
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

double BreathShape::edgeShift(const BreathShape& other, double drawnWidth) const {
    constexpr double twoPi = 2 * std::numbers::pi;
    // The centre line is cy − e·sin(phase + 2πt)·a·W. Split over the wave's angle, the
    // difference of the two lines is e·W·|P·cos 2πt + Q·sin 2πt|: how far a point moves up or
    // down. Across an edge of slope m that is 1/√(1 + m²) of it.
    struct Wave {
        double a, sinPhase, cosPhase;
    };
    const Wave waves[] = {{amplitude, std::sin(phase), std::cos(phase)},
                          {other.amplitude, std::sin(other.phase), std::cos(other.phase)}};
    const double p = waves[1].a * waves[1].sinPhase - waves[0].a * waves[0].sinPhase;
    const double q = waves[1].a * waves[1].cosPhase - waves[0].a * waves[0].cosPhase;
    const int N = std::max(1, steps);
    const Envelope* table = N == kDefaultSteps ? defaultEnvelope().data() : nullptr;
    double most = 0;
    for (int i = 0; i <= N; ++i) {
        const Envelope v = table ? table[i] : envelopeAt(i, N);
        const double moved = v.e * std::abs(p * v.cosWave + q * v.sinWave);
        if (moved <= most) continue;
        // The flattest of the edges at this point, before and after: the widest move across.
        const double thicknessSlope = 0.5 * thickness * v.thicknessSlope;
        double flattest = std::numeric_limits<double>::infinity();
        for (const Wave& w : waves) {
            const double s = w.sinPhase * v.cosWave + w.cosPhase * v.sinWave;
            const double c = w.cosPhase * v.cosWave - w.sinPhase * v.sinWave;
            const double centreSlope = -w.a * (v.eSlope * s + v.e * twoPi * c);
            for (const double edge : {centreSlope - thicknessSlope, centreSlope + thicknessSlope})
                flattest = std::min(flattest, std::abs(edge) / width);
        }
        most = std::max(most, moved / std::sqrt(1 + flattest * flattest));
    }
    return most * drawnWidth;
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
        const Envelope v = table ? table[i] : envelopeAt(i, N);
        const double e = v.e, envelope = v.thickness;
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

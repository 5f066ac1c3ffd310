/*
 * Computes the logo's numbers without drawing anything: each frame's wave shapes and angles, when
 * a resting line next changes visibly, whether two frames would look different, and where the logo
 * sits in a rectangle. frame turns the inputs, the time and the level and morph the springs have
 * reached into line and echo shapes. nextBreathChange and looksDifferent compare frames through
 * BreathShape::edgeShift, so a resting line is repainted only once an edge has moved at least
 * kBreathStep device pixels. fit gives the rectangle that edge distance is measured against.
 */
#include "ui/brand/BrandMarkRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nolvea {

QList<double> BrandMarkRules::resample(const QList<float>& levels, int k) {
    QList<double> out;
    // A count of zero or less gives an empty list. A history of one point fills every slot with
    // that point. An empty history fills every slot with 0.
    if (k <= 0) return out;
    const auto c = levels.size();
    if (c < 2) {
        out.fill(c == 1 ? double(levels[0]) : 0.0, k);
        return out;
    }
    out.reserve(k);
    for (int j = 0; j < k; ++j) {
        // Slot j averages the indices from j·c/k up to (j+1)·c/k. For c = 10 and k = 7, slot 0
        // averages [0,1), slot 1 averages [1,2) and slot 2 averages [2,4). When k exceeds c, the
        // start+1 floor gives each slot at least one point. For c = 3 and k = 7, slots 0 and 1
        // both read index 0.
        const qsizetype start = qsizetype(j) * c / k;
        const qsizetype end = std::min(std::max(start + 1, qsizetype(j + 1) * c / k), c);
        double sum = 0;
        for (qsizetype i = start; i < end; ++i)
            sum += levels[i];
        const double mean = sum / double(end - start);
        // A NaN level would survive the clamp, so it is mapped to 0. Every other mean is held to
        // 0…1.
        out << (std::isnan(mean) ? 0.0 : std::clamp(mean, 0.0, 1.0));
    }
    return out;
}

double BrandMarkRules::targetMorph(const BrandMarkInputs& in) {
    if (in.morphOverride) return *in.morphOverride;
    return in.ball ? 1.0 : 0.0;
}

BrandMarkFrame BrandMarkRules::frame(const BrandMarkInputs& in, double t, double level, double m) {
    constexpr double twoPi = 2 * std::numbers::pi;
    BrandMarkFrame f;
    f.morph = m;
    QList<double> profile;
    if (in.levels) profile = resample(*in.levels, 7);

    double phase, k;
    // A listening line that has not fully become a ball runs its phase forward at 3.2 rad/s,
    // wrapped at 2π, with unscaled amplitude. Otherwise the phase swings as
    // kBreathSwing·sin(rate·t), and the amplitude grows with the level as far as the line is not a
    // ball. At m = 0 and level 1, it grows by a factor of 1.35.
    if (in.levels && m < 1) {
        phase = std::fmod(3.2 * t, twoPi);
        k = 1;
    } else {
        const double r = in.busy ? kBusyBreathRate : kBreathRate;
        phase = kBreathSwing * std::sin(std::fmod(t * r, twoPi));
        k = 1 + (1 - m) * 0.35 * level;
    }
    // The ball's radius fraction grows with the level only as far as the morph has gone. At m = 1
    // and level 1 it is 0.3·1.4 = 0.42.
    const double s = 0.3 * (1 + 0.4 * m * level);
    f.ballFactor = s;
    f.line = BreathShape{0.05, 0.5, 0.9, 0.195 * k, 0.24, phase, profile, m, s, 96};
    // The echo trails the line by 0.9 rad of phase and uses a ball 0.9 the size.
    f.echo = BreathShape{0.1, 0.519, 0.8, 0.245 * k, 0.055, phase + 0.9, profile, m, 0.9 * s, 96};
    // The swirl turns at 420°/s while busy and at 50°/s otherwise. The ring always turns at
    // 540°/s. Both are wrapped to [0, 360).
    f.swirlDegrees = std::fmod(t * (in.busy ? 420.0 : 50.0), 360.0);
    f.ringDegrees = std::fmod(540.0 * t, 360.0);
    return f;
}

namespace {

// How far, in device pixels, an edge of a resting line drawn from `b` lies at most from where
// `a` drew it, line or echo, for a logo `pixels` device pixels wide.
double edgeShift(const BrandMarkFrame& a, const BrandMarkFrame& b, double pixels) {
    return std::max(a.line.edgeShift(b.line, pixels), a.echo.edgeShift(b.echo, pixels));
}

} // namespace

double BrandMarkRules::nextBreathChange(const BrandMarkInputs& in, const BrandMarkFrame& shown,
                                        double t, double level, double morph, double pixels) {
    constexpr double twoPi = 2 * std::numbers::pi;
    // A listening line or any morph changes at every frame, so 0 asks for the next tick.
    if (in.levels || morph > 0) return 0;
    const double rate = in.busy ? kBusyBreathRate : kBreathRate;
    const double period = twoPi / rate;
    const BrandMarkFrame now = frame(in, t, level, morph);
    // The breath moves the phase alone, line and echo alike.
    auto shiftAt = [&](double phase) {
        BrandMarkFrame f = now;
        // Both phases move by the same amount, which keeps the echo's 0.9 rad lead over the line.
        f.line.phase += phase - now.line.phase;
        f.echo.phase += phase - now.line.phase;
        return edgeShift(shown, f, pixels);
    };
    const double current = now.line.phase;
    // If the breath has already moved an edge a full step since `shown`, it is due now.
    if (shiftAt(current) >= kBreathStep) return 0;

    // The phases either side of the one on screen where an edge would first have moved
    // `kBreathStep`: found in strides that move an edge less than that, then by halving.
    const double reach = std::max(now.line.amplitude, now.echo.amplitude) * pixels;
    // With no amplitude the breath cannot move anything, so the check is put off for one full
    // breath. At kBreathRate that is 2π/1.3 ≈ 4.83 s.
    if (reach <= 0) return t + period;
    // A point moves by at most e·a·W·|Δphase|, with e ≤ 1. A stride of kBreathStep/reach therefore
    // moves no edge by more than one step, so the walk cannot skip over the crossing.
    const double stride = kBreathStep / reach;
    QList<double> lines;
    for (const double direction : {-1.0, 1.0}) {
        double near = current, far = current + direction * stride;
        bool reached = true;
        while (shiftAt(far) < kBreathStep) {
            // The resting phase never leaves ±kBreathSwing. Once the walk passes that bound, no
            // crossing exists in this direction.
            if (std::abs(far) > kBreathSwing) {
                reached = false;
                break;
            }
            near = far;
            far += direction * stride;
        }
        if (!reached) continue;
        // Sixteen halvings shrink the bracket to 1/65536 of a stride. `far` stays the first phase
        // known to have moved an edge a full step.
        for (int i = 0; i < 16; ++i) {
            const double mid = 0.5 * (near + far);
            (shiftAt(mid) < kBreathStep ? near : far) = mid;
        }
        if (std::abs(far) <= kBreathSwing) lines << far;
    }
    // If no phase within the swing moves an edge a full step, the next check comes after one full
    // breath.
    if (lines.isEmpty()) return t + period;

    // The phase, kBreathSwing·sin(rate·t), first reaches one of them.
    const double theta = std::fmod(t * rate, twoPi);
    double soonest = twoPi;
    for (const double line : lines) {
        // Each target phase is reached at two angles of the sine, asin(x) and π − asin(x). The
        // next one ahead of θ, modulo 2π, gives the wait.
        const double at = std::asin(line / kBreathSwing);
        for (const double angle : {at, std::numbers::pi - at}) {
            double ahead = std::fmod(angle - theta, twoPi);
            if (ahead < 0) ahead += twoPi;
            // An angle at θ itself is skipped, so the crossing that is already on screen is not
            // chosen again.
            if (ahead > 1e-9) soonest = std::min(soonest, ahead);
        }
    }
    // Just past the crossing, so the frame finds the step taken even a millisecond early.
    return t + soonest / rate + 0.002;
}

bool BrandMarkRules::looksDifferent(const BrandMarkFrame& a, const BrandMarkFrame& b,
                                    const QRectF& rect, double pixelRatio) {
    // Any morph or voice makes the outline change at every frame. Such frames always count as
    // different.
    if (a.morph != 0 || b.morph != 0 || !a.line.voice.isEmpty() || !b.line.voice.isEmpty())
        return true;
    for (const auto& [x, y] : {std::pair{&a.line, &b.line}, std::pair{&a.echo, &b.echo}}) {
        if (x->x0 != y->x0 || x->y0 != y->y0 || x->width != y->width ||
            x->thickness != y->thickness || x->steps != y->steps)
            return true;
    }
    // The edge shift is measured on the logo's fitted width in device pixels. For a 100×100 rect
    // at a pixel ratio of 2, that width is 100·2 = 200.
    return edgeShift(a, b, fit(rect).width() * pixelRatio) >= kBreathStep;
}

QRectF BrandMarkRules::fit(const QRectF& bounds) {
    double w = bounds.width(), h = bounds.height();
    // If the bounds are wider than the aspect allows, the height sets the size; otherwise the
    // width does. For 200×100 the result is 125×100, centred 37.5 in from each side.
    if (w / kAspect > h)
        w = h * kAspect;
    else
        h = w / kAspect;
    return QRectF(bounds.center().x() - w / 2, bounds.center().y() - h / 2, w, h);
}

} // namespace nolvea

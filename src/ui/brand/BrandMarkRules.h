#pragma once

#include "ui/brand/BreathShape.h"

#include <QColor>
#include <QList>

#include <optional>

namespace nolvea {

// How the logo is coloured: everything in one colour, or the brand gradients.
struct BrandMarkStyle {
    enum class Kind { mono, aurora };
    Kind kind = Kind::aurora;
    QColor color;

    static BrandMarkStyle mono(const QColor& c) { return {Kind::mono, c}; }
    static BrandMarkStyle aurora() { return {Kind::aurora, {}}; }
};

// What the logo shows, as its callers give it.
struct BrandMarkInputs {
    BrandMarkStyle style = BrandMarkStyle::aurora();
    double level = 0;
    std::optional<QList<float>> levels;
    bool ball = false;
    bool animated = false;
    bool busy = false;
    bool glow = false;
    bool echoes = false;
    std::optional<double> morphOverride;
};

// Everything one frame of the logo draws, computed from the inputs and the time.
struct BrandMarkFrame {
    BreathShape line;
    BreathShape echo;
    double morph = 0;
    double ballFactor = 0.3;
    double swirlDegrees = 0; // a1: the ball's colour swirl
    double ringDegrees = 0;  // a2: the busy ring
};

// The numbers of the logo, free of any drawing.
namespace BrandMarkRules {
inline constexpr double kAspect = 1.25;
// The line's breath at rest: its phase swings this far either way, at this rate (radians a
// second), faster while busy.
inline constexpr double kBreathSwing = 0.35;
inline constexpr double kBreathRate = 1.3;
inline constexpr double kBusyBreathRate = 4.0;
// The most a breath step may move an edge, in device pixels: the least step a screen can show.
inline constexpr double kBreathStep = 1;

// A loudness history reduced (or stretched) to `k` points, each the clamped mean of its
// share of the history.
QList<double> resample(const QList<float>& levels, int k);
// The morph the inputs ask for: the override when given, else 1 for a ball, 0 for a line.
double targetMorph(const BrandMarkInputs& in);
// One frame at time `t` (seconds since 1 January 2001; 0 when not animated), with the
// level and morph the springs have reached.
BrandMarkFrame frame(const BrandMarkInputs& in, double t, double level, double morph);
inline BrandMarkFrame frame(const BrandMarkInputs& in, double t) {
    return frame(in, in.animated ? t : 0, in.level, targetMorph(in));
}
// When the picture of a logo `pixels` device pixels wide, showing `shown`, next changes
// visibly after time `t`: the resting or busy line, at `level`, once its breath has moved an
// edge `kBreathStep` from where `shown` drew it; a line that listens or a ball with every
// frame (0, the next tick).
double nextBreathChange(const BrandMarkInputs& in, const BrandMarkFrame& shown, double t,
                        double level, double morph, double pixels);
// Whether a logo drawn from `b` in `rect`, on a screen of `pixelRatio` device pixels a point,
// would look different from one drawn from `a`: a resting line only once an edge has moved
// `kBreathStep` across itself; a line that listens, or a ball, at any change.
bool looksDifferent(const BrandMarkFrame& a, const BrandMarkFrame& b, const QRectF& rect,
                    double pixelRatio);
// The largest rectangle of the logo's aspect centred in `bounds`.
QRectF fit(const QRectF& bounds);
} // namespace BrandMarkRules

} // namespace nolvea

/*
 * Builds each shared transition as a pose computed from progress alone, with no state kept between
 * calls. Scale and offset extrapolate beyond 0 to 1, while opacity and blur stay within their
 * range.
 */
#include "ui/kit/motion/Transitions.h"

#include "ui/kit/motion/EffectsRules.h"

#include <algorithm>

namespace nolvea {

namespace {
double mix(double from, double to, double progress) {
    // Unclamped on purpose: a spring's overshoot shows as scale or offset past rest.
    return from + (to - from) * progress;
}
double clamped(double progress) {
    return std::clamp(progress, 0.0, 1.0);
}
} // namespace

Pose Transitions::fade(double progress) {
    return {.opacity = clamped(progress)};
}

Pose Transitions::blurReplace(double progress) {
    Pose l;
    // At progress 0.5 this gives scale 0.9, opacity 0.5 and blur 4.
    l.scale = mix(kBlurReplaceScale, 1, progress);
    l.opacity = clamped(progress);
    l.blur = kBlurReplaceBlur * (1 - clamped(progress));
    return l;
}

Pose Transitions::scaleFade(double from, QPointF anchor, double progress) {
    Pose l;
    l.scale = mix(from, 1, progress);
    l.anchor = anchor;
    l.opacity = clamped(progress);
    return l;
}

Pose Transitions::liquidAppear(double progress) {
    const EffectsRules::Appearance a = EffectsRules::liquidAppear(progress);
    Pose l;
    l.scale = a.scale;
    l.anchor = QPointF(0.5, 1);
    l.offset = QPointF(0, a.offsetY);
    l.opacity = a.opacity;
    return l;
}

Pose Transitions::rise(double distance, double progress) {
    Pose l;
    // A distance of 20 at progress 0.25 leaves the view 15 px low.
    l.offset = QPointF(0, distance * (1 - progress));
    l.opacity = clamped(progress);
    return l;
}

KeyframeTrack Transitions::bounce() {
    const SpringSpec quick{0.16, 0.7, 0};
    return KeyframeTrack(1, {{1.22, 0.11, quick}, {0.92, 0.12, quick}, {1, 0.25, quick}});
}

} // namespace nolvea

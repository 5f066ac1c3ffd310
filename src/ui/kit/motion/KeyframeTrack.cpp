/*
 * Works out a chain of spring keyframes at a given time by replaying it from the start on a fresh
 * SpringValue. Each keyframe retargets the spring while keeping its position and velocity, then
 * runs for its own duration or for whatever time is left.
 */
#include "ui/kit/motion/KeyframeTrack.h"

#include "ui/kit/motion/SpringValue.h"

#include <algorithm>

namespace nolvea {

KeyframeTrack::KeyframeTrack(double start, std::vector<Keyframe> keyframes)
    : m_start(start)
    , m_keyframes(std::move(keyframes)) {}

double KeyframeTrack::duration() const {
    double d = 0;
    for (const auto& k : m_keyframes)
        d += k.duration;
    return d;
}

double KeyframeTrack::valueAt(double elapsed) const {
    if (m_keyframes.empty()) return m_start;
    // At or past the total duration, the last target is returned exactly, not wherever the spring
    // happens to be.
    if (elapsed >= duration()) return m_keyframes.back().target;
    SpringValue spring(m_start);
    double left = std::max(0.0, elapsed);
    for (const auto& k : m_keyframes) {
        const double v = spring.value();
        const double dv = spring.velocity();
        spring.retarget(k.target, k.spring);
        spring.setState(v, dv);
        const double run = std::min(left, k.duration);
        spring.advance(run);
        left -= run;
        if (left <= 0) break;
    }
    return spring.value();
}

} // namespace nolvea

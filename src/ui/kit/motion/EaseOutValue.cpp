/*
 * Evaluates the ease-out Bézier numerically and runs a from-to interpolation over a fixed
 * duration; an elapsed time equal to the duration means settled.
 */
#include "ui/kit/motion/EaseOutValue.h"

#include <algorithm>

namespace nolvea {

double EaseOutValue::curve(double x) {
    x = std::clamp(x, 0.0, 1.0);
    // Solve the Bézier's x(s) = x by bisection, then read y(s).
    double lo = 0, hi = 1, s = x;
    // Thirty halvings pin s to within about a billionth; on the x axis the first control point
    // sits at 0 and the second at 0.58.
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        const double bx = 3 * (1 - s) * s * s * 0.58 + s * s * s;
        (bx < x ? lo : hi) = s;
    }
    return 3 * (1 - s) * s * s + s * s * s;
}

double EaseOutValue::value() const {
    // A zero or negative duration makes every change land at once.
    if (m_elapsed >= m_duration || m_duration <= 0) return m_to;
    return m_from + (m_to - m_from) * curve(m_elapsed / m_duration);
}

void EaseOutValue::retarget(double target) {
    if (target == m_to) return;
    m_from = value();
    m_to = target;
    m_elapsed = 0;
}

void EaseOutValue::jump(double value) {
    m_from = m_to = value;
    m_elapsed = m_duration;
}

bool EaseOutValue::advance(double seconds) {
    m_elapsed = std::min(m_duration, m_elapsed + seconds);
    return m_elapsed < m_duration;
}

} // namespace nolvea

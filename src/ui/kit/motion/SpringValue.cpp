/*
 * Simulates a damped spring on one number. The spec's response and damping fraction become
 * stiffness and damping for a unit mass. advance integrates in millisecond steps and snaps to the
 * target once the value and velocity fall within a tolerance scaled to the target's size.
 */
#include "ui/kit/motion/SpringValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nolvea {

namespace {
constexpr double kStep = 1.0 / 1000.0;
constexpr double kRestDistance = 1e-4;
constexpr double kRestVelocity = 1e-3;
} // namespace

SpringValue::SpringValue(double value, SpringSpec spec)
    : m_value(value)
    , m_target(value)
    , m_spec(spec) {}

double SpringValue::stiffness(const SpringSpec& spec) {
    // The response is the period of the undamped spring, floored at 1 ms. For example, a response
    // of 0.5 gives w = 4π ≈ 12.57 and stiffness ≈ 158.
    const double w = 2 * std::numbers::pi / std::max(spec.response, 1e-3);
    return w * w;
}

double SpringValue::damping(const SpringSpec& spec) {
    // This equals 2·dampingFraction·w, so a fraction of 1 is critical damping. For example, a
    // response of 0.5 gives damping ≈ 25.1.
    return 4 * std::numbers::pi * spec.dampingFraction / std::max(spec.response, 1e-3);
}

void SpringValue::retarget(double target, const SpringSpec& spec) {
    m_target = target;
    m_spec = spec;
}

void SpringValue::jump(double value) {
    m_value = value;
    m_target = value;
    m_velocity = 0;
}

void SpringValue::setState(double value, double velocity) {
    m_value = value;
    m_velocity = velocity;
}

bool SpringValue::advance(double seconds) {
    // A settled spring snaps exactly to its target and reports that it has stopped, without
    // integrating.
    if (isSettled()) {
        m_value = m_target;
        m_velocity = 0;
        return false;
    }
    // Every spring of the screens settles within a few seconds.
    if (seconds > 30) {
        jump(m_target);
        return false;
    }
    const double k = stiffness(m_spec);
    const double c = damping(m_spec);
    // Semi-implicit Euler in small fixed steps: stable for every spring the views use.
    double left = std::max(0.0, seconds);
    while (left > 0) {
        const double dt = std::min(kStep, left);
        const double a = -k * (m_value - m_target) - c * m_velocity;
        // The velocity is updated before the position, and the position then uses the new
        // velocity. That is what makes this semi-implicit.
        m_velocity += a * dt;
        m_value += m_velocity * dt;
        left -= dt;
    }
    if (isSettled()) {
        m_value = m_target;
        m_velocity = 0;
        return false;
    }
    return true;
}

bool SpringValue::isSettled() const {
    // The tolerances grow with the target's size. For example, a target of 200 allows 0.02 of
    // distance and 0.2 per second of velocity.
    const double scale = std::max(1.0, std::abs(m_target));
    return std::abs(m_value - m_target) < kRestDistance * scale &&
           std::abs(m_velocity) < kRestVelocity * scale;
}

} // namespace nolvea

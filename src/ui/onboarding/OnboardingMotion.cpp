/*
 * Turns a transition's progress p into the numbers each moving part of the first-run flow is drawn
 * with, and builds the welcome's timed sequence. Each function depends only on its arguments, so
 * the same inputs always give the same pose. Opacities are clamped to 0…1, while most offsets and
 * scales follow p unclamped, so a spring's overshoot shows as a little extra travel or size.
 */
#include "ui/onboarding/OnboardingMotion.h"

#include <algorithm>

namespace nolvea {

namespace {

// Distance a page slides: pageIn going forward sits 70 to the right at p = 0 and at 0 when p = 1.
constexpr double kPageShift = 70;

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

Pose OnboardingMotion::pageIn(bool forward, double p) {
    return {.opacity = clamp01(p),
            .offset = {(forward ? kPageShift : -kPageShift) * (1 - p), 0},
            .scale = 0.97 + 0.03 * p};
}

Pose OnboardingMotion::pageOut(bool forward, double p) {
    return {.opacity = clamp01(1 - p), .offset = {(forward ? -kPageShift : kPageShift) * p, 0}};
}

Pose OnboardingMotion::fromTop(double height, double p) {
    return {.opacity = clamp01(p), .offset = {0, -height * (1 - p)}};
}

Pose OnboardingMotion::fromBottom(double height, double p) {
    return {.opacity = clamp01(p), .offset = {0, height * (1 - p)}};
}

Pose OnboardingMotion::fade(double p) {
    return {.opacity = clamp01(p)};
}

Pose OnboardingMotion::welcomeMark(double p) {
    // The blur starts at 24 at p = 0 and is held at zero once p passes 1, so an overshoot never
    // makes it negative.
    return {.opacity = clamp01(p), .scale = 0.4 + 0.6 * p, .blur = 24 * std::max(0.0, 1 - p)};
}

Pose OnboardingMotion::welcomeRing(double p) {
    // The ring grows from 0.6 to 2.6 times its size while its opacity falls from 0.8 to 0; at p =
    // 0.5 it is 1.6 times and 0.4 opaque.
    return {.opacity = 0.8 * clamp01(1 - p), .scale = 0.6 + 2.0 * p};
}

Pose OnboardingMotion::welcomeText(double p) {
    return {.opacity = clamp01(p), .offset = {0, 12 * (1 - p)}};
}

Pose OnboardingMotion::welcomeButtons(double p) {
    return {.opacity = clamp01(p), .scale = 0.9 + 0.1 * p};
}

Pose OnboardingMotion::wordIn(double p) {
    return {.opacity = clamp01(p), .offset = {0, 14 * (1 - p)}, .scale = 0.92 + 0.08 * p};
}

Pose OnboardingMotion::wordOut(double p) {
    return {.opacity = clamp01(1 - p), .offset = {0, -14 * p}};
}

Pose OnboardingMotion::doneMark(double p) {
    return {.opacity = clamp01(p), .scale = 0.5 + 0.5 * p};
}

Pose OnboardingMotion::doneTitle(double p) {
    return {.opacity = clamp01(p), .offset = {0, 16 * (1 - p)}};
}

Pose OnboardingMotion::doneGrid(double p) {
    return {.opacity = clamp01(p), .offset = {0, 20 * (1 - p)}};
}

// Worked example for a selectable key chosen and held (c = l = 1): fill 0.06 + 0.94 − 0.18 = 0.82,
// edge 0, white 1, scale 0.94, dy 2. Resting and not held: fill 0.06, edge 0.1, white 0.
OnboardingMotion::KeyLook OnboardingMotion::key(bool selectable, double chosen, double lit) {
    const double rest = selectable ? 0.06 : 0.03;
    const double c = clamp01(chosen), l = clamp01(lit);
    return {.fill = rest + (1 - rest) * c - 0.18 * l,
            .edge = (0.1 + 0.3 * c) * (1 - l),
            .white = c,
            .scale = 1 - 0.06 * lit,
            .dy = 2 * lit};
}

Pose OnboardingMotion::checkIn(double p) {
    // The scale is kept just above zero, so at p = 0 it never reaches zero or goes negative.
    return {.opacity = clamp01(p), .scale = std::max(0.00001, p)};
}

std::vector<OnboardingMotion::Beat>
OnboardingMotion::welcomeTimeline(const QStringList& greetings) {
    using K = Beat::Kind;
    std::vector<Beat> beats;
    // With three greetings the beats fall at 0.35 (phase 1 and the ripple together), 1.15 (phase
    // 2), 1.58 and 2.01 (words), 2.51 (phase 3) and 3.41 (phase 4).
    double t = 0.35;
    beats.push_back({t, K::phase, 1, {}, spring(1.1, 0.72)});
    beats.push_back({t, K::ripple, 0, {}, easeOut(1.6)});
    t += 0.8;
    beats.push_back({t, K::phase, 2, {}, easeOut(0.5)});
    // Starts at index 1: the first greeting gets no word beat.
    for (qsizetype i = 1; i < greetings.size(); ++i) {
        t += 0.43;
        beats.push_back({t, K::word, 0, greetings[i], spring(0.45, 0.85)});
    }
    t += 0.5;
    beats.push_back({t, K::phase, 3, {}, spring(0.7, 0.8)});
    t += 0.9;
    // The last phase takes the theme's morph spring as it stands rather than one built from a
    // response and damping.
    beats.push_back({t, K::phase, 4, {}, {Curve::Kind::spring, Theme::morph(), 0}});
    return beats;
}

} // namespace nolvea

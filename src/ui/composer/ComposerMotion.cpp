/*
 * Gives the timings and poses of the composer's movements. Pieces rise in one after another, and
 * chips scale and fade.
 */
#include "ui/composer/ComposerMotion.h"

#include <algorithm>

namespace nolvea {

namespace {
double opacity(double progress) {
    return std::clamp(progress, 0.0, 1.0);
}
} // namespace

ComposerMotion::Timing ComposerMotion::entrance(int index) {
    // Each piece starts kStaggerStep after the one before it. The footer, at index 4, waits 0.2.
    return {Theme::snappy(), kStaggerStep * index};
}

Pose ComposerMotion::entrancePose(double progress) {
    // Opacity is clamped, but the offset is not. A progress past 1 from an overshooting spring
    // carries the piece beyond its rest while it stays fully opaque.
    return {.opacity = opacity(progress), .offset = {0, kRise * (1 - progress)}};
}

SpringSpec ComposerMotion::spring(Change change) {
    return change == Change::original ? Theme::gentle() : Theme::snappy();
}

Pose ComposerMotion::chipPose(double progress) {
    return {.opacity = opacity(progress), .scale = 0.7 + 0.3 * progress};
}

} // namespace nolvea

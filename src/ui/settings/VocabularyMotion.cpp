/*
 * Opacity is clamped to 0–1, but scale is only floored at 0, so a progress overshooting 1 briefly
 * enlarges the chip.
 */
#include "ui/settings/VocabularyMotion.h"

#include <algorithm>

namespace nolvea::VocabularyMotion {

Pose chipPose(double progress) {
    return {.opacity = std::clamp(progress, 0.0, 1.0), .scale = std::max(progress, 0.0)};
}

} // namespace nolvea::VocabularyMotion

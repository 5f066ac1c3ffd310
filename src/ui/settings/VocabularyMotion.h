#pragma once

#include "ui/kit/motion/Pose.h"

namespace nolvea::VocabularyMotion {

// A chip on its way in or out at `progress` (0 inserted or removed, 1 at rest): scaled from
// nothing about its centre while it fades.
Pose chipPose(double progress);

} // namespace nolvea::VocabularyMotion

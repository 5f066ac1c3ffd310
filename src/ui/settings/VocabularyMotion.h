#pragma once

#include "ui/kit/motion/Look.h"

namespace nolvea::VocabularyMotion {

// A chip on its way in or out at `progress` (0 inserted or removed, 1 at rest): scaled from
// nothing about its centre while it fades.
Look chipLook(double progress);

} // namespace nolvea::VocabularyMotion

#pragma once

#include "ui/kit/motion/Pose.h"
#include "ui/kit/tokens/Theme.h"

#include <chrono>

namespace nolvea {

// How the tray moves: which spring each change of its window takes, the pose of a switch's
// symbol giving way to the next, and the pace at which the icon lights its layers.
class MenuBarMotion {
public:
    enum class Change {
        header, // the header's height following a status of more or fewer lines
        status, // one status line cross-fading into the next
        toggle  // a switch's symbol taking the colour of its new state
    };
    static SpringSpec spring(Change change);

    // A switch's symbol at `progress` (0 gone, 1 in place): it grows from half its size, about
    // its centre, as it fades in.
    static Pose toggleSymbol(double progress);

    // While the assistant listens or works, the icon lights its next layer this often.
    static constexpr std::chrono::milliseconds kPulseStep{200};

    MenuBarMotion() = delete;
};

} // namespace nolvea

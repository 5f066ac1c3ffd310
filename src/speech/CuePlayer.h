#pragma once

#include "audio/Sounds.h"

namespace nolvea {

// Plays the short sounds of the voice cycle.
class CuePlayer {
public:
    virtual ~CuePlayer() = default;

    virtual void play(Sounds::Cue cue) = 0;
};

} // namespace nolvea

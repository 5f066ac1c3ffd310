#pragma once

#include "speech/CuePlayer.h"

namespace nolvea {

// The cues played through the desktop's sound library, unless the settings turn them off.
class SoundCues final : public CuePlayer {
public:
    void play(Sounds::Cue cue) override { Sounds::play(cue); }
};

} // namespace nolvea

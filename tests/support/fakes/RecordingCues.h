#pragma once

#include "speech/CuePlayer.h"

#include <vector>

namespace nolvea::test {

// Plays nothing; keeps the cues it was asked to play, in order.
class RecordingCues : public CuePlayer {
public:
    std::vector<Sounds::Cue> played;

    void play(Sounds::Cue cue) override { played.push_back(cue); }
};

} // namespace nolvea::test

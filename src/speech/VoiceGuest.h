#pragma once

namespace nolvea {

// Something else that plays on the live state while no interaction runs (the demo). While it
// plays the keys read the state as at rest, and an interaction stops it before its first
// write.
class VoiceGuest {
public:
    virtual ~VoiceGuest() = default;

    virtual bool isPlaying() const = 0;
    // Gives the live state up at once.
    virtual void stop() = 0;
};

} // namespace nolvea

#pragma once

namespace nolvea {

// Whether the microphone may be used, and the way to ask the person for it.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;

    virtual bool isGranted() = 0;
    // Asks when never asked, or shows where the person grants it.
    virtual void ask() = 0;
};

} // namespace nolvea

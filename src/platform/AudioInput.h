#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioInputError.h"

#include <functional>
#include <optional>

namespace nolvea {

// One capture stream from the default microphone. Starting and stopping never wait for the
// audio thread: they are carried out there, in the order they were asked.
class AudioInput {
public:
    using Tap = std::function<void(const AudioBuffer&)>;
    // How a capture ended: nothing when it was stopped, else why it could not start.
    using End = std::function<void(const std::optional<AudioInputError>&)>;

    virtual ~AudioInput() = default;

    // The format the default input records in; invalid when there is no input device.
    virtual AudioFormat format() = 0;
    // Starts capture in `format` (a capture still running is stopped first): `tap` is called
    // on the audio thread with buffers of `frames` frames (the last one of a run may be
    // shorter), then `end` once, on that thread, after the tap's last call. A failure known
    // at once throws `AudioInputError`; one the audio thread meets goes to `end`.
    virtual void start(const AudioFormat& format, int frames, Tap tap, End end = {}) = 0;
    // Ends the capture: the tap still gets what the device had recorded, then `end` runs.
    // Returns at once. Once the input is destroyed, neither is ever called again.
    virtual void stop() = 0;
};

} // namespace nolvea

#pragma once

#include "platform/AudioBuffer.h"

// The audio server's default source, asked anew at each call, so that a server that restarted
// or went away is seen at once.
namespace nolvea::PulseSource {

// Its rate and channels (in 32-bit floats); invalid when no server answers or it has no source.
AudioFormat defaultFormat();

} // namespace nolvea::PulseSource

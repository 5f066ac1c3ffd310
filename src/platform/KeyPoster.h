#pragma once

#include "platform/DesktopError.h"
#include "platform/PasteChord.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace nolvea {

// Posts synthetic keystrokes to whatever window has the keyboard focus.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;

    // Presses and releases the chord; nothing when it was posted, else why not. The desktop
    // may first ask the person whether to allow it: the task waits for the answer while the
    // event loop runs.
    virtual QCoro::Task<std::optional<DesktopError>> post(PasteChord chord) = 0;
};

} // namespace nolvea

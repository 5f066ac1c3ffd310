#pragma once

#include "platform/FocusedText.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace nolvea {

// Reads other applications' focused elements through the desktop's accessibility layer.
class AccessibilityReader {
public:
    virtual ~AccessibilityReader() = default;

    // Whether the accessibility layer is switched on, so that applications expose their
    // elements. Blocks while it asks; any thread.
    virtual bool isEnabled() = 0;
    // The focused element, looked for first in the application of `processID` (0: in any).
    // Never blocks: the caller goes on while the applications answer, and resumes on its own
    // thread (the main one). Gives up after `limit`: nothing when no focused element was found
    // by then.
    virtual QCoro::Task<std::optional<FocusedText>>
    focusedText(qint32 processID, std::chrono::milliseconds limit) = 0;
};

} // namespace nolvea

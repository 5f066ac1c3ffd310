/*
 * Starts libatspi at most once per process, and only after the bus answers within `budget`. A
 * failed bus check is not cached, so a later call tries again.
 */
#include "platform/linux/AtspiSession.h"

#include "platform/linux/AtspiAccessibilityReader.h"

#include <atspi/atspi.h>

#include <optional>

namespace nolvea::AtspiSession {

bool start(std::chrono::milliseconds budget) {
    static std::optional<bool> ready;
    if (ready) return *ready;
    if (!AtspiAccessibilityReader::busAnswers(budget)) return false;
    ready = atspi_init() == 0;
    return *ready;
}

} // namespace nolvea::AtspiSession

#include "ui/pill/PillStagePolicy.h"

namespace nolvea {

PillStagePolicy PillStagePolicy::of(AppState::Stage stage) {
    using Stage = AppState::Stage;
    switch (stage) {
    case Stage::idle:
        return {false, false, false, false};
    case Stage::confirming:
        return {true, true, true, true};
    case Stage::answer:
    case Stage::error: // its close control
        return {true, false, false, true};
    case Stage::listening:
    case Stage::processing:
    case Stage::success:
    case Stage::notice:
        return {false, false, false, true};
    }
    return {};
}

} // namespace nolvea

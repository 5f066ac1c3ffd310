/*
 * Maps each stage to the panel's mouse, keyboard and visibility behaviour. Field order:
 * acceptsMouse, allowsKey, makesKey, shows.
 */
#include "ui/pill/PillStagePolicy.h"

namespace nolvea {

PillStagePolicy PillStagePolicy::of(AppState::Stage stage, bool errorHeld) {
    using Stage = AppState::Stage;
    switch (stage) {
    case Stage::idle:
        return {false, false, false, false};
    case Stage::confirming:
        return {true, true, true, true};
    case Stage::answer:
        return {true, false, false, true};
    case Stage::error:
        // Only a held error takes clicks.
        return {errorHeld, false, false, true}; // its close control
    case Stage::listening:
    case Stage::processing:
    case Stage::success:
    case Stage::notice:
        return {false, false, false, true};
    }
    // Reached only for a value outside the listed stages; everything is false.
    return {};
}

} // namespace nolvea

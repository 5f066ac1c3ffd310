#pragma once

#include "speech/VoiceController.h"

namespace nolvea {

class AgentLog;
class HistoryStore;
class Permissions;
class Warmup;

// Fills the voice controller's services from the installed desktop and the application's
// stores: the one place where the voice pipeline meets them.
class VoiceServices {
public:
    struct Stores {
        Clock& clock;
        Permissions& permissions;
        Warmup& warmup;
        HistoryStore& history;
        AgentLog& log;
    };

    static VoiceController::Services over(const Stores& stores);
};

} // namespace nolvea

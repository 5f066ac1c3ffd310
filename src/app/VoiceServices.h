#pragma once

#include "app/DesktopFrontApplication.h"
#include "app/DesktopMailLookUp.h"
#include "app/DesktopMicrophoneAccess.h"
#include "app/DesktopTextPaste.h"
#include "app/ModelAgentBackend.h"
#include "app/ModelTextCleanup.h"
#include "app/SoundCues.h"
#include "app/StoreRecords.h"
#include "speech/VoiceController.h"

namespace nolvea {

class AgentLog;
class AppState;
class HistoryStore;
class Permissions;
class Warmup;

// The voice controller's services over the installed desktop and the application's stores:
// the one place where the voice pipeline meets them. Owns each service; outlives the
// controller it serves.
class VoiceServices {
public:
    struct Stores {
        Clock& clock;
        Permissions& permissions;
        Warmup& warmup;
        HistoryStore& history;
        AgentLog& log;
        AppState& state;
    };

    explicit VoiceServices(const Stores& stores);

    VoiceController::Services services();

private:
    Clock& m_clock;
    DesktopFrontApplication m_front;
    DesktopTextPaste m_paste;
    DesktopMicrophoneAccess m_microphone;
    SoundCues m_cues;
    ModelTextCleanup m_cleanup;
    ModelAgentBackend m_agent;
    StoreRecords m_records;
    DesktopMailLookUp m_mail;
};

} // namespace nolvea

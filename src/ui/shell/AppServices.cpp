/*
 * Gathers the shared instances of the program's services into the bundles that the settings and
 * onboarding windows are built with. Each call builds a new bundle from whatever the shared
 * accessors return at that moment.
 */
#include "ui/shell/AppServices.h"

#include "ai/AIStatus.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "core/Permissions.h"
#include "core/UserDefaults.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "platform/SpeechModelDownload.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "updates/Updater.h"

namespace nolvea::AppServices {

SettingsServices settings() {
    // Brace initialisation, so the arguments must follow the order of SettingsServices' members.
    return {AppSettings::shared(), Permissions::shared(),
            AIStatus::shared(),    Warmup::shared(),
            MCPManager::shared(),  GoogleConnect::shared(),
            Updater::shared(),     TTSServer::shared(),
            Speaker::shared(),     SpeechModelDownload::shared()};
}

OnboardingServices onboarding() {
    // Onboarding gets the standard user defaults in place of the updater and speech services.
    return {AppSettings::shared(),   Permissions::shared(), AIStatus::shared(),
            Warmup::shared(),        MCPManager::shared(),  GoogleConnect::shared(),
            UserDefaults::standard()};
}

} // namespace nolvea::AppServices

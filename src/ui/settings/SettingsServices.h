#pragma once

namespace nolvea {

class AIStatus;
class AppSettings;
class GoogleConnect;
class MCPManager;
class Permissions;
class Speaker;
class SpeechModelDownload;
class TTSServer;
class Updater;
class Warmup;

// What the settings window reads and changes of the program around it; each pane is handed
// the part it uses.
struct SettingsServices {
    AppSettings& settings;
    Permissions& permissions;
    AIStatus& aiStatus;
    Warmup& warmup;
    MCPManager& mcp;
    GoogleConnect& google;
    Updater& updater;
    TTSServer& tts;
    Speaker& speaker;
    // The speech model being fetched, named beside the speech engine while it comes.
    const SpeechModelDownload& speechModelDownload;
};

} // namespace nolvea

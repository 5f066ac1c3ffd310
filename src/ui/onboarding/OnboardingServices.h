#pragma once

namespace nolvea {

class AIStatus;
class AppSettings;
class GoogleConnect;
class MCPManager;
class Permissions;
class UserDefaults;
class Warmup;

// What the first-run flow reads and changes of the program around it; each page is handed
// the part it uses.
struct OnboardingServices {
    AppSettings& settings;
    Permissions& permissions;
    AIStatus& aiStatus;
    Warmup& warmup;
    MCPManager& mcp;
    GoogleConnect& google;
    UserDefaults& defaults;
};

} // namespace nolvea

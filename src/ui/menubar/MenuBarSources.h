#pragma once

namespace nolvea {

class AIStatus;
class AppSettings;
class AppState;
class HistoryStore;
class Permissions;
class Updater;

// The shared objects the tray reads: it holds nothing of its own.
struct MenuBarSources {
    AppState& state;
    AppSettings& settings;
    Permissions& permissions;
    AIStatus& ai;
    HistoryStore& history;
    Updater& updater;
};

} // namespace nolvea
